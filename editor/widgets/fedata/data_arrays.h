#ifndef JORVAKGUI_WIDGETS_FEDATA_DATA_ARRAYS_H
#define JORVAKGUI_WIDGETS_FEDATA_DATA_ARRAYS_H

// Families of vectors or matrices (one per node or mode, one per pair of modes) in two forms: a
// "Cell array" of separately edited entries (the element named after the property and
// "Array", holding one ele per entry, or one row of ele per grid row) and the stacked value of
// all entries (the property's own element). The factories offer both to a choice that tells
// them apart by the element's name. A symmetric grid copies each typed entry of a block into
// the mirror entry of the mirror block. The widgets neither evaluate nor check the values.

#include "editor/core/namespaces.h"
#include "editor/widgets/visualisation/property_rows.h"
#include <vector>

class QVBoxLayout;

namespace JorvakGUI {

class CustomSpinBox;
class ExtWidget;

//! The list both one-dimensional arrays share: entries ele1, ele2, … below an optional count.
class JORVAKGUI_EXPORT OneDimArrayWidget : public Widget {
  public:
    //! The entries read the children (see the .cc for fixed and editable counts); the element.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    //! Appends one ele per entry to the parent (`ref` is not used); null.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    const std::vector<ExtWidget *> &getEntries() const { return entries; }
    CustomSpinBox *getSpinBox() const { return spinBox; }

  protected:
    OneDimArrayWidget(int n, bool countEditable, const Namespace &ns);
    //! n entries of the element size (set by the caller beforehand).
    void resizeTo(int n);
    virtual ExtWidget *makeEntry(int i) const = 0;
    virtual void resizeEntry(ExtWidget *entry) const = 0;

    std::vector<ExtWidget *> entries;
    CustomSpinBox *spinBox = nullptr;
    bool variableSize = false;
    Namespace ns;

  private:
    QVBoxLayout *layout;
};

class JORVAKGUI_EXPORT OneDimVecArrayWidget : public OneDimArrayWidget {
  public:
    OneDimVecArrayWidget(int n, int m, bool countEditable, bool variableSize, const Namespace &ns);
    //! n entries of size m (the third argument is not used).
    void resize_(int n, int m, int);
    //! Every entry to size rows (cols is not used), their number unchanged.
    void resize_(int rows, int cols) override;

  private:
    ExtWidget *makeEntry(int i) const override;
    void resizeEntry(ExtWidget *entry) const override;
    int m;
};

class JORVAKGUI_EXPORT OneDimMatArrayWidget : public OneDimArrayWidget {
  public:
    OneDimMatArrayWidget(int n, int rows, int cols, bool countEditable, bool variableSize, const Namespace &ns);
    void resize_(int n, int rows, int cols);
    void resize_(int rows, int cols) override;

  private:
    ExtWidget *makeEntry(int i) const override;
    void resizeEntry(ExtWidget *entry) const override;
    int rows, cols;
};

class JORVAKGUI_EXPORT TwoDimMatArrayWidget : public Widget {
  public:
    TwoDimMatArrayWidget(int n, int rows, int cols, bool symmetric, const Namespace &ns);
    //! m rows of n cells of rows x cols; a symmetric grid is linked anew.
    void resize_(int m, int n, int rows, int cols);
    void resize_(int rows, int cols) override;
    //! Links the mirror entries of the cells that show a matrix: typing into entry (r, c) of
    //! cell (J, I) sets entry (c, r) of cell (I, J). Only entries both blocks have are linked,
    //! each pair once however often this runs.
    void forceSymmetrie();
    //! A grid with cells reads its rows and cells as far as both reach; an empty grid is built
    //! from the XML. Returns the element.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    //! Appends one row of ele per grid row; null.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    const std::vector<std::vector<ExtWidget *>> &getCells() const { return cells; }

  private:
    ExtWidget *makeCell(int i, int j, int rows, int cols);
    std::vector<std::vector<ExtWidget *>> cells;
    bool symmetric;
    Namespace ns;
    QVBoxLayout *layout;
};

//! The two forms: 0 "Cell array" (local name + "Array"), 1 "Array", the stacked value.
class JORVAKGUI_EXPORT DataArrayWidgetFactory : public NamedWidgetFactory {
  protected:
    DataArrayWidgetFactory(const Plexary::FQN &xmlName, const QString &stackedName);
};

class JORVAKGUI_EXPORT OneDimVecArrayWidgetFactory : public DataArrayWidgetFactory {
  public:
    OneDimVecArrayWidgetFactory(const Plexary::FQN &xmlName, int n, int m, bool countEditable, bool variableSize,
                                const Namespace &ns);
    Widget *createWidget(int i) override;

  private:
    int n, m;
    bool countEditable, variableSize;
    Namespace ns;
};

class JORVAKGUI_EXPORT OneDimMatArrayWidgetFactory : public DataArrayWidgetFactory {
  public:
    OneDimMatArrayWidgetFactory(const Plexary::FQN &xmlName, int n, int rows, int cols, bool countEditable,
                                bool variableSize, const Namespace &ns);
    Widget *createWidget(int i) override;

  private:
    int n, rows, cols;
    bool countEditable, variableSize;
    Namespace ns;
};

class JORVAKGUI_EXPORT TwoDimMatArrayWidgetFactory : public DataArrayWidgetFactory {
  public:
    TwoDimMatArrayWidgetFactory(const Plexary::FQN &xmlName, int n, int rows, int cols, bool symmetric,
                                const Namespace &ns);
    Widget *createWidget(int i) override;

  private:
    int n, rows, cols;
    bool symmetric;
    Namespace ns;
};

}

#endif
