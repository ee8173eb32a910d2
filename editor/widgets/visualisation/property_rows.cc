/*
 * Creates value choices, each with a new factory that the choice owns, so that no two properties
 * share initial values or units.
 */
#include "editor/widgets/visualisation/property_rows.h"
#include "editor/widgets/values/value_factories.h"
#include <memory>
#include <QObject>

namespace JorvakGUI {

namespace {
// A factory takes one unit list per alternative: two for a scalar, three for a vector. Repeating
// one list keeps an index valid for all of them, so index 4 of lengthUnits() means "m" in each.
UnitLists same(const QStringList &units, int n) { return UnitLists(n, units); }
}

QStringList lengthUnits() { return {"mum", "mm", "cm", "dm", "m", "km", "nm", "in", "ft", "yd", "mi"}; }

std::vector<QString> getBlueColor() { return {"0.666667", "1", "1"}; }

ChoiceWidget *scalarChoice(const QString &value, const QStringList &units, int unit, int mode) {
  return ownedChoice(new ScalarWidgetFactory(value, same(units, 2), UnitIndices(2, unit), "0"), mode);
}

ChoiceWidget *vectorChoice(const std::vector<QString> &x, const QStringList &units, int unit, int mode) {
  return ownedChoice(new VecWidgetFactory(x, same(units, 3), UnitIndices(3, unit), false, true), mode);
}

ChoiceWidget *varVectorChoice(int size) {
  return ownedChoice(
    new VecSizeVarWidgetFactory(size, 1, 100, 1, UnitLists(3), UnitIndices(3, 0), false, false, true, "0"));
}

ChoiceWidget *boolChoice(const QString &value) { return ownedChoice(new BoolWidgetFactory(value), 4); }

}
