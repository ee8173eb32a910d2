#ifndef JORVAKGUI_WIDGETS_VISUALISATION_PROPERTY_ROWS_H
#define JORVAKGUI_WIDGETS_VISUALISATION_PROPERTY_ROWS_H

// The value choices the visualisation, array and data-entry widgets are built of. Each choice
// owns the factory of its alternatives (deleted with the choice), so that a widget may give
// every property its own initial value and units without a table of shared factories.

#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include <vector>
#include <QStringList>

namespace JorvakGUI {

//! The unit list of lengths: every length unit of the unit table, "mum" … "km" first (index
//! 4 is "m"), then "nm", "in", "ft", "yd" and "mi".
JORVAKGUI_EXPORT QStringList lengthUnits();
//! The default colour, HSV blue: "0.666667", "1", "1".
JORVAKGUI_EXPORT std::vector<QString> getBlueColor();

//! "Scalar" (placeholder "0") and "Editor", both with the units and the initial unit.
JORVAKGUI_EXPORT ChoiceWidget *scalarChoice(const QString &value, const QStringList &units = QStringList(),
                                            int unit = 0, int mode = 5);
//! "Vector" of these entries, "File" and "Editor", each with the units, with "Eval".
JORVAKGUI_EXPORT ChoiceWidget *vectorChoice(const std::vector<QString> &x, const QStringList &units = QStringList(),
                                            int unit = 0, int mode = 5);
//! A vector of size `size` within [1, 100] (a "Size:" box), "File" and "Editor"; no units.
JORVAKGUI_EXPORT ChoiceWidget *varVectorChoice(int size);
//! "Boolean" of that value and "Editor", mode 4.
JORVAKGUI_EXPORT ChoiceWidget *boolChoice(const QString &value);

//! Alternatives by a table of display names and qualified names.
class JORVAKGUI_EXPORT NamedWidgetFactory : public WidgetFactory {
  public:
    QString getName(int i) const override { return name[i]; }
    int getSize() const override { return static_cast<int>(name.size()); }
    Plexary::FQN getXMLName(int i) const override { return xmlName[i]; }

  protected:
    NamedWidgetFactory(std::vector<QString> name_, std::vector<Plexary::FQN> xmlName_)
      : name(std::move(name_)), xmlName(std::move(xmlName_)) {}
    std::vector<QString> name;
    std::vector<Plexary::FQN> xmlName;
};

//! A property row of a child element named `xml` (no name: none of its own).
inline ExtWidget *row(const QString &label, Widget *value, bool optional, const Plexary::FQN &xml = Plexary::FQN()) {
  return new ExtWidget(label, value, optional, false, xml);
}

}

#endif
