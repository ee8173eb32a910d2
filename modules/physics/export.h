/*
 * Gives the marked classes default symbol visibility, so they stay exported under hidden
 * visibility.
 */
#ifndef JORVAK_PHYSICS_EXPORT_H
#define JORVAK_PHYSICS_EXPORT_H

#define JORVAK_PHYSICS_EXPORT __attribute__((visibility("default")))

#endif
