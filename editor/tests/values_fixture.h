#ifndef JORVAKGUI_TESTS_VALUES_FIXTURE_H
#define JORVAKGUI_TESTS_VALUES_FIXTURE_H

// The value and function widget tests' fixture: a fake window whose evaluator (octave, python
// or xmlflat) knows n = 3 and a = 2, elements to read from and write into, and the canonical
// XML of what was written. Modal boxes and dialogs are answered by `whenModal`.

#include "editor/tests/model_fixture.h"
#include <functional>
#include <string>
#include <QWidget>

namespace jorvakgui_test {

class ValuesTest : public ModelTest {
  protected:
    ValuesTest() { useEvaluator("octave"); }
    //! A fresh evaluator of that kind with the parameters n = 3 and a = 2.
    void useEvaluator(const std::string &name);
    //! A property element <name>content</name> in the model namespaces.
    xercesc::DOMElement *property(const std::string &content, const std::string &name = "p",
                                  const std::string &attributes = "");
    //! The canonical form of the node's children written into a fresh <p/>.
    std::string written(const std::function<void(xercesc::DOMElement *)> &write);
    //! The canonical form of <p attributes>content</p>.
    std::string expected(const std::string &content, const std::string &attributes = "");
    //! Runs `inspect` on the next modal widget once it shows, then closes it (rejects it) unless
    //! the inspection closed it.
    static void whenModal(std::function<void(QWidget *)> inspect);
};

}

#endif
