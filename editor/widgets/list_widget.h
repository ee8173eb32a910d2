#ifndef JORVAKGUI_WIDGETS_LIST_WIDGET_H
#define JORVAKGUI_WIDGETS_LIST_WIDGET_H

// Widgets of several widgets. A container stacks a fixed set that reads the same element and
// writes into the same parent; a list holds a variable number of entries made by one factory,
// which it owns. The list's mode says where the entries' XML lies:
//   0  every child element;  1  the element and its following siblings;
//   2  the run of children named by the factory's first XML name, each entry inside one;
//   3  from the first such child on, each entry returning the next element to read.
// The entries a list starts with or grows by are made when first needed: asked for, read into,
// shown, or polished while their list would show. A list that is read before it is shown never
// makes the ones the read replaces (an entry made and deleted before the event loop ran costs a
// scan of all posted events), and a list in a hidden place builds nothing until it shows.

#include "editor/widgets/widget.h"
#include <memory>
#include <vector>

class QListWidget;
class QStackedWidget;
class QVBoxLayout;

namespace JorvakGUI {

class CustomSpinBox;

class JORVAKGUI_EXPORT ContainerWidget : public Widget {
  public:
    ContainerWidget();
    void addWidget(Widget *widget);
    void updateWidget() override;
    void resize_(int m, int n) override;
    //! Every widget reads the element; the element when any succeeded.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    Widget *getWidgetVirtual() const override { return Widget::getWidgetVirtual(); }
    Widget *getWidgetVirtual(int i) const override { return widgets[i]; }
    int getNumberOfWidgets() const { return static_cast<int>(widgets.size()); }

  private:
    QVBoxLayout *layout;
    std::vector<Widget *> widgets;
};

class JORVAKGUI_EXPORT ListWidget : public Widget {
  public:
    //! Takes the factory.
    ListWidget(WidgetFactory *factory, const QString &name, int m = 0, int mode = 0, bool fixedSize = false,
               int minSize = 0, int maxSize = 100);
    ~ListWidget() override;

    void resize_(int m, int n) override;
    //! Rebuilds the entries from the XML (the list emits nothing meanwhile); returns the
    //! element. The count's maximum is raised to the number read, so no entry is lost.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    QString getXMLComment(xercesc::DOMElement *element) override;
    void setXMLComment(const QString &comment, xercesc::DOMNode *parent) override;
    Widget *getWidgetVirtual() const override { return Widget::getWidgetVirtual(); }
    Widget *getWidgetVirtual(int i) const override;

    //! The number of entries, made or not.
    int getSize() const;
    void setSize(int m);
    void setRange(int min, int max);
    void addElements(int n, bool emitSignals = true);
    void removeElements(int n);
    void currentIndexChanged(int v);
    void changeCurrent(int row);
    QListWidget *getListView() const { return list; }
    CustomSpinBox *getSpinBox() const { return spinBox; }
    //! The entries made so far (the first ones; the rest are made when needed).
    int getNumberOfMadeEntries() const;

  protected:
    bool event(QEvent *event) override;

  private:
    //! Makes the entries not made yet.
    void makeEntries();
    //! The element that holds the comment (see getXMLComment).
    xercesc::DOMElement *commentElement(xercesc::DOMElement *e) const;

    QStackedWidget *stack;
    CustomSpinBox *spinBox;
    QListWidget *list;
    std::unique_ptr<WidgetFactory> factory;
    QString name;
    int mode;
    //! Entries counted (and listed) but not made yet, all after the made ones.
    int pending = 0;
};

}

#endif
