#ifndef JORVAKGUI_WIDGETS_VALUES_VALUE_FACTORIES_H
#define JORVAKGUI_WIDGETS_VALUES_VALUE_FACTORIES_H

// The forms of one value for a choice that reads by trial: the direct form first, the data
// file next (vectors and matrices), the expression editor last, which takes whatever the others
// decline (and keeps content no form reads). Every form is wrapped with its unit list, its
// default unit and an "Eval" button.

#include "editor/widgets/values/physical_variable_widget.h"
#include "editor/widgets/widget.h"
#include <functional>
#include <vector>
#include <QStringList>

namespace JorvakGUI {

using UnitLists = std::vector<QStringList>;
using UnitIndices = std::vector<int>;

//! The shared part: display names, units by form and the maker of each form's value widget.
//! Unit lists or indices shorter than the forms give those forms no unit (checked here rather
//! than read past the end).
class JORVAKGUI_EXPORT ValueWidgetFactory : public WidgetFactory {
  public:
    Widget *createWidget(int i) override;
    QString getName(int i) const override { return name[i]; }
    int getSize() const override { return static_cast<int>(name.size()); }

  protected:
    using Maker = std::function<VariableWidget *()>;
    ValueWidgetFactory(UnitLists unit_, UnitIndices defaultUnit_) : unit(std::move(unit_)), defaultUnit(std::move(defaultUnit_)) {}
    void addForm(const QString &display, Maker make, bool eval = true);
    //! The direct form, the data file and the expression editor.
    void addMatrixForms(const QString &display, Maker make);

    std::vector<QString> name;
    std::vector<Maker> maker;
    std::vector<bool> eval;
    UnitLists unit;
    UnitIndices defaultUnit;
};

class JORVAKGUI_EXPORT StringWidgetFactory : public ValueWidgetFactory {
  public:
    explicit StringWidgetFactory(const QString &value = QString(), const QString &placeholder = QString());
};

class JORVAKGUI_EXPORT BoolWidgetFactory : public ValueWidgetFactory {
  public:
    explicit BoolWidgetFactory(const QString &value = "0");
};

class JORVAKGUI_EXPORT ScalarWidgetFactory : public ValueWidgetFactory {
  public:
    ScalarWidgetFactory(const QString &value = "0", UnitLists unit = UnitLists(2), UnitIndices defaultUnit = UnitIndices(2, 0),
                        const QString &defaultValue = "0");
};

class JORVAKGUI_EXPORT VecWidgetFactory : public ValueWidgetFactory {
  public:
    VecWidgetFactory(int m, UnitLists unit = UnitLists(3), UnitIndices defaultUnit = UnitIndices(3, 0),
                     bool transpose = false, bool table = false, bool eval = true);
    VecWidgetFactory(const std::vector<QString> &x, UnitLists unit = UnitLists(3),
                     UnitIndices defaultUnit = UnitIndices(3, 0), bool transpose = false, bool eval = true);
};

class JORVAKGUI_EXPORT VecSizeVarWidgetFactory : public ValueWidgetFactory {
  public:
    VecSizeVarWidgetFactory(int m, int minSize = 1, int maxSize = 100, int singleStep = 1,
                            UnitLists unit = UnitLists(3), UnitIndices defaultUnit = UnitIndices(3, 0),
                            bool transpose = false, bool table = false, bool eval = true,
                            const QString &defaultValue = "0");
};

class JORVAKGUI_EXPORT MatWidgetFactory : public ValueWidgetFactory {
  public:
    MatWidgetFactory(const QStringMatrix &A, UnitLists unit = UnitLists(3), UnitIndices defaultUnit = UnitIndices(3, 0),
                     bool table = false);
    MatWidgetFactory(int m, int n, UnitLists unit = UnitLists(3), UnitIndices defaultUnit = UnitIndices(3, 0),
                     bool table = false);
};

class JORVAKGUI_EXPORT MatRowsVarWidgetFactory : public ValueWidgetFactory {
  public:
    MatRowsVarWidgetFactory(int m, int n, UnitLists unit = UnitLists(3), UnitIndices defaultUnit = UnitIndices(3, 0),
                            bool table = false);
};

class JORVAKGUI_EXPORT MatColsVarWidgetFactory : public ValueWidgetFactory {
  public:
    //! `initial`: the matrix form's first value ("[1;0;0]"), else zeros.
    MatColsVarWidgetFactory(int m, int n, UnitLists unit = UnitLists(3), UnitIndices defaultUnit = UnitIndices(3, 0),
                            bool table = false, const QString &initial = {});
};

class JORVAKGUI_EXPORT MatRowsColsVarWidgetFactory : public ValueWidgetFactory {
  public:
    //! The form always starts 2 x 2, whatever m and n say.
    MatRowsColsVarWidgetFactory(int m, int n, UnitLists unit = UnitLists(3),
                                UnitIndices defaultUnit = UnitIndices(3, 0), bool table = false);
};

class JORVAKGUI_EXPORT SqrMatSizeVarWidgetFactory : public ValueWidgetFactory {
  public:
    SqrMatSizeVarWidgetFactory(int m, UnitLists unit = UnitLists(3), UnitIndices defaultUnit = UnitIndices(3, 0));
};

class JORVAKGUI_EXPORT SymMatWidgetFactory : public ValueWidgetFactory {
  public:
    SymMatWidgetFactory(const QStringMatrix &A, UnitLists unit = UnitLists(3), UnitIndices defaultUnit = UnitIndices(3, 0));
};

class JORVAKGUI_EXPORT SymMatSizeVarWidgetFactory : public ValueWidgetFactory {
  public:
    //! The form always starts at size 2, whatever A holds.
    SymMatSizeVarWidgetFactory(const QStringMatrix &A, UnitLists unit = UnitLists(3),
                               UnitIndices defaultUnit = UnitIndices(3, 0));
};

class JORVAKGUI_EXPORT RotMatWidgetFactory : public ValueWidgetFactory {
  public:
    RotMatWidgetFactory();
    RotMatWidgetFactory(const std::vector<QString> &name, UnitLists unit, UnitIndices defaultUnit);

  private:
    void addForms(const std::vector<QString> &names);
};

//! An m x n matrix of "0" entries (the identity's "1" on the diagonal when `identity`).
JORVAKGUI_EXPORT QStringMatrix zeroMatrix(int m, int n, bool identity = false);

}

#endif
