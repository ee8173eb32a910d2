// Symbol export of libjorvakflatxml. The library is built with hidden visibility; what the
// runner program, the FMI instance and other users call is marked with JORVAKFLATXML_EXPORT.
#ifndef RUNNER_EXPORT_H
#define RUNNER_EXPORT_H

#define JORVAKFLATXML_EXPORT __attribute__((visibility("default")))

#endif
