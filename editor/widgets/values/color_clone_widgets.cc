/*
 * Builds two composite editors from existing value widgets. The colour editor keeps its value in a
 * three-component vector choice, and the colour dialog reads and replaces that value as text. The
 * clone editor sets a count, a counter name and a condition side by side and offers them as
 * strings; it overrides no XML reading or writing.
 */
#include "editor/widgets/values/color_clone_widgets.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/values/physical_variable_widget.h"
#include "editor/widgets/values/value_factories.h"
#include "editor/widgets/xml_editor_widget.h"
#include <QColorDialog>
#include <QHBoxLayout>
#include <QPushButton>

using namespace xercesc;

namespace JorvakGUI {

namespace {
QHBoxLayout *rowLayout(QWidget *w) {
  auto *layout = new QHBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  w->setLayout(layout);
  return layout;
}
}

// The choice gets a bare pointer to the factory, which this widget owns; the factory therefore has
// to exist before the choice is made and last as long as the choice uses it.
ColorWidget::ColorWidget(const std::vector<QString> &x)
  : factory(std::make_unique<VecWidgetFactory>(x, UnitLists(3), UnitIndices(3, 0), false, true)) {
  QHBoxLayout *layout = rowLayout(this);
  color = new ExtWidget("HSV", new ChoiceWidget(factory.get(), QBoxLayout::RightToLeft, 5));
  layout->addWidget(color);
  auto *button = new QPushButton(tr("Select"));
  layout->addWidget(button);
  connect(button, &QPushButton::clicked, this, &ColorWidget::setColor);
}

// The choice goes with the Qt children, after the factory it uses: it uses it no longer then.
ColorWidget::~ColorWidget() = default;

DOMElement *ColorWidget::initializeUsingXML(DOMElement *element) {
  color->initializeUsingXML(element);
  return element;
}

// The reference node is ignored; the "HSV" row writes into the parent with a null one.
DOMElement *ColorWidget::writeXMLFile(DOMNode *parent, DOMNode *) {
  color->writeXMLFile(parent, nullptr);
  return nullptr;
}

PhysicalVariableWidget *ColorWidget::getValueWidget() const { return color->getFirstWidget<PhysicalVariableWidget>(); }

// Pure blue has hue 240 of 360 degrees and gives "[0.666667;1;1]", the default value. White has no
// hue and gives "[0;0;1]".
QString ColorWidget::hsvText(const QColor &c) {
  // Qt gives an achromatic colour the hue -1; the simulation's colour column takes 0 to 1.
  const double hue = c.hueF() < 0 ? 0 : c.hueF();
  return "[" + QString::number(hue, 'g', 6) + ";" + QString::number(c.saturationF(), 'g', 6) + ";" +
         QString::number(c.valueF(), 'g', 6) + "]";
}

void ColorWidget::setColor() {
  const std::vector<QString> v = strToVec(getValueWidget()->getValue());
  QColor initial = Qt::blue;
  if (v.size() == 3)
    initial = QColor::fromHsvF(v[0].toDouble(), v[1].toDouble(), v[2].toDouble(), 1);
  const QColor chosen = QColorDialog::getColor(initial, this, QString());
  // A cancelled dialog returns an invalid colour, and the value stays untouched.
  if (!chosen.isValid())
    return;
  getValueWidget()->setValue(hsvText(chosen));
}

// The count and the condition start as "1", the counter name as "n".
CloneWidget::CloneWidget() {
  QHBoxLayout *layout = rowLayout(this);
  count = new PhysicalVariableWidget(new ScalarWidget("1", ""), {}, 0, true);
  layout->addWidget(new ExtWidget("Count", count));
  counterName = new TextWidget("n");
  auto *name = new ExtWidget("Countername", counterName);
  layout->addWidget(name);
  connect(counterName, &Widget::widgetChanged, this, &Widget::widgetChanged);
  onlyif = new PhysicalVariableWidget(new ScalarWidget("1", ""), {}, 0, true);
  layout->addWidget(new ExtWidget("Onlyif", onlyif));
}

QString CloneWidget::getCount() const { return count->getValue(); }
void CloneWidget::setCount(const QString &c) { count->setValue(c); }
QString CloneWidget::getCounterName() const { return counterName->getText(); }
void CloneWidget::setCounterName(const QString &n) { counterName->setText(n); }
QString CloneWidget::getOnlyif() const { return onlyif->getValue(); }
void CloneWidget::setOnlyif(const QString &o) { onlyif->setValue(o); }

}
