#ifndef JORVAKGUI_WIDGETS_FUNCTIONS_SYMBOLIC_FUNCTION_H
#define JORVAKGUI_WIDGETS_FUNCTIONS_SYMBOLIC_FUNCTION_H

// A function given as an expression of one or two named arguments of chosen dimensions (0: a
// scalar). The definition element carries the names (arg1, arg2) and the dimensions of the
// vector arguments (arg1Dim, arg2Dim) and holds the expression in the form of the result.

#include "editor/widgets/functions/function_widget.h"
#include <QStringList>
#include <optional>
#include <vector>

namespace JorvakGUI {

class SpinBoxWidget;
class TextWidget;

class JORVAKGUI_EXPORT SymbolicFunctionWidget : public FunctionWidget {
  public:
    //! One argument per name; argDim and argType as long as argName.
    SymbolicFunctionWidget(const QStringList &argName, const std::vector<int> &argDim,
                           const std::vector<VarType> &argType, int retDim, VarType retType);
    Plexary::FQN getXMLType() const override { return getXMLTypeStatic(); }
    QString getType() const override { return getTypeStatic(); }
    static QString getTypeStatic() { return "Symbolic function"; }
    static Plexary::FQN getXMLTypeStatic() { return JORVAK % "SymbolicFunction"; }
    static const TypePath &getTypePathStatic() { return typePathOf<SymbolicFunctionWidget, FunctionWidget>(); }

    //! The argument dimensions (0 for a scalar); 0 for an argument the widget has not.
    int getArg1Size() const override { return argSize(0); }
    int getArg2Size() const override { return argSize(1); }
    //! Within the dimension's range; nothing for an argument the widget has not.
    void setArg1Size(int size) override { setArgSize(0, size); }
    void setArg2Size(int size) override { setArgSize(1, size); }
    void resize_(int m, int n) override;
    //! Reads the definition: the expression, then the names and dimensions. A dimension that
    //! is no integer literal (an expression, a blank, nothing) is kept as text and written
    //! back as read; the spin box then shows what it showed before.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;

    int numberOfArguments() const { return static_cast<int>(names.size()); }
    TextWidget *getName(int i) const { return names[i]; }
    SpinBoxWidget *getDimension(int i) const { return dims[i]; }
    ExtWidget *getDefinition() const { return definition; }
    //! The dimension text kept as read when it is no integer; empty otherwise.
    const QString &getDimensionText(int i) const { return dimText[i]; }

  private:
    int argSize(int i) const;
    void setArgSize(int i, int size);

    ExtWidget *definition;
    std::vector<TextWidget *> names;
    std::vector<SpinBoxWidget *> dims;
    std::vector<QString> dimText;
    std::vector<bool> hasDimText;
    //! Per argument, the name shown when the definition read had none (empty when it had one)
    //! and whether it had no dimension: neither is written back while unchanged.
    std::vector<std::optional<QString>> unreadName;
    std::vector<bool> unreadDim;
};

}

#endif
