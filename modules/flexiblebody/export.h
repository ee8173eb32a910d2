/*
 * Marks a class for export from its shared library through default symbol visibility.
 */
#ifndef JORVAK_FLEXIBLEBODY_EXPORT_H
#define JORVAK_FLEXIBLEBODY_EXPORT_H

#define JORVAK_FLEXIBLEBODY_EXPORT __attribute__((visibility("default")))

#endif
