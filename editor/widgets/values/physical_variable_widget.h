#ifndef JORVAKGUI_WIDGETS_VALUES_PHYSICAL_VARIABLE_WIDGET_H
#define JORVAKGUI_WIDGETS_VALUES_PHYSICAL_VARIABLE_WIDGET_H

// A value with its unit: any value widget, a combo box of units (the attribute unit of the
// property element; the editor converts nothing) and an "Eval" button that shows the value as
// the evaluator computes it. The unit box and the button are made when the widget is first laid
// out, shown or asked for them: a form a choice tries and drops while reading, or the value of a
// row that stays undefined, never pays for them.

#include "editor/widgets/values/variable_widget.h"
#include <QStringList>

class QPushButton;

namespace JorvakGUI {

class CustomComboBox;

JORVAKGUI_EXPORT QStringList angleUnits();
JORVAKGUI_EXPORT QStringList noUnitUnits();

//! Shows an evaluation (entries, variable type, parent) modally; the dialogs install it.
using EvalDialogOpener = void (*)(const QStringMatrix &, int, QWidget *);
JORVAKGUI_EXPORT void setEvalDialogOpener(EvalDialogOpener opener);

class JORVAKGUI_EXPORT PhysicalVariableWidget : public VariableWidget {
  public:
    //! Owns `widget`; a default unit past the list selects none.
    PhysicalVariableWidget(VariableWidget *widget, const QStringList &units = QStringList(), int defaultUnit = 0,
                           bool eval = true);
    QString getValue() const override { return widget->getValue(); }
    void setValue(const QString &str) override { widget->setValue(str); }
    void setDefaultValue(const QString &str) override { widget->setDefaultValue(str); }
    void setReadOnly(bool flag) override { widget->setReadOnly(flag); }
    bool validate(const QStringMatrix &A) const override { return widget->validate(A); }
    int rows() const override { return widget->rows(); }
    int cols() const override { return widget->cols(); }
    void resize_(int m, int n) override { widget->resize_(m, n); }
    int getStretchHint() const override { return widget->getStretchHint(); }
    Widget *getWidgetVirtual() const override { return widget; }
    //! The value widget reads first (null: null, the unit not looked at); then the unit is
    //! selected (an unknown one added), and convertUnit is kept for writing.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    //! The unit (when not empty) and convertUnit as read on the parent, then the value
    //! appended.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    //! The "Eval" button: the evaluation in the dialog, or the error reported.
    void openEvalDialog();
    VariableWidget *getWidget() const { return widget; }
    CustomComboBox *getUnitBox() const;
    //! Null without the button.
    QPushButton *getEvalButton() const;
    QString getUnit() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    //! Makes the unit box and the button, once; they hold the unit from then on.
    void complete() const;
    int currentUnitIndex() const;

    VariableWidget *widget;
    mutable CustomComboBox *unit = nullptr;
    mutable QPushButton *evalButton = nullptr;
    //! The units and the selection until the box is made.
    QStringList units;
    int unitIndex;
    bool unitShown;
    bool eval;
    QString convertUnit;
    bool hasConvertUnit = false;
    // A value read without a unit is in the model's base unit: while the user leaves the unit
    // as it was then, none is written (the default unit need not be the base unit).
    bool readWithoutUnit = false;
    int unitAtRead = -1;
};

}

#endif
