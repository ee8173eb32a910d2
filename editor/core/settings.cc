/*
 * Turns an option into its stored value through a constant table whose row gives the key, type,
 * default and range. Reads are where all checking happens: the value is fetched, converted and
 * clamped at each call, while writes pass the value on as given. QSettings finds its store by the
 * organization and application names of the running application, so these have to be set before
 * the first read or write.
 */
#include "editor/core/settings.h"
#include <QSettings>
#include <algorithm>

namespace JorvakGUI {

namespace {
using S = Settings;
// clang-format off
const S::Entry table[] = {
  {S::autoSave,           "mainwindow/options/autosave",           QMetaType::Bool,    false,     "options, main window (timer)"},
  {S::autoSaveInterval,   "mainwindow/options/autosaveinterval",   QMetaType::Int,     5,         "options, main window (timer, minutes)", 1, 99},
  {S::autoExport,         "mainwindow/options/autoexport",         QMetaType::Bool,    false,     "options, run (end of a simulation)"},
  {S::autoExportDir,      "mainwindow/options/autoexportdir",      QMetaType::QString, "./",      "options, run (end of a simulation)"},
  {S::saveStateVector,    "mainwindow/options/savestatevector",    QMetaType::Bool,    false,     "options, run, export"},
  {S::maxUndo,            "mainwindow/options/maxundo",            QMetaType::Int,     10,        "options (undo depth)", 1, 99},
  {S::showFilters,        "mainwindow/options/showfilters",        QMetaType::Bool,    true,      "options (tree filters)"},
  {S::showHiddenElements, "mainwindow/options/showhiddenelements", QMetaType::Bool,    false,     "options, parameters (hidden rows)"},
  {S::autoRefresh,        "mainwindow/options/autorefresh",        QMetaType::Bool,    true,      "options (preview after edits)"},
  {S::statusUpdate,       "mainwindow/options/statusupdate",       QMetaType::Bool,    true,      "options (run status line)"},
  {S::plugins,            "mainwindow/options/plugins",            QMetaType::QString, QString(), "options (plug-in search path)"},
  {S::defaultEvaluator,   "mainwindow/options/defaultevaluator",   QMetaType::Int,     1,         "options, new project (0 octave, 1 python)"},
};
// clang-format on
static_assert(sizeof(table) / sizeof(table[0]) == S::SIZE, "one row per option");
}

// The enum value is the row index, so a new option needs its row at the same position. The
// static_assert compares only the counts. SIZE itself has no row.
const Settings::Entry &Settings::entry(Option option) { return table[option]; }

QVariant Settings::value(Option option) {
  const Entry &e = entry(option);
  QVariant v = QSettings().value(e.key, e.defaultValue);
  // Stores kept in text files hand values back as strings, hence the conversion. The text "abc"
  // stored for maxUndo fails here and gives its default, 10.
  if (!v.convert(e.type))
    return e.defaultValue;
  // Rows without a range leave both bounds at 0 and skip this. A stored autoSaveInterval of 250
  // reads as 99, one of 0 as 1.
  if (e.minimum < e.maximum)
    return std::clamp(v.toInt(), e.minimum, e.maximum);
  return v;
}

void Settings::setValue(Option option, const QVariant &value) { QSettings().setValue(entry(option).key, value); }

}
