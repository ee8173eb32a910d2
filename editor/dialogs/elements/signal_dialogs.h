#ifndef JORVAKGUI_DIALOGS_ELEMENTS_SIGNAL_DIALOGS_H
#define JORVAKGUI_DIALOGS_ELEMENTS_SIGNAL_DIALOGS_H

// The signal blocks' dialogs without rules between their rows: the multiplexer, demultiplexer,
// extern source and sink, switch and duration. Every row is in the control vocabulary.

#include "editor/dialogs/elements/sensor_dialogs.h"

namespace JorvakGUI {

#define JORVAKGUI_SIGNAL_DIALOG(Class)                                                                             \
  class JORVAKGUI_EXPORT Class : public SignalPropertyDialog {                                                     \
      Q_OBJECT                                                                                                     \
    public:                                                                                                        \
      explicit Class(Element *signal);                                                                             \
  };

JORVAKGUI_SIGNAL_DIALOG(MultiplexerPropertyDialog)
JORVAKGUI_SIGNAL_DIALOG(DemultiplexerPropertyDialog)
JORVAKGUI_SIGNAL_DIALOG(ExternSignalSourcePropertyDialog)
JORVAKGUI_SIGNAL_DIALOG(ExternSignalSinkPropertyDialog)
JORVAKGUI_SIGNAL_DIALOG(SwitchPropertyDialog)
JORVAKGUI_SIGNAL_DIALOG(DurationPropertyDialog)

#undef JORVAKGUI_SIGNAL_DIALOG

}

#endif
