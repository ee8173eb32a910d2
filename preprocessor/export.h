// Symbol export of libplexary. The library is built with hidden visibility; what a user, a
// plug-in or a module may call is marked with PLEXARY_EXPORT.
#ifndef PREPROCESSOR_EXPORT_H
#define PREPROCESSOR_EXPORT_H

#define PLEXARY_EXPORT __attribute__((visibility("default")))

#endif
