#ifndef GLIMRA_TESTS_GLIMRA_TEST_UTIL_H
#define GLIMRA_TESTS_GLIMRA_TEST_UTIL_H

// Shared pieces of the visualisation tests: XML snippets parsed into elements, serialized
// elements and captured Debug lines.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <gtest/gtest.h>
#include <xercesc/dom/DOMDocument.hpp>
#include "matrix/atom.h"
#include "visualisation/object.h"
#include "visualisation/object_factory.h"
#include "testsupport/temp_directory.h"
#include "xmlhelper/dom.h"

namespace glimra_test {

using jorvak_test::TestDirectory;
using jorvak_test::readFile;
using jorvak_test::writeFile;

//! The namespace declaration of the visualisation vocabulary.
inline std::string glimraNs() { return std::string("xmlns=\"") + Plexary::glimraURI + "\""; }

//! A new object of class T named `name`, added to `parent`.
template<class T, class G> std::shared_ptr<T> make(const std::string &name, const std::shared_ptr<G> &parent) {
  auto o = Glimra::ObjectFactory::create<T>();
  o->setName(name);
  parent->addObject(o);
  return o;
}

//! A parsed XML snippet; root() is its document element.
class Snippet {
  public:
    explicit Snippet(const std::string &xml) {
      writeFile(dir / "snippet.xml", xml);
      doc = Plexary::DOMParser::create()->parse(dir / "snippet.xml", nullptr, false);
    }
    xercesc::DOMElement *root() const { return doc->getDocumentElement(); }

  private:
    TestDirectory dir{"glimra-snippet-", TestDirectory::Home::keep};
    std::shared_ptr<xercesc::DOMDocument> doc;
};

//! Writes `object` into a fresh document and returns the text of its element.
template<class O> std::string writtenXML(O &object, xercesc::DOMElement **element = nullptr) {
  static std::shared_ptr<Plexary::DOMParser> parser = Plexary::DOMParser::create();
  static std::shared_ptr<xercesc::DOMDocument> doc;
  doc = parser->createDocument();
  object.writeXMLFile(doc.get());
  if (element)
    *element = doc->getDocumentElement();
  std::string text;
  Plexary::DOMParser::serializeToString(doc->getDocumentElement(), text);
  return text;
}

//! Makes a capturing stream the current Debug stream while it lives (objects made meanwhile
//! write there).
class DebugCapture {
  public:
    DebugCapture() {
      talvix::Atom dummy;
      dummy.getMessageStream(talvix::Atom::Debug, oldFlag, oldStream);
      auto flag = std::make_shared<bool>(true);
      auto stream = std::make_shared<talvix::PrePostfixedStream>("", "", [this](const std::string &s) {
        std::lock_guard<std::mutex> guard(mutex);
        text += s;
      });
      talvix::Atom::setCurrentMessageStream(talvix::Atom::Debug, flag, stream);
    }
    ~DebugCapture() { talvix::Atom::setCurrentMessageStream(talvix::Atom::Debug, oldFlag, oldStream); }
    std::string get() {
      std::lock_guard<std::mutex> guard(mutex);
      return text;
    }

  private:
    std::shared_ptr<bool> oldFlag;
    std::shared_ptr<std::ostream> oldStream;
    std::mutex mutex;
    std::string text;
};

//! Expects `f` to throw E whose what() contains `text`.
template<class E, class F> void expectThrowContaining(F &&f, const std::string &text) {
  try {
    f();
    ADD_FAILURE() << "no exception; expected one containing: " << text;
  } catch (const E &ex) {
    EXPECT_NE(std::string(ex.what()).find(text), std::string::npos) << ex.what();
  }
}

}

#endif
