// Symbol export of libjorvakfilereplacement. The library is built with hidden visibility; what
// the replacing writers call is marked with JORVAKFILEREPLACEMENT_EXPORT.
#ifndef FILEREPLACEMENT_EXPORT_H
#define FILEREPLACEMENT_EXPORT_H

#define JORVAKFILEREPLACEMENT_EXPORT __attribute__((visibility("default")))

#endif
