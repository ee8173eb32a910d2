#ifndef JORVAKGUI_ELEMENTS_ELEMENT_CLASS_H
#define JORVAKGUI_ELEMENTS_ELEMENT_CLASS_H

// The forms of the element classes that keep everything in their element's XML: a level of
// the class hierarchy that only places the classes below it (its own entry in their type
// paths; never made, never registered), a class the factory makes, with its names, and a row
// of a family table: a class with its names, the base its type path continues (which may
// skip a C++ base that adds no level), the property dialog it opens and the visualisation
// switches it marks with its ID in the runner's copy.
//
// The property dialogs are built in the dialogs layer: each registration files the name of its
// class's dialog (propertyDialogName, core/element.h), and Element::createPropertyDialog makes
// the dialog the dialogs layer installed under that name.

#include "editor/core/kinds.h"
#include <typeinfo>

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

namespace JorvakGUI {

//! The visualisation switches a class marks: children of its element in one namespace, in
//! this order (the names end at the first null).
struct Switches {
    Namespace ns;
    const char *names[10];
};
//! No switch of its own: the base's marking only.
constexpr Switches noSwitches{JORVAK, {}};

//! Marks each of the switches that the element has (the first child of each name) with the
//! processing instruction GLIMRA_ID holding `id`; returns `e`.
JORVAKGUI_EXPORT xercesc::DOMElement *markSwitches(xercesc::DOMElement *e, const Switches &switches,
                                                   const std::string &id);

//! Registers T, as RegObjectFactory does, and files the name of its property dialog.
template<class T>
struct RegElementClass {
    explicit RegElementClass(const char *dialog) {
      Detail::setPropertyDialogName(typeid(T), dialog);
      RegObjectFactory<T> reg;
    }
};

}

//! A row of a family table: see the file comment. `marks` names a Switches constant.
#define JORVAKGUI_ELEMENT_ROW(Class, Base, PathBase, ns, display, dialog, marks)                                   \
  class JORVAKGUI_EXPORT Class : public Base {                                                                     \
    public:                                                                                                        \
      JORVAKGUI_KIND_STATICS(Class, PathBase, ns, #Class, display)                                                 \
      xercesc::DOMElement *processIDAndHref(xercesc::DOMElement *e) override {                                     \
        return JorvakGUI::markSwitches(Base::processIDAndHref(e), marks, ID);                                      \
      }                                                                                                            \
  };

//! The registration of a row, in the family's unit.
#define JORVAKGUI_REGISTER_ROW(Class, Base, PathBase, ns, display, dialog, marks)                                  \
  namespace {                                                                                                      \
  RegElementClass<Class> reg##Class(dialog);                                                                       \
  }

//! The registration of a class the row form does not declare, with its dialog's name.
#define JORVAKGUI_REGISTER_WITH_DIALOG(Class, dialog)                                                               \
  namespace {                                                                                                      \
  RegElementClass<Class> reg##Class(dialog);                                                                       \
  }

#endif
