// Symbol export of libchronak. The library is built with hidden visibility; what a user,
// a module or a model library may call is marked with CHRONAK_EXPORT.
#ifndef CHRONAK_EXPORT_H
#define CHRONAK_EXPORT_H

#define CHRONAK_EXPORT __attribute__((visibility("default")))

#endif
