#ifndef JORVAKGUI_CORE_SETTINGS_H
#define JORVAKGUI_CORE_SETTINGS_H

// The editor's options in the user's settings store: one table of key, type, default and the
// places that read them. Every read and write goes through it, so a key is spelt and its
// default given once. Nothing is cached: a value set in the store (by another editor, or a
// test) is what the next read gives.

#include "editor/core/export.h"
#include <QString>
#include <QVariant>

namespace JorvakGUI {

class JORVAKGUI_EXPORT Settings {
  public:
    enum Option {
      autoSave,
      autoSaveInterval,
      autoExport,
      autoExportDir,
      saveStateVector,
      maxUndo,
      showFilters,
      showHiddenElements,
      autoRefresh,
      statusUpdate,
      plugins,
      defaultEvaluator,
      SIZE
    };

    struct Entry {
        Option option;
        const char *key;
        QMetaType::Type type;
        QVariant defaultValue;
        const char *usedBy;
        //! The range of a whole number (none when minimum is not below maximum).
        int minimum = 0, maximum = 0;
    };

    //! The table row of the option (the table lists every option once, in enum order).
    static const Entry &entry(Option option);
    //! The stored value converted to the option's type; its default when none is stored or the
    //! stored one does not convert. A whole number with a range is clamped into it.
    static QVariant value(Option option);
    static bool boolValue(Option option) { return value(option).toBool(); }
    static int intValue(Option option) { return value(option).toInt(); }
    static QString stringValue(Option option) { return value(option).toString(); }
    static void setValue(Option option, const QVariant &value);
};

}

#endif
