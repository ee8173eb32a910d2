/*
 * Defines a macro that keeps a symbol visible outside its shared library.
 */
#ifndef JORVAK_CONTROL_EXPORT_H
#define JORVAK_CONTROL_EXPORT_H

#define JORVAK_CONTROL_EXPORT __attribute__((visibility("default")))

#endif
