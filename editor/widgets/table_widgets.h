#ifndef JORVAKGUI_WIDGETS_TABLE_WIDGETS_H
#define JORVAKGUI_WIDGETS_TABLE_WIDGETS_H

// Tables of texts written as one element per row: the plot features of an element, and the
// states and transitions of a state machine. Each has a count field and Add, Edit and Remove;
// a new row takes the table's defaults and is edited in place. The cells are written as they
// stand: what they mean shows when the model is preprocessed or run.

#include "editor/widgets/row_list_widget.h"
#include <vector>
#include <QDialog>

namespace JorvakGUI {

//! The modal editor of one row of a table: filled from the row's texts before it is shown,
//! its texts copied back into the row when it is accepted. It never touches XML.
class JORVAKGUI_EXPORT RowDialog : public QDialog {
  public:
    using QDialog::QDialog;
    virtual void setRow(const std::vector<QString> &texts) = 0;
    virtual std::vector<QString> getRow() const = 0;
    //! The names a row may refer to (the states of a state machine); ignored by default.
    virtual void setStringList(const std::vector<QString> &) {}
};

//! The kinds of row dialog the tables open.
enum class RowDialogKind { plotFeature, state, transition };
//! Makes the row dialog of a table; `type` is the plot-feature type, `owner` the element paths
//! are relative to. The dialogs layer installs it when the library loads (widgets may not
//! include that layer); without one a table edits its cells in place.
using RowDialogMaker = RowDialog *(*)(RowDialogKind kind, const Plexary::FQN &type, Element *owner, QWidget *parent);
JORVAKGUI_EXPORT void setRowDialogMaker(RowDialogMaker maker);

class JORVAKGUI_EXPORT TableWidget : public RowListWidget {
  public:
    void addRow();
    //! Opens the row dialog on the current row (modal, shown, not run); nothing without one.
    void editRow();
    //! The row dialog, made on the first edit (null before and without a maker).
    RowDialog *getRowDialog() const { return dialog; }
    void removeRow();
    void changeNumberOfRows(int n);
    void openMenu();
    //! The texts of row i.
    std::vector<QString> row(int i) const;

  protected:
    //! Emits widgetChanged on removal, when `notify` is set.
    TableWidget(const QStringList &header, const std::vector<int> &widths, int minHeight, bool notify,
                RowDialogKind kind, const Plexary::FQN &type = Plexary::FQN(), Element *owner = nullptr);
    //! The texts of a new row.
    virtual std::vector<QString> defaultRow() const = 0;
    QTreeWidgetItem *appendRow(const std::vector<QString> &texts, bool editable = true);
    //! Reads the run of elements named `name` that starts at `first`; each element's cells by
    //! `cells`. Returns the element after the run (null at the end).
    template<class Cells>
    xercesc::DOMElement *readRun(xercesc::DOMElement *first, const Plexary::FQN &name, Cells cells, bool editable = true);

    //! The row dialog, made when missing (null without a maker).
    RowDialog *rowDialog();
    //! The accepted dialog's texts into the current row.
    void takeRow();

    bool notify;
    RowDialogKind kind;
    Plexary::FQN type;
    Element *owner;
    RowDialog *dialog = nullptr;
    std::vector<QString> names;
};

//! The plot features of an element: Type, Value, Status, Namespace. Ordinary elements keep
//! them as their leading children plotFeature, plotFeatureForChildren, plotFeatureRecursive;
//! internal frames under a special name in their parent's element (the second way).
class JORVAKGUI_EXPORT PlotFeatureWidget : public TableWidget {
  public:
    explicit PlotFeatureWidget(const Plexary::FQN &plotFeatureType = Plexary::FQN());
    //! The leading plot features, in place of the rows there were; the first child after them
    //! (null when none).
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    xercesc::DOMElement *initializeUsingXML2(xercesc::DOMElement *element);
    xercesc::DOMElement *writeXMLFile2(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr);

  protected:
    std::vector<QString> defaultRow() const override;

  private:
    xercesc::DOMElement *write(xercesc::DOMNode *parent, xercesc::DOMNode *ref, bool second);
    Plexary::FQN plotFeatureType;
};

//! A table of one element per row, its cells the element's attributes in column order: the
//! run of elements from the first one of that name; the comment lives in the first of them.
class JORVAKGUI_EXPORT AttributeTableWidget : public TableWidget {
  public:
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    QString getXMLComment(xercesc::DOMElement *element) override;
    void setXMLComment(const QString &comment, xercesc::DOMNode *parent) override;

  protected:
    AttributeTableWidget(const Plexary::FQN &rowName, std::vector<const char *> attributes, const QStringList &header,
                         const std::vector<int> &widths, bool notify, RowDialogKind kind, Element *owner = nullptr);

  private:
    Plexary::FQN rowName;
    std::vector<const char *> attributes;
};

class JORVAKGUI_EXPORT StateWidget : public AttributeTableWidget {
  public:
    StateWidget();
    std::vector<QString> getNames() const;

  protected:
    //! A name is a plain attribute: no quotes.
    std::vector<QString> defaultRow() const override { return {"New state", "0"}; }
};

class JORVAKGUI_EXPORT TransitionWidget : public AttributeTableWidget {
  public:
    explicit TransitionWidget(Element *owner = nullptr);
    //! The source and destination of new rows: the last two names (one: both; none: New state).
    void setStringList(const std::vector<QString> &names);

  protected:
    std::vector<QString> defaultRow() const override { return {defaultSource, defaultDestination, "New signal", "0"}; }

  private:
    QString defaultSource, defaultDestination;
};

}

#endif
