#ifndef JORVAKGUI_WIDGETS_FUNCTIONS_TABLE_FUNCTIONS_H
#define JORVAKGUI_WIDGETS_FUNCTIONS_TABLE_FUNCTIONS_H

// Functions given by tables: of one argument (abscissae x with values y, or one matrix xy
// whose first column holds x), tabulated or interpolated piecewise polynomially, and of two
// arguments on a grid (x, y and z, or one matrix xyz). The widgets keep y (z) sized to x (and
// y) while x (and y) are literal vectors; an x given otherwise is not evaluated for it.

#include "editor/widgets/functions/elementary_functions.h"
#include <memory>
#include <xercesc/dom/DOMDocument.hpp>

namespace JorvakGUI {

class TextChoiceWidget;

//! Children of a function element the widget does not model, kept as read and written back
//! after what it does model.
class JORVAKGUI_EXPORT VerbatimChildren {
  public:
    VerbatimChildren();
    ~VerbatimChildren();
    //! Forgets what was kept, then copies the children of `element` with the given local
    //! names (kernel namespace), in document order.
    void read(xercesc::DOMElement *element, const std::vector<std::string> &names);
    void write(xercesc::DOMElement *parent) const;
    bool empty() const;

  private:
    std::unique_ptr<xercesc::DOMDocument, Plexary::DOMNodeReleaser> doc;
};

//! "x and y" (a container of x and y) and "xy" (one matrix) for a result of size n, kind k.
class JORVAKGUI_EXPORT TabularFunctionWidgetFactory : public WidgetFactory {
  public:
    TabularFunctionWidgetFactory(int n_, FunctionWidget::VarType k_) : n(n_), k(k_) {}
    Widget *createWidget(int i) override;
    QString getName(int i) const override { return i == 0 ? "x and y" : "xy"; }
    int getSize() const override { return 2; }
    Plexary::FQN getXMLName(int i) const override { return JORVAK % (i == 0 ? "x" : "xy"); }

  private:
    int n;
    FunctionWidget::VarType k;
};

//! "x,y and z" and "xyz".
class JORVAKGUI_EXPORT TwoDimensionalTabularFunctionWidgetFactory : public WidgetFactory {
  public:
    Widget *createWidget(int i) override;
    QString getName(int i) const override { return i == 0 ? "x,y and z" : "xyz"; }
    int getSize() const override { return 2; }
    Plexary::FQN getXMLName(int i) const override { return JORVAK % (i == 0 ? "x" : "xyz"); }
};

//! A function whose parameters are a table in one of a factory's forms, read by trial.
class JORVAKGUI_EXPORT TableFunctionWidget : public FunctionWidget {
  public:
    //! Takes the factory (null: the shared one of the two-dimensional forms).
    explicit TableFunctionWidget(WidgetFactory *factory);
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    ChoiceWidget *getTable() const { return table; }

  protected:
    ChoiceWidget *table;
};

//! The table of a function of one argument; the piecewise polynomial adds its methods.
class JORVAKGUI_EXPORT TabularFunctionWidget : public TableFunctionWidget {
  public:
    TabularFunctionWidget(int retSize, VarType retType);
    JORVAKGUI_FUNCTION_TYPE(TabularFunctionWidget, "TabularFunction")
    //! y takes as many rows as x has entries (only while x is a literal vector).
    void updateWidget() override;
    //! The result size m: y gets m columns, xy m + 1.
    void resize_(int m, int n) override;

  protected:
    void choiceChanged();

  private:
    Widget *connectedX = nullptr;
};

class JORVAKGUI_EXPORT PiecewisePolynomFunctionWidget : public TabularFunctionWidget {
  public:
    PiecewisePolynomFunctionWidget(int retSize, VarType retType);
    JORVAKGUI_FUNCTION_TYPE(PiecewisePolynomFunctionWidget, "PiecewisePolynomFunction")
    //! The table, or the breaks and coefficients kept as read; then the methods.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    ExtWidget *getInterpolationMethod() const { return interpolationMethod; }
    ExtWidget *getExtrapolationMethod() const { return extrapolationMethod; }

  private:
    ExtWidget *interpolationMethod;
    ExtWidget *extrapolationMethod;
    VerbatimChildren breaks;
};

class JORVAKGUI_EXPORT TwoDimensionalTabularFunctionWidget : public TableFunctionWidget {
  public:
    TwoDimensionalTabularFunctionWidget();
    Plexary::FQN getXMLType() const override { return getXMLTypeStatic(); }
    QString getType() const override { return getTypeStatic(); }
    static QString getTypeStatic() { return "Two dimensional tabular function"; }
    static Plexary::FQN getXMLTypeStatic() { return JORVAK % "TwoDimensionalTabularFunction"; }
    static const TypePath &getTypePathStatic() { return typePathOf<TwoDimensionalTabularFunctionWidget, FunctionWidget>(); }
    //! z takes y's entries as rows and x's as columns (only while both are literal vectors).
    void updateWidget() override;

  protected:
    void choiceChanged();

  private:
    Widget *connectedX = nullptr;
    Widget *connectedY = nullptr;
};

class JORVAKGUI_EXPORT TwoDimensionalPiecewisePolynomFunctionWidget : public TwoDimensionalTabularFunctionWidget {
  public:
    TwoDimensionalPiecewisePolynomFunctionWidget();
    JORVAKGUI_FUNCTION_TYPE(TwoDimensionalPiecewisePolynomFunctionWidget, "TwoDimensionalPiecewisePolynomFunction")
    //! The grid, then the interpolation method of each dimension.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    ExtWidget *getMethod(int dimension) const { return method[dimension]; }

  private:
    ExtWidget *method[2];
};

//! An optional text choice of `texts` (editable), element `xml` in the kernel namespace.
JORVAKGUI_EXPORT ExtWidget *textChoiceProperty(const QString &label, const std::string &xml,
                                               const std::vector<QString> &texts, int index);
//! The quoted interpolation methods, "cSplineNatural" selected.
JORVAKGUI_EXPORT ExtWidget *interpolationMethodProperty(const QString &label, const std::string &xml);

}

#endif
