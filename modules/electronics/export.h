/*
 * Keeps the marked classes' symbols exported even when built with -fvisibility=hidden.
 */
#ifndef JORVAK_ELECTRONICS_EXPORT_H
#define JORVAK_ELECTRONICS_EXPORT_H

#define JORVAK_ELECTRONICS_EXPORT __attribute__((visibility("default")))

#endif
