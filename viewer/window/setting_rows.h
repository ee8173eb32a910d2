#ifndef GLIMRAGUI_SETTING_ROWS_H
#define GLIMRAGUI_SETTING_ROWS_H

// One row of a settings page: an icon, a label and an editor placed into the next free row
// of a grid. The editor starts at the table's current value of its setting; every change
// replaces the table entry at once (the store is written when the table is destroyed) and
// then calls the row's apply function, which may be empty, so that the running viewer
// follows without a restart. Building a row writes nothing and applies nothing.
//
// The row object is parented to the grid's widget and never placed into the grid itself;
// the caller keeps no pointer to it. GUI thread only.

#include <functional>
#include <utility>
#include <vector>
#include <QColor>
#include <QIcon>
#include <QString>
#include <QWidget>
#include "viewer/scene/app_settings.h"
#include "viewer/scene/export.h"

class QGridLayout;

namespace GlimraGUI {

class GLIMRAGUI_EXPORT IntSetting : public QWidget {
  public:
    IntSetting(QGridLayout *layout, AppSettings::AS key, const QIcon &icon, const QString &label, const QString &unit,
               const std::function<void(int)> &set, int min, int max);
};

class GLIMRAGUI_EXPORT DoubleSetting : public QWidget {
  public:
    DoubleSetting(QGridLayout *layout, AppSettings::AS key, const QIcon &icon, const QString &label,
                  const QString &unit, const std::function<void(double)> &set, double min, double max, double step);
};

//! Entry i of `list` (display text, tool tip; an empty tool tip gives none) stands for value i.
class GLIMRAGUI_EXPORT ChoiceSetting : public QWidget {
  public:
    ChoiceSetting(QGridLayout *layout, AppSettings::AS key, const QIcon &icon, const QString &label,
                  const std::vector<std::pair<QString, QString>> &list, const std::function<void(int)> &set);
};

class GLIMRAGUI_EXPORT StringSetting : public QWidget {
  public:
    StringSetting(QGridLayout *layout, AppSettings::AS key, const QIcon &icon, const QString &label,
                  const std::function<void(QString)> &set);
};

//! A button showing the colour; it opens a colour dialog without buttons that applies every
//! colour the user moves to (closing it keeps the last one).
class GLIMRAGUI_EXPORT ColorSetting : public QWidget {
  public:
    ColorSetting(QGridLayout *layout, AppSettings::AS key, const QIcon &icon, const QString &label,
                 const std::function<void(const QColor &)> &set);
};

}

#endif
