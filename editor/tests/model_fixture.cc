#include "editor/tests/model_fixture.h"
#include "editor/core/plain_parser.h"
#include "testsupport/child_process.h"
#include <filesystem>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <sys/wait.h>
#include <xercesc/dom/DOMConfiguration.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMLSSerializer.hpp>
#include <xercesc/util/XMLUni.hpp>

namespace jorvakgui_test {

std::string serialize(const xercesc::DOMNode *node) {
  Plexary::X x;
  auto *impl = xercesc::DOMImplementationRegistry::getDOMImplementation(x % "");
  std::unique_ptr<xercesc::DOMLSSerializer, void (*)(xercesc::DOMLSSerializer *)> s(
    impl->createLSSerializer(), [](xercesc::DOMLSSerializer *p) { p->release(); });
  s->getDomConfig()->setParameter(xercesc::XMLUni::fgDOMXMLDeclaration, false);
  XMLCh *text = s->writeToString(node);
  std::string result = x % text;
  Plexary::X::releaseXMLCh(text);
  return result;
}

std::string canonical(const std::string &fileOrText, bool isFile) {
  jorvak_test::TestDirectory tmp("jorvakgui-c14n-", jorvak_test::TestDirectory::Home::keep);
  std::string file = fileOrText;
  if (!isFile) {
    file = tmp / "in.xml";
    jorvak_test::writeFile(file, fileOrText);
  }
  const std::string script = tmp / "c14n.py";
  jorvak_test::writeFile(script, "import sys, xml.etree.ElementTree as E\n"
                                 "sys.stdout.write(E.canonicalize(from_file=sys.argv[1], strip_text=True))\n");
  const std::string out = tmp / "out.xml";
  const std::string cmd = "/usr/bin/python3 '" + script + "' '" + file + "' > '" + out + "'";
  if (std::system(cmd.c_str()) != 0)
    throw std::runtime_error("canonicalization failed: " + cmd);
  return jorvak_test::readFile(out);
}

std::string runFirstStep(xercesc::DOMDocument *copy, const std::string &dir, const std::string &pp,
                         const std::string &flat) {
  const std::string copyFile = dir + "/copy.xml", flatFile = dir + "/flat.xml";
  jorvak_test::writeFile(copyFile, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + serialize(copy));
  auto flattened = jorvak_test::run(pp, {copyFile, flatFile});
  if (flattened.status != 0)
    return "preprocessor: " + flattened.output;
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  auto runner = jorvak_test::run(flat, {"--stopafterfirststep", flatFile});
  std::filesystem::current_path(cwd);
  return runner.status == 0 ? std::string() : "runner: " + runner.output;
}

ModelTest::ModelTest() : window(QString::fromStdString(dir / "Project.jvkx")) {}

xercesc::DOMDocument *ModelTest::document(const std::string &name, const std::string &text) {
  jorvak_test::writeFile(dir / name, text);
  auto *doc = window.getParser().parseFile(dir / name);
  if (!doc)
    throw std::runtime_error(name + ": " + window.getParser().lastError());
  return doc;
}

}
