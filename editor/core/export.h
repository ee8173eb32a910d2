// Symbol export of libjorvakgui. The library is built with hidden visibility; what the editor
// program and the tests use is marked with JORVAKGUI_EXPORT.
#ifndef JORVAKGUI_EXPORT_H
#define JORVAKGUI_EXPORT_H

#define JORVAKGUI_EXPORT __attribute__((visibility("default")))

#endif
