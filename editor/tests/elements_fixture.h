#ifndef JORVAKGUI_TESTS_ELEMENTS_FIXTURE_H
#define JORVAKGUI_TESTS_ELEMENTS_FIXTURE_H

// What the element class tests share: the display names of a kind list, the labels of a type
// path, the actions of a menu by their submenus, the runner's copy of a document and the
// processing instruction a node starts with.

#include "editor/core/object_factory.h"
#include "editor/tests/trees_fixture.h"
#include <string>
#include <utility>
#include <vector>

namespace jorvakgui_test {

std::vector<std::string> names(const JorvakGUI::ObjectFactory::Kinds &list);
std::vector<std::string> labels(const JorvakGUI::TypePath &path);
//! Every action of the menu in order with the titles of its submenus before it ("A>B>Add 'x'");
//! with `separators`, "-" for each separator of the top level.
void actionPaths(const QMenu *menu, const std::string &prefix, std::vector<std::string> &out, bool separators = false);
//! A deep copy of the document, as the window makes it for the runner.
xercesc::DOMDocument *copyOf(xercesc::DOMDocument *doc);
//! Makes the runner's copy of the project's document as the window does (the first step's
//! preview), runs its first step in `dir` and returns the text of the viewer files written
//! there; a failed run is reported and gives "".
std::string viewerFilesOfARun(JorvakGUI::Project *project, xercesc::DOMDocument *doc, const std::string &dir);
//! The target and data of the node's first child when it is a processing instruction.
std::pair<std::string, std::string> firstPI(const xercesc::DOMNode *node);

class ElementsFixture : public TreesTest {
  protected:
    //! A copy of the example model `file` in the test's directory, opened as the window opens
    //! a project (the evaluator the model names).
    std::unique_ptr<JorvakGUI::Project> openExampleModel(const std::string &file, xercesc::DOMDocument *&doc);
};

}

#endif
