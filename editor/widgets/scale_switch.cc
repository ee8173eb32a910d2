/*
 * Gives a plot axis a logarithmic or a linear scale engine to match a check box, on each toggle or
 * direct call of apply.
 */
#include "editor/widgets/scale_switch.h"
#include <QAbstractButton>
#include <qwt_scale_engine.h>

namespace JorvakGUI {

ScaleSwitch::ScaleSwitch(QAbstractButton *box_, QObject *context, std::function<QwtPlot *()> plot_, QwtPlot::Axis axis_)
  : QObject(context), box(box_), plot(std::move(plot_)), axis(axis_) {
  connect(box, &QAbstractButton::toggled, context, [this](bool) { apply(); });
}

void ScaleSwitch::apply() {
  QwtPlot *p = plot();
  // The plot deletes the engine it replaces.
  if (box->isChecked())
    p->setAxisScaleEngine(axis, new QwtLogScaleEngine(10));
  else
    p->setAxisScaleEngine(axis, new QwtLinearScaleEngine(10));
  p->replot();
}

}
