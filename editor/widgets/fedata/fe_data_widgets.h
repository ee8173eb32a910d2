#ifndef JORVAKGUI_WIDGETS_FEDATA_FE_DATA_WIDGETS_H
#define JORVAKGUI_WIDGETS_FEDATA_FE_DATA_WIDGETS_H

// The repeated groups of the flexible body tool's input (all in the flexible-body
// vocabulary): the element type and file of one part of a finite-element model, a boundary
// condition (nodes and their constrained degrees of freedom) and an interface of the component
// mode synthesis. Each group is one entry of a list in mode 3: it reads from its first element
// and returns the element after the group; it writes its elements before the reference node.
// The tool reads the values back through the getters. DofWidget is the six rigid-body degrees
// of freedom of a node as check boxes, its value "[0;2;5]".

#include "editor/widgets/widget.h"
#include <vector>

class QCheckBox;

namespace JorvakGUI {

class ExtWidget;

//! The rows of one group, each element made here and filled by the row's value editor.
class JORVAKGUI_EXPORT DataGroupWidget : public Widget {
  public:
    //! Inserts the written rows' elements before `ref`; null.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;

  protected:
    explicit DataGroupWidget(QWidget *parent);
    ExtWidget *addRow(const QString &label, Widget *value, const char *xml, bool optional);
    //! The row's value editor reads the element.
    static void read(ExtWidget *row, xercesc::DOMElement *e);
    static bool isNamed(const xercesc::DOMElement *e, const char *xml);
    std::vector<std::pair<ExtWidget *, const char *>> rows;
};

class JORVAKGUI_EXPORT FiniteElementsDataWidget : public DataGroupWidget {
  public:
    explicit FiniteElementsDataWidget(QWidget *parent = nullptr);
    //! The element type as shown, quotes included.
    QString getType() const override;
    //! The file name; its double quotes removed when it has both.
    QString getElementsFile() const;
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
};

class JORVAKGUI_EXPORT BoundaryConditionWidget : public DataGroupWidget {
  public:
    explicit BoundaryConditionWidget(QWidget *parent = nullptr);
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
};

//! The getters evaluate with the window's evaluator and pass on what it throws.
class JORVAKGUI_EXPORT CMSDataWidget : public DataGroupWidget {
  public:
    explicit CMSDataWidget(QWidget *parent = nullptr);
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    std::vector<int> getNodes() const;
    //! Empty while undefined.
    std::vector<double> getWeights() const;
    //! 1 … 6 while undefined.
    std::vector<int> getDof() const;
    //! Empty while undefined.
    std::vector<double> getPositionOfReferenceNode() const;
    //! False while undefined; else whether the value is the evaluator's true literal or a
    //! non-zero number.
    bool getReduceToSingleNode() const;
    //! -1 while undefined.
    int getSingleNodeNumber() const;
};

class JORVAKGUI_EXPORT DofWidget : public Widget {
  public:
    explicit DofWidget(QWidget *parent = nullptr);
    //! "[i;j;…]" of the checked boxes in order, "[]" for none.
    QString getDof() const;
    //! Checks the boxes the text lists ("[1;3]" checks "y" and "b"); a piece that is no number
    //! counts as 0; indices outside 0 … 5 are ignored; never unchecks.
    void setDof(const QString &dof);
    //! The text child to setDof; null (nothing changed) without one.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    QCheckBox *getBox(int i) const { return boxes[i]; }

  private:
    std::vector<QCheckBox *> boxes;
};

//! The list entries of the three groups, by the first element of a group.
template <class W> class DataGroupWidgetFactory : public WidgetFactory {
  public:
    DataGroupWidgetFactory(const Plexary::FQN &first_, QWidget *parent_) : first(first_), parent(parent_) {}
    Widget *createWidget(int) override { return new W(parent); }
    Plexary::FQN getXMLName(int) const override { return first; }

  private:
    Plexary::FQN first;
    QWidget *parent;
};

class JORVAKGUI_EXPORT FiniteElementsDataWidgetFactory : public DataGroupWidgetFactory<FiniteElementsDataWidget> {
  public:
    explicit FiniteElementsDataWidgetFactory(QWidget *parent = nullptr);
};
class JORVAKGUI_EXPORT BoundaryConditionWidgetFactory : public DataGroupWidgetFactory<BoundaryConditionWidget> {
  public:
    explicit BoundaryConditionWidgetFactory(QWidget *parent = nullptr);
};
class JORVAKGUI_EXPORT CMSDataWidgetFactory : public DataGroupWidgetFactory<CMSDataWidget> {
  public:
    explicit CMSDataWidgetFactory(QWidget *parent = nullptr);
};

}

#endif
