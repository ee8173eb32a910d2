#ifndef JORVAKGUI_ELEMENTS_ELEMENT_CLASS_H
#define JORVAKGUI_ELEMENTS_ELEMENT_CLASS_H

// The two forms of the element classes that keep everything in their element's XML: a level
// of the class hierarchy that only places the classes below it (its own entry in their type
// paths; never made, never registered), and a class the factory makes, with its names.

#include "editor/core/kinds.h"

#define JORVAKGUI_ELEMENT_LEVEL(Class, Base, display)                                                               \
  class JORVAKGUI_EXPORT Class : public Base {                                                                     \
    public:                                                                                                        \
      static QString getTypeStatic() { return display; }                                                          \
      static const JorvakGUI::TypePath &getTypePathStatic() { return JorvakGUI::typePathOf<Class, Base>(); }        \
  };

#define JORVAKGUI_ELEMENT_CLASS(Class, Base, ns, display)                                                           \
  class JORVAKGUI_EXPORT Class : public Base {                                                                     \
    public:                                                                                                        \
      JORVAKGUI_KIND_STATICS(Class, Base, ns, #Class, display)                                                     \
  };

#endif
