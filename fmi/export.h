// Symbol export of the model-instance libraries. They are built with hidden visibility;
// what the FMU binaries and the FMU creator use is marked with JORVAKFMI_EXPORT.
#ifndef FMI_EXPORT_H
#define FMI_EXPORT_H

#define JORVAKFMI_EXPORT __attribute__((visibility("default")))

#endif
