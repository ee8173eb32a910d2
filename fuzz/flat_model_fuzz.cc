// Fuzz target: a flat model as the runner reads it, up to the start of a run: parsed and
// validated through the catalog of the build's schemas, its system and solver made by the
// object factory, the system initialised (its files written into a directory of this
// process). Nothing is integrated. Any input is read or fails with an exception.

#include "fuzz/fuzz_input.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/solver.h"
#include "runner/jorvak_xml.h"
#include "xmlhelper/dom.h"

#include <exception>
#include <memory>
#include <string>

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string file = jorvak_fuzz::inputFile(data, size, "input.jorvak.xml");
  // The model's plot files go beside the input.
  static const bool inDirectory = [&file] {
    boost::filesystem::current_path(boost::filesystem::path(file).parent_path());
    return true;
  }();
  (void)inDirectory;
  try {
    auto doc = Jorvak::JorvakXML::readFlatProject(file, {}, Jorvak::JorvakXML::Validation::catalog);
    xercesc::DOMElement *root = doc->getDocumentElement();
    xercesc::DOMElement *dssElement =
      Plexary::wrapElement(root)->getFirstElementChildNamed(Jorvak::jorvakNamespace % "DynamicSystemSolver");
    std::unique_ptr<Jorvak::DynamicSystemSolver> dss(
      Jorvak::ObjectFactory::createAndInit<Jorvak::DynamicSystemSolver>(dssElement));
    std::unique_ptr<Jorvak::Solver> solver(
      Jorvak::ObjectFactory::createAndInit<Jorvak::Solver>(dssElement ? dssElement->getNextElementSibling() : nullptr));
    dss->setTruncateSimulationFiles(false);
    dss->initialize();
  } catch (const std::exception &ex) {
    ex.what();
  }
  return 0;
}
