#ifndef JORVAKGUI_DIALOGS_EVAL_DIALOG_H
#define JORVAKGUI_DIALOGS_EVAL_DIALOG_H

// The result of an "Eval" button: numbers in a table whose format and precision the user
// chooses, a text in a highlighted plain-text view. It only shows; nothing flows back.

#include "editor/core/export.h"
#include "editor/widgets/window_geometry.h"
#include <vector>
#include <QDialog>
#include <QString>

class QComboBox;
class QPlainTextEdit;
class QSpinBox;
class QTableWidget;

namespace JorvakGUI {

class JORVAKGUI_EXPORT EvalDialog : public KeepsGeometry<QDialog> {
  public:
    //! varType 0: numbers (always a table); else a text (a table only for several entries).
    EvalDialog(const std::vector<std::vector<QString>> &var, int varType, QWidget *parent);
    //! The given texts as numbers in the chosen format and precision (numbers only).
    void formatVariables();
    //! Formats again and shows the result in the table.
    void updateWidget();
    QComboBox *getFormatBox() const { return format; }
    QSpinBox *getPrecisionBox() const { return precision; }
    QTableWidget *getTable() const { return tab; }
    QPlainTextEdit *getTextView() const { return text; }

  private:
    std::vector<std::vector<QString>> var, varf;
    //! The given numbers (numeric values only).
    std::vector<std::vector<double>> numbers;
    int type;
    QComboBox *format = nullptr;
    QSpinBox *precision = nullptr;
    QTableWidget *tab = nullptr;
    QPlainTextEdit *text = nullptr;
};

}

#endif
