/*
 * Makes the rows of the element dialogs by wrapping a widget, or a choice over a factory, in an
 * ExtWidget. The typed makers first ask shared for a factory under a key spelled from their
 * arguments, then pass it to choice, so equal arguments lead to the same factory.
 */
#include "editor/dialogs/elements/rows.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include <map>
#include <memory>

namespace JorvakGUI::Rows {

// `make` runs only when the key has no factory yet, so the key must spell out every argument the
// factory depends on. The table keeps ownership: callers must not delete the result.
WidgetFactory *shared(const QString &key, const std::function<WidgetFactory *()> &make) {
  static std::map<QString, std::unique_ptr<WidgetFactory>> factories;
  auto &f = factories[key];
  if (!f)
    f.reset(make());
  return f.get();
}

ExtWidget *choice(const QString &label, WidgetFactory *factory, const Plexary::FQN &xml, bool optional, bool active,
                  int mode) {
  auto *row = new ExtWidget(label, new ChoiceWidget(factory, QBoxLayout::RightToLeft, mode), optional, active, xml);
  // The label doubles as the Qt object name, so a changed label also changes what a lookup by name
  // finds.
  row->setObjectName(label);
  return row;
}

ExtWidget *ownedChoice(const QString &label, WidgetFactory *factory, const Plexary::FQN &xml, bool optional,
                       bool active, QBoxLayout::Direction direction, int mode, bool comment) {
  // The qualified call reaches the helper outside Rows, which takes the mode before the direction.
  auto *row = new ExtWidget(label, JorvakGUI::ownedChoice(factory, mode, direction), optional, active, xml, comment);
  row->setObjectName(label);
  return row;
}

ExtWidget *widget(const QString &label, Widget *w, const Plexary::FQN &xml, bool optional, bool active) {
  auto *row = new ExtWidget(label, w, optional, active, xml);
  row->setObjectName(label);
  return row;
}

ExtWidget *scalar(const QString &label, const Plexary::FQN &xml, const QString &value, const QStringList &units,
                  int unit, bool optional, bool active) {
  // A value "0" without units at index 0 gives the key "scalar:0::0". Capturing by reference is
  // fine, as `make` is called before shared returns.
  WidgetFactory *f = shared("scalar:" + value + ':' + units.join(',') + ':' + QString::number(unit), [&] {
    return new ScalarWidgetFactory(value, UnitLists(2, units), UnitIndices(2, unit));
  });
  return choice(label, f, xml, optional, active);
}

ExtWidget *vector(const QString &label, const Plexary::FQN &xml, int size, const QStringList &units, int unit,
                  bool optional, bool active) {
  // The size is part of the key: three components in m/s or km/h, starting with the first, give
  // "vector:3:m/s,km/h:0".
  WidgetFactory *f = shared("vector:" + QString::number(size) + ':' + units.join(',') + ':' + QString::number(unit),
                            [&] { return new VecWidgetFactory(size, UnitLists(3, units), UnitIndices(3, unit)); });
  return choice(label, f, xml, optional, active);
}

ExtWidget *boolean(const QString &label, const Plexary::FQN &xml, const QString &value, bool optional, bool active) {
  // The start value is in the key, so "0" and "1" get separate factories.
  return choice(label, shared("bool:" + value, [&] { return new BoolWidgetFactory(value); }), xml, optional, active);
}

ExtWidget *rotation(const QString &label, const Plexary::FQN &xml, bool optional) {
  // No argument shapes the factory, so one fixed key is enough.
  return choice(label, shared("rotation", [] { return new RotMatWidgetFactory; }), xml, optional);
}

}
