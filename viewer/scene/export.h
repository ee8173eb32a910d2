// Symbol export of libglimra. The library is built with hidden visibility; what the viewer
// program, the tests and a host that embeds the viewer may use is marked with GLIMRAGUI_EXPORT.
#ifndef GLIMRAGUI_EXPORT_H
#define GLIMRAGUI_EXPORT_H

#define GLIMRAGUI_EXPORT __attribute__((visibility("default")))

#endif
