#ifndef JORVAKGUI_DIALOGS_ELEMENTS_STATE_MACHINE_DIALOGS_H
#define JORVAKGUI_DIALOGS_ELEMENTS_STATE_MACHINE_DIALOGS_H

// The state machine (its states, transitions and initial state) and the sensor that follows
// one. State names are plain attributes; where a name is an expression's text (the initial
// state, the sensor's state) it is offered quoted.

#include "editor/dialogs/elements/sensor_dialogs.h"

namespace JorvakGUI {

class JORVAKGUI_EXPORT StateMachinePropertyDialog : public SignalPropertyDialog {
    Q_OBJECT
  public:
    explicit StateMachinePropertyDialog(Element *machine);
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *parent) override;
    //! Offers the state names to the initial state (quoted) and to new transitions.
    void updateWidget() override;

  private:
    ExtWidget *states, *transitions, *initialState;
};

class JORVAKGUI_EXPORT StateMachineSensorPropertyDialog : public SensorPropertyDialog {
    Q_OBJECT
  public:
    explicit StateMachineSensorPropertyDialog(Element *sensor);
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *parent) override;
    //! Offers the states of the machine the path names, up to the first other element, quoted,
    //! the first one selected; a path naming no machine changes nothing.
    void updateWidget() override;

  private:
    ExtWidget *machine, *state;
};

}

#endif
