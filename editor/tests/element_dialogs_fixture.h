#ifndef JORVAKGUI_TESTS_ELEMENT_DIALOGS_FIXTURE_H
#define JORVAKGUI_TESTS_ELEMENT_DIALOGS_FIXTURE_H

// What the element dialog tests share: a project read as the window reads one (octave, so that
// expressions such as 2*a evaluate), the dialog of one of its elements opened as the window
// opens it (filled, or new with Cancel disabled), a row's header clicked as the user defines a
// property, the element names below an element, and the project validated by the schemas.

#include "editor/tests/values_fixture.h"
#include "editor/core/project.h"
#include <memory>
#include <string>
#include <vector>

class QDialog;

namespace JorvakGUI {
class Element;
class ElementPropertyDialog;
class ExtWidget;
}

namespace jorvakgui_test {

//! The local names of the element's child elements.
std::vector<std::string> childNames(const xercesc::DOMElement *e);
//! The first child element of that local name, or null.
xercesc::DOMElement *child(const xercesc::DOMElement *e, const std::string &name);
//! The node as a text that two DOM-equal nodes share: names by namespace URI (prefixes and
//! namespace declarations left out), attributes sorted, blank text dropped, text trimmed, and
//! the qualified-name values of plot features resolved.
//! Without `comments`, comments are left out.
std::string normal(const xercesc::DOMNode *node, bool comments = true);
//! The texts of every comment below the node, sorted.
std::vector<std::string> commentTexts(const xercesc::DOMNode *node);
//! Every element of the tree below `top`: groups, their frames (frame "I" too), contours,
//! objects with their frames and contours, and with `interactions` links, constraints and
//! observers.
std::vector<JorvakGUI::Element *> elementsBelow(JorvakGUI::Element *top, bool interactions);
//! Clicks the row's header (defines or removes an optional property).
void click(JorvakGUI::ExtWidget *row);
//! The row of that label in the dialog (rows carry their label as object name), or null.
JorvakGUI::ExtWidget *row(QDialog &dialog, const QString &label);

class ElementDialogTest : public ValuesTest {
  protected:
    ~ElementDialogTest() override;
    //! The project of that text, read as the window reads one.
    JorvakGUI::Project *load(const std::string &text);
    //! Forgets the dialog and the project and parses `file` as the window's project file;
    //! null when it does not parse (the window's parser says why).
    xercesc::DOMDocument *readProjectFile(const std::string &file);
    //! The element's dialog as the window opens it: filled (read) or new (Cancel disabled).
    JorvakGUI::ElementPropertyDialog &open(JorvakGUI::Element *e, bool read = true);
    //! Apply or OK: the dialog writes its element back.
    void apply();
    //! The serialized element.
    static std::string text(const JorvakGUI::Element *e);
    //! Empty when the project's document is valid for the schemas, else xmllint's report.
    std::string invalid();
    //! The same for one element alone against the schema of its vocabulary.
    std::string invalid(const xercesc::DOMElement *e, const char *schema);

    std::unique_ptr<JorvakGUI::Project> project;
    std::unique_ptr<JorvakGUI::ElementPropertyDialog> dialog;
};

}

#endif
