// Symbol export of libplexaryhelper. The library is built with hidden visibility; what a user,
// a module or a model library may call is marked with PLEXARYHELPER_EXPORT.
#ifndef PLEXARYHELPER_EXPORT_H
#define PLEXARYHELPER_EXPORT_H

#define PLEXARYHELPER_EXPORT __attribute__((visibility("default")))

#endif
