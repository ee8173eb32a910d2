/*
 * Writes, parses and compares XML for the model tests and runs outside programs on it. Serializing
 * and parsing happen in the process through Xerces, while canonical forms, HDF5 comparison,
 * flattening and model runs go through child processes. runFirstStep chains the steps: it
 * serializes the copy, flattens the file and runs the result, stopping at the first failure.
 * Functions that run a model return an empty string on success, whereas canonical throws, since
 * its string is the result itself.
 */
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
  // Xerces objects are given back with release(), not delete, hence the custom deleter.
  std::unique_ptr<xercesc::DOMLSSerializer, void (*)(xercesc::DOMLSSerializer *)> s(
    impl->createLSSerializer(), [](xercesc::DOMLSSerializer *p) { p->release(); });
  // Left out so that the text can be embedded or compared; runFirstStep puts its own declaration
  // in front.
  s->getDomConfig()->setParameter(xercesc::XMLUni::fgDOMXMLDeclaration, false);
  XMLCh *text = s->writeToString(node);
  std::string result = x % text;
  // The buffer belongs to Xerces and is released only after its text has been copied into the
  // result.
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
  // The working directory is shared by the whole process, so it is changed for the runner alone
  // and put back before the result is judged.
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  auto runner = jorvak_test::run(flat, {"--stopafterfirststep", flatFile});
  std::filesystem::current_path(cwd);
  return runner.status == 0 ? std::string() : "runner: " + runner.output;
}

std::string runModel(const std::string &runner, const std::string &model, const std::string &runDir) {
  // The word "sh" fills $0, so the directory, runner and model become $1 to $3. Passed as
  // arguments, paths with spaces need no escaping.
  auto r = jorvak_test::run("/bin/sh", {"-c", "mkdir -p \"$1\" && cd \"$1\" && \"$2\" \"$3\"", "sh", runDir, runner, model});
  return r.status == 0 ? "" : r.output + " (status " + std::to_string(r.status) + ")";
}

std::string differingDatasets(const std::string &a, const std::string &b) {
  jorvak_test::TestDirectory tmp("jorvakgui-h5-", jorvak_test::TestDirectory::Home::keep);
  const std::string script = tmp / "compare.py";
  // Values are compared as bytes, so equal NaNs match while 0.0 and -0.0 differ.
  jorvak_test::writeFile(script, "import sys, h5py, numpy\n"
                                 "def sets(f):\n"
                                 "    out = {}\n"
                                 "    f.visititems(lambda n, o: out.__setitem__(n, o[()]) if isinstance(o, h5py.Dataset) else None)\n"
                                 "    return out\n"
                                 "x, y = sets(h5py.File(sys.argv[1], 'r')), sets(h5py.File(sys.argv[2], 'r'))\n"
                                 "bad = sorted(n for n in set(x) | set(y) if n not in x or n not in y or\n"
                                 "             x[n].dtype != y[n].dtype or x[n].tobytes() != y[n].tobytes())\n"
                                 "sys.stdout.write(' '.join(bad))\n");
  auto r = jorvak_test::run("/usr/bin/python3", {script, a, b});
  // A failed comparison also gives text, so it cannot be mistaken for equal files.
  return r.status == 0 ? r.output : "comparison failed: " + r.output;
}

// Relies on dir being declared before window in the class.
ModelTest::ModelTest() : window(QString::fromStdString(dir / "Project.jvkx")) {}

xercesc::DOMDocument *ModelTest::document(const std::string &name, const std::string &text) {
  jorvak_test::writeFile(dir / name, text);
  auto *doc = window.getParser().parseFile(dir / name);
  // Throws instead of returning null, because root() uses the result at once.
  if (!doc)
    throw std::runtime_error(name + ": " + window.getParser().lastError());
  return doc;
}

}
