#ifndef JORVAKGUI_WIDGETS_EXT_STRING_WIDGET_H
#define JORVAKGUI_WIDGETS_EXT_STRING_WIDGET_H

// A string value ("String" field or expression "Editor"; an empty field writes the empty
// string literal) and, for a string that belongs to an element, a "Browse" button that picks
// any element of the model and puts its absolute path in double quotes.

#include "editor/widgets/widget.h"

class QPushButton;

namespace JorvakGUI {

class BasicElementBrowser;
class ChoiceWidget;

class JORVAKGUI_EXPORT ExtStringWidget : public Widget {
  public:
    //! `element`: the element the string belongs to; null: no "Browse".
    explicit ExtStringWidget(Element *element = nullptr);
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    Widget *getWidgetVirtual() const override;
    ChoiceWidget *getChoice() const { return choice; }
    QPushButton *getBrowseButton() const { return browse; }
    BasicElementBrowser *getBrowser() const { return browser; }
    //! The browser's choice as the string: its absolute path quoted (empty for none or the top).
    void takeSelection();

  private:
    ChoiceWidget *choice;
    QPushButton *browse = nullptr;
    BasicElementBrowser *browser = nullptr;
};

}

#endif
