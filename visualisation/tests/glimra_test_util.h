#ifndef GLIMRA_TESTS_GLIMRA_TEST_UTIL_H
#define GLIMRA_TESTS_GLIMRA_TEST_UTIL_H

// Shared pieces of the visualisation tests: a scratch directory, XML snippets parsed into
// elements, serialized elements, captured Debug lines and running external checkers.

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
#include "xmlhelper/dom.h"

namespace glimra_test {

//! A fresh directory below /tmp (also HOME, where the series library keeps its settings),
//! removed at the end.
class TestDirectory {
  public:
    TestDirectory() {
      char pattern[] = "/tmp/glimra-test-XXXXXX";
      if (!mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
      dir = pattern;
      oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
      setenv("HOME", dir.c_str(), 1);
    }
    ~TestDirectory() {
      setenv("HOME", oldHome.c_str(), 1);
      boost::system::error_code ec;
      boost::filesystem::remove_all(dir, ec);
    }
    TestDirectory(const TestDirectory &) = delete;
    TestDirectory &operator=(const TestDirectory &) = delete;
    std::string operator/(const std::string &name) const { return (dir / name).string(); }
    const boost::filesystem::path &path() const { return dir; }

  private:
    boost::filesystem::path dir;
    std::string oldHome;
};

inline void writeText(const std::string &file, const std::string &text) {
  std::ofstream(file) << text;
}

inline std::string readText(const std::string &file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

//! The namespace declaration of the visualisation vocabulary.
inline std::string glimraNs() { return std::string("xmlns=\"") + Plexary::glimraURI + "\""; }

//! A parsed XML snippet; root() is its document element.
class Snippet {
  public:
    explicit Snippet(const std::string &xml) {
      char pattern[] = "/tmp/glimra-snippet-XXXXXX";
      int fd = mkstemp(pattern);
      if (fd < 0)
        throw std::runtime_error("mkstemp failed");
      close(fd);
      file = pattern;
      writeText(file, xml);
      doc = Plexary::DOMParser::create()->parse(file, nullptr, false);
    }
    ~Snippet() {
      std::remove(file.c_str());
      std::remove((boost::filesystem::path(file).parent_path() / ("." + boost::filesystem::path(file).filename().string() + ".lock")).c_str());
    }
    xercesc::DOMElement *root() const { return doc->getDocumentElement(); }

  private:
    std::string file;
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

//! Runs a shell command; returns its exit status and standard output (and error).
inline int run(const std::string &command, std::string &output) {
  output.clear();
  FILE *p = popen((command + " 2>&1").c_str(), "r");
  if (!p)
    return -1;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), p)) > 0)
    output.append(buffer, n);
  return pclose(p);
}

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
