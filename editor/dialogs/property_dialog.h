#ifndef JORVAKGUI_DIALOGS_PROPERTY_DIALOG_H
#define JORVAKGUI_DIALOGS_PROPERTY_DIALOG_H

// The frame of every property editor: a non-modal dialog of named tabs, each a scrolled column
// of property rows, above the buttons OK, Cancel, Apply, Help and "Resize". The dialog knows
// nothing of the model: toWidget fills the rows, fromWidget writes them back, and the one who
// opened the dialog decides when (on finished(Accepted) and on apply()). Each kind of dialog
// (its class) keeps the size a user gave it, under "propertydialog/<class>/geometry" (the XML
// text dialogs: "xmlpropertydialog/<class>/geometry"); one without opens showing its rows.

#include "editor/core/export.h"
#include "editor/widgets/window_geometry.h"
#include <map>
#include <QDialog>
#include <QString>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

class QAbstractButton;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace JorvakGUI {

class EmbedItemData;
class ExtWidget;

class JORVAKGUI_EXPORT PropertyDialog : public KeepsGeometry<QDialog> {
    Q_OBJECT
  public:
    //! Parented to the main window's top-level widget (none while there is no window); the
    //! geometry is kept under `geometryKey` (a string that lives to the program's end) with
    //! the dialog's class put before its last part.
    explicit PropertyDialog(const QString &title = QString(), const char *geometryKey = "propertydialog/geometry");
    ~PropertyDialog() override;

    //! An empty tab named `name`, appended (pos -1) or inserted at `pos`; a later tab of the
    //! same name takes the placements that follow.
    void addTab(const QString &name, int pos = -1);
    //! Places the row at the end of the tab (above its stretch) with the row's stretch hint,
    //! kept up to date as the row changes. Throws std::invalid_argument for an unknown tab.
    void addToTab(const QString &name, ExtWidget *widget);
    //! Places a plain widget (stretch 0, not followed).
    void addToTab(const QString &name, QWidget *widget);
    //! The dialog of an item just added (its add operation took the undo snapshot): it has
    //! no Cancel, and its writes take no snapshot, until it was written once. Kept here, not
    //! read back from the button.
    void setNewItem(bool on);
    bool isNewItem() const { return newItem; }
    void setCancel(bool on) { setNewItem(!on); }
    //! Whether Cancel is live (and Escape and a close reject the dialog).
    bool getCancel() const { return !newItem || addUndoable; }
    //! The item's add operation can be undone: Cancel is live for the new item too, and the
    //! opener undoes the add when the dialog is rejected while isNewItem().
    void setAddUndoable(bool on);
    QTabWidget *getTabWidget() const { return tabWidget; }
    QDialogButtonBox *getButtonBox() const { return buttonBox; }
    QPushButton *getResizeButton() const { return resizeButton; }
    //! The size at which every tab shows its rows without scrolling, within nine tenths of the
    //! screen: the first size of a dialog without a kept one, and what "Resize" grows it to.
    QSize sizeShowingRows() const;
    //! The column layout of a tab, or null.
    QVBoxLayout *getTabLayout(const QString &name) const;
    //! Shows why the runner refused what the dialog wrote, below the buttons, and marks the
    //! row (null: none) and its fields; an empty message takes the marks away.
    void showRunError(const QString &message, ExtWidget *row);
    QString getRunError() const;
    ExtWidget *getRunErrorRow() const { return runErrorRow; }

  public slots:
    virtual void toWidget() {}
    virtual void fromWidget() {}
    //! "Resize": re-sizes rows from other rows' values where a dialog needs it.
    virtual void updateWidget() {}
    void clicked(QAbstractButton *button);
    //! Refused while Cancel is disabled (Escape included): a new item is kept or confirmed.
    void reject() override;

  signals:
    void apply();
    void showXMLHelp();

  protected:
    //! Whether a widget holds text it cannot write (editErrorIn): then Apply and OK show why
    //! (a box, and the note with the widget's row marked) and leave the dialog and the model
    //! as they are.
    bool refusesToApply();
    //! A close is refused (ignored) while Cancel is disabled.
    void closeEvent(QCloseEvent *event) override;
    //! "<first part of the key>/<class of the dialog>/geometry".
    QString geometryKey() const override;
    //! Without a kept geometry, opens at sizeShowingRows.
    QSize firstSize() const override { return sizeShowingRows(); }

  private:
    std::map<QString, QVBoxLayout *> layout;
    QTabWidget *tabWidget;
    QDialogButtonBox *buttonBox;
    QPushButton *resizeButton;
    QLabel *runErrorNote;
    ExtWidget *runErrorRow = nullptr;
    bool editErrorShown = false; // the note shows an edit error, not the runner's
    const char *keyOfAllKinds;
    bool newItem = false;
    bool addUndoable = false;
};

//! The dialog of an item that owns a DOM element: toWidget reads that element, fromWidget
//! writes into it, both through the two operations below, at the time of the call.
class JORVAKGUI_EXPORT EmbedItemPropertyDialog : public PropertyDialog {
    Q_OBJECT
  public:
    EmbedItemPropertyDialog(const QString &title, EmbedItemData *item_,
                            const char *geometryKey = "propertydialog/geometry");
    //! Reads the properties from `element`; here nothing (null).
    virtual xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *) { return nullptr; }
    //! Writes the properties into `parent` (before `ref` where a dialog decides so); here nothing.
    virtual xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *, xercesc::DOMNode * = nullptr) { return nullptr; }
    void toWidget() override;
    void fromWidget() override;
    EmbedItemData *getItem() const { return item; }
    //! Marks the runner's refusal located at `located`: the row that writes the item's child
    //! holding it (none when it is the item's own element or no row writes it), and the note.
    void markRunError(const xercesc::DOMElement *located, const QString &message);

  protected:
    EmbedItemData *item;
};

}

#endif
