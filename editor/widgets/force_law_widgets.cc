// The environment widget and its registration (the laws and tyre models register in laws/).
#include "editor/widgets/widget_kinds.h"

class QWidget;

namespace JorvakGUI {

#define JORVAKGUI_WIDGET_SHELL(Class, Kind, xml, display, ...)                                                     \
  class Class : public Kind {                                                                                      \
    public:                                                                                                        \
      explicit Class(__VA_ARGS__) {}                                                                               \
      Plexary::FQN getXMLType() const override { return getXMLTypeStatic(); }                                      \
      QString getType() const override { return getTypeStatic(); }                                                 \
      static QString getTypeStatic() { return display; }                                                           \
      static Plexary::FQN getXMLTypeStatic() { return JORVAK % xml; }                                              \
      static const TypePath &getTypePathStatic() { return typePathOf<Class, Kind>(); }                             \
  };                                                                                                               \
  namespace {                                                                                                      \
  RegObjectFactory<Class> reg##Class;                                                                              \
  }
#define JORVAKGUI_REGISTER_UNKNOWN(Kind)                                                                           \
  namespace {                                                                                                      \
  RegObjectFactory<UnknownWidget<Kind>> regUnknown##Kind;                                                          \
  }

JORVAKGUI_WIDGET_SHELL(JorvakEnvironmentWidget, EnvironmentWidget, "JorvakEnvironment", "Jorvak environment")
JORVAKGUI_REGISTER_UNKNOWN(EnvironmentWidget)

}
