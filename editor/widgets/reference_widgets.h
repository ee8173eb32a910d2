#ifndef JORVAKGUI_WIDGETS_REFERENCE_WIDGETS_H
#define JORVAKGUI_WIDGETS_REFERENCE_WIDGETS_H

// Widgets whose values name other elements by reference path, relative to the element whose
// property they edit: one reference (attribute "ref", with an optional ratio field), a list of
// references (one entry element each, "ref" and "ratio"), the references of a connection
// ("ref", or "ref1", "ref2", ...), and the typed layer over an element kind T that builds the
// browsers and resolves paths with getByPath<T>. A widget makes its browser when it is first
// asked for (most dialogs are closed without one being opened; each costs a view of the window's
// whole element tree).

#include "editor/widgets/element_browser.h"
#include "editor/widgets/reference_path.h"
#include "editor/widgets/text_list_widget.h"
#include <functional>
#include <vector>
#include <QPointer>

class QLineEdit;
class QPushButton;

namespace JorvakGUI {

//! Makes a reference widget's element browser. A browser made without a parent is given the
//! widget as its parent (it stays a window of its own).
using BrowserMaker = std::function<BasicElementBrowser *()>;

//! A browser of kind T under that title (its kind's name by default), the window of `parent`.
template<class T>
BrowserMaker browserOf(QWidget *parent, const QString &title = T::getTypeStatic(), Element *selected = nullptr) {
  return [owner = QPointer<QWidget>(parent), title, selected] { return new ElementBrowser<T>(selected, title, owner); };
}

class JORVAKGUI_EXPORT BasicElementOfReferenceWidget : public Widget {
  public:
    BasicElementOfReferenceWidget(Element *element, Element *selected, BrowserMaker makeBrowser,
                                  bool addRatio = false);
    //! The attribute "ref" (empty when missing); always succeeds.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    //! Sets "ref" of the parent: the text, or the placeholder when it is empty (and "ratio"
    //! when it has the field and a value).
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    virtual Element *findElement(const QString &) { return nullptr; }
    void setElement();
    void showBrowser();
    QLineEdit *getLineEdit() const { return value; }
    QLineEdit *getRatio() const { return ratio; }
    //! The browser, made on the first call.
    BasicElementBrowser *getBrowser() const;

  protected:
    QLineEdit *value;
    QLineEdit *ratio = nullptr;
    Element *element;

  private:
    BrowserMaker makeBrowser;
    mutable BasicElementBrowser *browser = nullptr;
};

template<class T>
class ElementOfReferenceWidget : public BasicElementOfReferenceWidget {
  public:
    ElementOfReferenceWidget(Element *element, Element *selected, QWidget *parent, bool addRatio = false)
      : BasicElementOfReferenceWidget(element, selected, browserOf<T>(parent, T::getTypeStatic(), selected), addRatio) {}
    Element *findElement(const QString &path) override { return getByPath<T>(element, path); }
};

class JORVAKGUI_EXPORT BasicElementsOfReferenceWidget : public EmbedableListWidget {
  public:
    BasicElementsOfReferenceWidget(const Plexary::FQN &xmlName, Element *element, BrowserMaker makeBrowser,
                                   int min, int max, bool addRatio, bool embedable = false);
    //! Replaces the rows by the run of entries; the first entry or Embed read, null when none.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    virtual Element *findElement(const QString &) { return nullptr; }

    void setRange(int min, int max);
    void addElement();
    void removeElement();
    void changeNumberOfElements(int n);
    void showBrowser();
    void updateTreeItem();
    void openMenu();
    void convertToArrayPattern();
    QPushButton *getAddButton() const { return add; }
    QPushButton *getRemoveButton() const { return remove; }
    //! The browser, made on the first call.
    BasicElementBrowser *getBrowser() const;

  protected:
    void applyButtonState();
    QTreeWidgetItem *newRow();

    QPushButton *add;
    QPushButton *remove;
    Element *element;
    bool ratio;

  private:
    BrowserMaker makeBrowser;
    mutable BasicElementBrowser *browser = nullptr;
};

template<class T>
class ElementsOfReferenceWidget : public BasicElementsOfReferenceWidget {
  public:
    ElementsOfReferenceWidget(const Plexary::FQN &xmlName, Element *element, int min, int max, QWidget *parent,
                              bool addRatio = false, bool embedable = false)
      : BasicElementsOfReferenceWidget(xmlName, element, browserOf<T>(parent), min, max, addRatio, embedable) {}
    Element *findElement(const QString &path) override { return getByPath<T>(element, path); }
};

class JORVAKGUI_EXPORT BasicConnectElementsWidget : public Widget {
  public:
    BasicConnectElementsWidget(const std::vector<BasicElementOfReferenceWidget *> &widgets,
                               const std::vector<QString> &names);
    //! The path that stands for the first reference when none is written ("../Frame[I]" for
    //! frame links); shown as that field's placeholder.
    void setDefaultReference(const QString &path);
    void updateWidget() override;
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    const std::vector<BasicElementOfReferenceWidget *> &getReferences() const { return widgets; }
    //! The row label of reference i.
    QString getLabel(int i) const { return labels[i]; }

  protected:
    std::string attributeOf(std::size_t i) const;

    std::vector<BasicElementOfReferenceWidget *> widgets;
    std::vector<QString> labels;
    QString defaultReference;
};

template<class T1, class T2>
class ConnectElementsWidget : public BasicConnectElementsWidget {
  public:
    ConnectElementsWidget(int n, Element *element, QWidget *parent)
      : BasicConnectElementsWidget(references(n, element, parent), names(n)) {}

  private:
    static std::vector<BasicElementOfReferenceWidget *> references(int n, Element *element, QWidget *parent) {
      std::vector<BasicElementOfReferenceWidget *> r;
      if (n > 0)
        r.push_back(new ElementOfReferenceWidget<T1>(element, nullptr, parent));
      if (n > 1)
        r.push_back(new ElementOfReferenceWidget<T2>(element, nullptr, parent));
      return r;
    }
    static std::vector<QString> names(int n) {
      std::vector<QString> r;
      if (n > 0)
        r.push_back(T1::getTypeStatic());
      if (n > 1)
        r.push_back(T2::getTypeStatic());
      return r;
    }
};

}

#endif
