// Symbol export of libjorvak. The library is built with hidden visibility; what a user,
// a module or a model library may call is marked with JORVAK_EXPORT.
#ifndef JORVAK_EXPORT_H
#define JORVAK_EXPORT_H

#define JORVAK_EXPORT __attribute__((visibility("default")))

#endif
