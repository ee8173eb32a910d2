#ifndef JORVAKGUI_ELEMENTS_ELEMENT_SHELL_H
#define JORVAKGUI_ELEMENTS_ELEMENT_SHELL_H

// A registered element class whose content the editor does not read yet: it knows its names
// and its place in the kind hierarchy, and keeps its element's XML as it is. The element
// class units replace each shell by the full class.

#include "editor/core/kinds.h"

#define JORVAKGUI_ELEMENT_SHELL(Class, Base, ns, display)                                                           \
  class Class : public Base {                                                                                      \
    public:                                                                                                        \
      JORVAKGUI_KIND_STATICS(Class, Base, ns, #Class, display)                                                     \
  };                                                                                                               \
  namespace {                                                                                                      \
  RegObjectFactory<Class> reg##Class;                                                                              \
  }

#define JORVAKGUI_REGISTER(Class)                                                                                   \
  namespace {                                                                                                      \
  RegObjectFactory<Class> reg##Class;                                                                              \
  }

#endif
