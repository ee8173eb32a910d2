#ifndef JORVAKGUI_WIDGETS_SCALE_SWITCH_H
#define JORVAKGUI_WIDGETS_SCALE_SWITCH_H

// Switches one axis of a plot between a base-10 logarithmic and a linear scale engine as a
// check box is toggled; the plot takes each new engine and is redrawn at once. The switch
// reads the box's state, not the signal's argument; the plot is asked of its provider each
// time, so the switch holds no engine and no state of its own.

#include "editor/core/export.h"
#include <functional>
#include <QObject>
#include <qwt_plot.h>

class QAbstractButton;

namespace JorvakGUI {

class JORVAKGUI_EXPORT ScaleSwitch : public QObject {
    Q_OBJECT
  public:
    //! Connects the box's toggled signal, with `context` as the connection's context.
    ScaleSwitch(QAbstractButton *box, QObject *context, std::function<QwtPlot *()> plot, QwtPlot::Axis axis);

  public Q_SLOTS:
    void apply();

  private:
    QAbstractButton *box;
    std::function<QwtPlot *()> plot;
    QwtPlot::Axis axis;
};

}

#endif
