#ifndef JORVAKGUI_WIDGETS_VALUES_EXT_STRING_WIDGET_H
#define JORVAKGUI_WIDGETS_VALUES_EXT_STRING_WIDGET_H

// A string value that may name an element: the string forms beside a "Browse" button whose
// browser writes the chosen element's path, relative to the element edited, in double quotes.

#include "editor/widgets/widget.h"

class QPushButton;

namespace JorvakGUI {

class BasicElementBrowser;
class ChoiceWidget;

class JORVAKGUI_EXPORT ExtStringWidget : public Widget {
  public:
    //! Without an element there is nothing to browse: no button, no browser.
    explicit ExtStringWidget(Element *element = nullptr);
    ~ExtStringWidget() override;
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    Widget *getWidgetVirtual() const override;
    //! The browser's choice as the quoted relative path (empty for none or the top element).
    void setElement();
    //! Opens the browser on the element the value names (its first and last characters
    //! dropped).
    void showBrowser();
    ChoiceWidget *getValue() const { return value; }
    BasicElementBrowser *getBrowser() const { return browser; }
    QPushButton *getBrowseButton() const { return browse; }

  private:
    Element *element;
    ChoiceWidget *value;
    BasicElementBrowser *browser = nullptr;
    QPushButton *browse = nullptr;
};

}

#endif
