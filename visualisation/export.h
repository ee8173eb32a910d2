// Symbol export of libglimracppinterface. The library is built with hidden visibility; what a user,
// a module or a model library may call is marked with GLIMRA_EXPORT.
#ifndef GLIMRA_EXPORT_H
#define GLIMRA_EXPORT_H

#define GLIMRA_EXPORT __attribute__((visibility("default")))

#endif
