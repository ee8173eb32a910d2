/*
 * Keeps marked classes visible outside a shared library built with hidden symbols.
 */
#ifndef JORVAK_HYDRAULICS_EXPORT_H
#define JORVAK_HYDRAULICS_EXPORT_H

#define JORVAK_HYDRAULICS_EXPORT __attribute__((visibility("default")))

#endif
