#ifndef JORVAKGUI_DIALOGS_ELEMENTS_TRANSFER_DIALOGS_H
#define JORVAKGUI_DIALOGS_ELEMENTS_TRANSFER_DIALOGS_H

// The signal blocks whose rows size each other: the linear and nonlinear transfer systems
// (the state size drives the other matrices and functions) and the signal operation (the
// number of inputs and the multiplex flag choose a function of one or of two arguments).

#include "editor/dialogs/elements/sensor_dialogs.h"

namespace JorvakGUI {

class WidgetFactory;

//! x' = A x + B u, y = C x + D u: A's size n sizes the state, B's rows, C's columns; B's
//! columns m and C's rows p size D.
class JORVAKGUI_EXPORT LinearTransferSystemPropertyDialog : public SignalPropertyDialog {
    Q_OBJECT
  public:
    explicit LinearTransferSystemPropertyDialog(Element *signal);
    void updateWidget() override;

  private:
    ExtWidget *initialState, *inputSignal, *systemMatrix, *inputMatrix, *outputMatrix, *feedthroughMatrix;
};

//! x' = f(x, u), y = g(x, u): f's argument sizes size the state, f's result and g's arguments.
class JORVAKGUI_EXPORT NonlinearTransferSystemPropertyDialog : public SignalPropertyDialog {
    Q_OBJECT
  public:
    explicit NonlinearTransferSystemPropertyDialog(Element *signal);
    void updateWidget() override;

  private:
    ExtWidget *initialState, *inputSignal, *systemFunction, *outputFunction;
};

//! f(u) of the stacked inputs, or f(u1, u2) of two inputs that are not multiplexed.
class JORVAKGUI_EXPORT SignalOperationPropertyDialog : public SignalPropertyDialog {
    Q_OBJECT
  public:
    explicit SignalOperationPropertyDialog(Element *signal);
    //! Reads the inputs and the flag first, so that the function is read by the factory that
    //! fits them; more than two inputs without multiplexing are all kept (and said so).
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    void updateWidget() override;
    void multiplexInputSignalsChanged();
    void numberOfInputSignalsChanged();

  private:
    //! "On with the true literal" (multiplexed) and "off or the false literal" (not).
    bool multiplexed() const;
    bool notMultiplexed() const;
    void useFactory(WidgetFactory *f);

    ExtWidget *inputSignals, *multiplex, *function;
    WidgetFactory *oneArgument, *twoArguments;
    bool reading = false;
};

}

#endif
