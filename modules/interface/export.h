/*
 * Gives a marked class default symbol visibility, so it can be linked from outside its shared
 * library even in a build that hides symbols.
 */
#ifndef JORVAK_INTERFACE_EXPORT_H
#define JORVAK_INTERFACE_EXPORT_H

#define JORVAK_INTERFACE_EXPORT __attribute__((visibility("default")))

#endif
