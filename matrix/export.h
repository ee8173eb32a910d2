// Symbol export of libtalvix. The library is built with hidden visibility; what a user,
// a module or a model library may call is marked with TALVIX_EXPORT.
#ifndef TALVIX_EXPORT_H
#define TALVIX_EXPORT_H

#define TALVIX_EXPORT __attribute__((visibility("default")))

#endif
