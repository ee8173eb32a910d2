#ifndef JORVAKGUI_WIDGETS_TEXT_LIST_WIDGET_H
#define JORVAKGUI_WIDGETS_TEXT_LIST_WIDGET_H

// Lists of like child elements edited as a table with a count field and Add, Edit and Remove.
// An embeddable list may hold array/pattern rows: rows that stand for a whole Embed element,
// kept as its XML text (double click or "Open" edits it) and written back by parsing it, in
// the row's place. A list's comment lives in its first entry element.

#include "editor/widgets/row_list_widget.h"
#include <functional>

namespace JorvakGUI {

class LineEditDialog;

class JORVAKGUI_EXPORT EmbedableListWidget : public RowListWidget {
  public:
    EmbedableListWidget(const Plexary::FQN &xmlName, bool embedable);
    void itemDoubleClicked(QTreeWidgetItem *item, int column);
    QString getXMLComment(xercesc::DOMElement *element) override;
    void setXMLComment(const QString &comment, xercesc::DOMNode *parent) override;
    //! Whether the row stands for an Embed element.
    static bool isArrayPattern(const QTreeWidgetItem *item);
    //! The array/pattern text of a row.
    static QString arrayPatternText(const QTreeWidgetItem *item);

  protected:
    //! Whether the element is an entry, or an Embed element of an embeddable list.
    bool isEntry(const xercesc::DOMElement *e) const;
    //! Makes the row an array/pattern row of that text.
    void setArrayPattern(QTreeWidgetItem *item, const QString &text);
    //! A row for an Embed element.
    QTreeWidgetItem *addArrayPatternRow(xercesc::DOMElement *embed);
    //! Writes an array/pattern row before `ref`; a text that does not parse is reported and
    //! writes nothing.
    void writeArrayPattern(const QTreeWidgetItem *item, xercesc::DOMNode *parent, xercesc::DOMNode *ref);
    //! Converts the current row: an Embed holding one entry element that `fill` completes.
    void convertCurrent(const std::function<void(xercesc::DOMElement *entry, QTreeWidgetItem *row)> &fill);
    //! Adds "Convert to Array/Pattern" for a plain current row of an embeddable list.
    void addArrayPatternEntries(QMenu *menu, const std::function<void()> &convert);
    //! Appends a row for each element of the run of entries from the first entry child on:
    //! `read` fills a new editable row from an entry, an Embed element gives an array/pattern
    //! row. Shows the count; the first entry or Embed element, null when none.
    xercesc::DOMElement *readEntries(xercesc::DOMElement *element,
                                     const std::function<void(xercesc::DOMElement *entry, QTreeWidgetItem *row)> &read);
    //! Writes every row before `ref`: an array/pattern row as its Embed element, any other as an
    //! entry element that `write` fills from the row.
    void writeEntries(xercesc::DOMNode *parent, xercesc::DOMNode *ref,
                      const std::function<void(const QTreeWidgetItem *row, xercesc::DOMElement *entry)> &write);

    Plexary::FQN xmlName;
    bool embedable;
};

class JORVAKGUI_EXPORT TextListWidget : public EmbedableListWidget {
  public:
    TextListWidget(const QString &name, const Plexary::FQN &xmlName, bool embedable = false);
    //! Appends the rows of the run of entries (from the first one); the first entry or Embed
    //! element read, null when none.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;

    void addItem();
    void editItem();
    void updateTreeItem();
    void removeItem();
    void changeNumberOfItems(int n);
    void openMenu();
    void convertToArrayPattern();
    LineEditDialog *getDialog() const { return dialog; }

  private:
    QTreeWidgetItem *newRow();

    QString name;
    LineEditDialog *dialog;
};

}

#endif
