// Module loading: the module description files (*.jorvakmodule.xml) of the search
// directories name shared libraries, whose static initialisers register their classes with
// the object factory when they are loaded.

#include "runner/jorvak_xml.h"

#include <algorithm>
#include <map>
#include <unordered_set>
#include <stdexcept>
#include <vector>

#include <boost/filesystem.hpp>

#include "matrix/atom.h"
#include "preprocessor/shared_library.h"
#include "xmlhelper/dom.h"
#include "xmlhelper/namespaces.h"
#include "runner/module_files.h"
#include "runner/python_modules.h"

using namespace std;
using namespace xercesc;
namespace bfs = boost::filesystem;

namespace Jorvak {

namespace {

const Plexary::NamespaceURI moduleNamespace(Plexary::jorvakModuleURI);

using ModuleFiles::installPrefix;
using ModuleFiles::isModuleFile;
using ModuleFiles::quoted;

bfs::path libraryDirectory(const DOMElement *cppLibrary) {
  string location = Plexary::wrapElement(cppLibrary)->getAttribute("location");
  const string subDir = "@JORVAKLIBSUBDIR@", libDir = "@JORVAKLIBDIR@";
  for (size_t pos; (pos = location.find(subDir)) != string::npos;)
    location.replace(pos, subDir.size(), "lib");
  if (location.compare(0, libDir.size(), libDir) == 0) {
    string rest = location.substr(libDir.size());
    while (!rest.empty() && rest[0] == '/')
      rest.erase(0, 1);
    return rest.empty() ? installPrefix() / "lib" : installPrefix() / "lib" / rest;
  }
  return Plexary::wrapElement(cppLibrary)->convertPath(location);
}

// Pass 1 puts the module's location on the search path, pass 2 imports it.
void pythonModule(const DOMElement *e, int pass) {
  string name = Plexary::wrapElement(e)->getAttribute("moduleName");
  bfs::path location = Plexary::wrapElement(e)->convertPath(Plexary::wrapElement(e)->getAttribute("location"));
  try {
    if (pass == 1)
      PythonModules::appendToSysPath("jorvakflatxml", location);
    else
      PythonModules::importModule("jorvakflatxml", name);
  } catch (const exception &ex) {
    throw Plexary::DOMEvalException("Importing the Python module '" + name + "' failed:\n" + ex.what(), e);
  }
}

// The namespaces of the schemas a module file names.
set<string> schemaNamespaces(const DOMElement *root) {
  set<string> namespaces;
  const DOMElement *schemas = Plexary::wrapElement(root)->getFirstElementChildNamed(moduleNamespace % "schemas");
  for (const DOMElement *f = schemas ? schemas->getFirstElementChild() : nullptr; f; f = f->getNextElementSibling())
    if (Plexary::wrapElement(f)->getTagName() == moduleNamespace % "File")
      namespaces.insert(Plexary::wrapElement(f)->getAttribute("namespace"));
  return namespaces;
}

}

set<string> JorvakXML::elementNamespaces(const DOMDocument *doc) {
  // Xerces-C pools a document's strings: the elements of one namespace mostly share one
  // pointer, so each distinct pointer is transcoded once.
  set<string> namespaces;
  unordered_set<const XMLCh *> seen;
  Plexary::X x;
  vector<const DOMElement *> open{doc->getDocumentElement()};
  const XMLCh *last = nullptr; // most elements are in the namespace of the one before
  while (!open.empty()) {
    const DOMElement *e = open.back();
    open.pop_back();
    if (!e)
      continue;
    if (const XMLCh *ns = e->getNamespaceURI(); ns && ns != last) {
      last = ns;
      if (seen.insert(ns).second)
        namespaces.insert(x % ns);
    }
    for (const DOMElement *c = e->getFirstElementChild(); c; c = c->getNextElementSibling())
      open.push_back(c);
  }
  return namespaces;
}

vector<JorvakXML::ModuleLibrary> JorvakXML::readModules(const set<bfs::path> &searchDirs) {
  auto parser = Plexary::DOMParser::create(static_cast<DOMElement *>(nullptr));

  // The current directory is not searched unless the caller names it (--modulePath .): a
  // model folder from elsewhere must not decide which libraries this process loads.
  set<bfs::path> dirs = ModuleFiles::searchDirectories(searchDirs);

  // One walk over the directories reads every module file and puts the Python modules'
  // locations on the search path; the imports and libraries follow once all are on it.
  vector<shared_ptr<DOMDocument>> docs;
  vector<pair<const DOMElement *, set<string>>> entries; // with the namespaces of the module's schemas
  for (const auto &dir : dirs) {
    talvix::Atom::msgStatic(talvix::Atom::Info)
      << "Searching for JorvakXML plugins in directory: " << quoted(dir.string()) << endl;
    for (const auto &entry : bfs::directory_iterator(dir)) {
      if (!isModuleFile(entry.path()))
        continue;
      talvix::Atom::msgStatic(talvix::Atom::Info) << " - load library for " << entry.path().filename().string() << endl;
      docs.push_back(parser->parse(entry.path(), nullptr, false));
      DOMElement *root = docs.back()->getDocumentElement();
      if (Plexary::wrapElement(root)->getTagName() != moduleNamespace % "JorvakModule")
        throw runtime_error(string("The root element Jorvak module XML file must be {") + Plexary::jorvakModuleURI +
                            "}JorvakModule");
      const DOMElement *libs = Plexary::wrapElement(root)->getFirstElementChildNamed(moduleNamespace % "libraries");
      if (!libs)
        throw Plexary::DOMEvalException("The module file has no 'libraries' element.", root);
      const set<string> namespaces = schemaNamespaces(root);
      for (const DOMElement *e = libs->getFirstElementChild(); e; e = e->getNextElementSibling()) {
        if (Plexary::wrapElement(e)->getTagName() == moduleNamespace % "PythonModule")
          pythonModule(e, 1);
        entries.emplace_back(e, namespaces);
      }
    }
  }

  vector<ModuleLibrary> libraries;
  for (const auto &[e, namespaces] : entries) {
    Plexary::FQN tag = Plexary::wrapElement(e)->getTagName();
    if (tag == moduleNamespace % "PythonModule")
      pythonModule(e, 2);
    else if (tag == moduleNamespace % "CppLibrary") {
      bfs::path file = libraryDirectory(e) / ("lib" + Plexary::wrapElement(e)->getAttribute("basename") + ".so");
      string g = Plexary::wrapElement(e)->hasAttribute("global") ? Plexary::wrapElement(e)->getAttribute("global") : "";
      libraries.push_back({file, g == "true" || g == "1", namespaces});
    }
  }
  return libraries;
}

set<bfs::path> JorvakXML::loadLibraries(const vector<ModuleLibrary> &modules, const set<string> *usedNamespaces) {
  // A module whose vocabulary the document does not use registers nothing it needs: its
  // libraries stay unloaded (their relocations and initialisers are much of a short run's
  // start). A module without a vocabulary is loaded.
  auto used = [usedNamespaces](const ModuleLibrary &m) {
    if (!usedNamespaces || m.namespaces.empty())
      return true;
    return any_of(m.namespaces.begin(), m.namespaces.end(),
                  [usedNamespaces](const string &ns) { return usedNamespaces->count(ns) > 0; });
  };
  set<bfs::path> libraries;
  map<bfs::path, bool> global;
  for (const ModuleLibrary &m : modules)
    if (used(m)) {
      libraries.insert(m.file);
      global[m.file] = m.global;
    }
  for (const auto &file : libraries)
    Plexary::SharedLibrary::load(file.string(), global[file]);
  return libraries;
}

set<bfs::path> JorvakXML::loadModules(const set<bfs::path> &searchDirs) { return loadLibraries(readModules(searchDirs)); }

}
