#ifndef JORVAKGUI_DIALOGS_ELEMENTS_ROWS_H
#define JORVAKGUI_DIALOGS_ELEMENTS_ROWS_H

// The row makers the element dialogs are built from. Every choice runs right to left and, but
// where a maker says otherwise, reads by trial (the first form that takes the element wins).
// A choice does not own its factory: the factories live in one table for the program's life,
// one per form and start value (shared).

#include "editor/core/namespaces.h"
#include "editor/widgets/values/value_factories.h"
#include <functional>
#include <QBoxLayout>
#include <QString>
#include <QStringList>

namespace JorvakGUI {

class ExtWidget;
class Widget;
class WidgetFactory;

namespace Rows {

//! The factory kept under `key`, made once by `make`.
JORVAKGUI_EXPORT WidgetFactory *shared(const QString &key, const std::function<WidgetFactory *()> &make);
//! A row around a choice of `factory` (see shared), optional when `optional`.
JORVAKGUI_EXPORT ExtWidget *choice(const QString &label, WidgetFactory *factory, const Plexary::FQN &xml,
                                   bool optional, bool active = false, int mode = 5);
//! A row around a choice that owns `factory` (one made for this dialog's element).
JORVAKGUI_EXPORT ExtWidget *ownedChoice(const QString &label, WidgetFactory *factory, const Plexary::FQN &xml,
                                        bool optional, bool active, QBoxLayout::Direction direction, int mode,
                                        bool comment = false);
//! A row around a plain widget.
JORVAKGUI_EXPORT ExtWidget *widget(const QString &label, Widget *w, const Plexary::FQN &xml, bool optional,
                                   bool active = false);
//! A scalar of `value` in `units` (default index `unit`; no list: no unit).
JORVAKGUI_EXPORT ExtWidget *scalar(const QString &label, const Plexary::FQN &xml, const QString &value,
                                   const QStringList &units, int unit, bool optional, bool active = false);
//! A vector of fixed size with its forms.
JORVAKGUI_EXPORT ExtWidget *vector(const QString &label, const Plexary::FQN &xml, int size, const QStringList &units,
                                   int unit, bool optional, bool active = false);
//! A boolean (check box or expression), unchecked unless `value` says otherwise.
JORVAKGUI_EXPORT ExtWidget *boolean(const QString &label, const Plexary::FQN &xml, const QString &value, bool optional,
                                    bool active = false);
//! A rotation matrix (about an axis, Cardan, matrix, expression).
JORVAKGUI_EXPORT ExtWidget *rotation(const QString &label, const Plexary::FQN &xml, bool optional);

}

}

#endif
