#ifndef JORVAKGUI_DIALOGS_RESULTS_STATE_TABLE_DIALOG_H
#define JORVAKGUI_DIALOGS_RESULTS_STATE_TABLE_DIALOG_H

// The state table of the last run as a list: which element and which quantity stands at each
// state number. It only reads statetable.asc in the window's run directory and follows every
// run through updateWidget.

#include "editor/widgets/window_geometry.h"
#include <QDialog>

class QTreeWidget;

namespace JorvakGUI {

class JORVAKGUI_EXPORT StateTableDialog : public KeepsGeometry<QDialog> {
  public:
    explicit StateTableDialog(QWidget *parent = nullptr);
    //! Rereads the table and replaces every row (a missing file: no rows).
    void updateWidget();
    QTreeWidget *getList() const { return list; }

  private:
    QTreeWidget *list;
};

}

#endif
