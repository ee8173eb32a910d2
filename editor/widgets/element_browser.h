#ifndef JORVAKGUI_WIDGETS_ELEMENT_BROWSER_H
#define JORVAKGUI_WIDGETS_ELEMENT_BROWSER_H

// The element picker of reference widgets: the window's own element tree under a filter row
// (the viewer's, by name or, after ":", by type), OK only while a row of the wanted kind is chosen. While it is open the chosen element is highlighted in the
// window's 3D view; when it hides, the highlight it found comes back.

#include "editor/core/element.h"
#include <string>
#include <QDialog>
#include <QModelIndex>
#include <QSize>

class QPushButton;
class QTreeView;
namespace GlimraGUI {
class AbstractViewFilter;
}

namespace JorvakGUI {

//! The index of the first row below `parent` (depth first, pre-order; the parent itself not
//! compared) whose row is the item's; invalid when there is none.
JORVAKGUI_EXPORT QModelIndex findTreeItemData(QModelIndex parent, const TreeItemData *item);
//! The element behind the row at `index`; null for container rows and other items.
JORVAKGUI_EXPORT Element *elementAt(const QModelIndex &index);

class JORVAKGUI_EXPORT BasicElementBrowser : public QDialog {
  public:
    BasicElementBrowser(Element *selection, const QString &typeWord, QWidget *parent = nullptr);
    virtual Element *getSelection() const { return nullptr; }
    virtual bool checkForElement(TreeItemData *) const { return false; }
    void setSelection(Element *e) { selection = e; }
    Element *getHeldSelection() const { return selection; }
    //! A press on a row: an acceptable element is chosen, highlighted and OK enabled; any
    //! other row clears the highlight and disables OK (the choice stays).
    void selectionChanged(const QModelIndex &index);
    QPushButton *getOkButton() const { return okButton; }
    QTreeView *getTree() const { return tree; }
    GlimraGUI::AbstractViewFilter *getFilter() const { return filter; }
    //! The size of a browser shown before any was resized.
    static constexpr QSize initialSize{520, 600};

  protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    QPushButton *okButton;
    QTreeView *tree;
    GlimraGUI::AbstractViewFilter *filter;
    Element *selection;
    std::string savedHighlight;
};

template<class T>
class ElementBrowser : public BasicElementBrowser {
  public:
    using BasicElementBrowser::BasicElementBrowser;
    T *getSelection() const override { return dynamic_cast<T *>(selection); }
    bool checkForElement(TreeItemData *item) const override { return item && dynamic_cast<T *>(item); }
};

}

#endif
