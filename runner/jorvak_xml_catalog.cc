/*
 * Builds the XML catalog that maps the target namespace of each core and module schema to its
 * file, so that a validating parser can be made from it. getJorvakXMLCatalog gathers schema paths
 * from the module files of the search directories, has Python modules generate theirs, then scans
 * each schema for its namespace. Paths start from the share directory, which a thread may override
 * before it asks for a catalog. Generated schemas land in one temporary directory per process, so
 * a catalog that is to outlive the process must pass through keepGeneratedSchemas before it is
 * serialized.
 */
#include "runner/jorvak_xml_catalog.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <stdexcept>

#include <boost/filesystem.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/XMLPScanToken.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "matrix/atom.h"
#include "runner/module_files.h"
#include "xmlhelper/whole_file.h"
#include "runner/python_modules.h"
#include "xmlhelper/dom.h"
#include "xmlhelper/namespaces.h"

using namespace std;
using namespace xercesc;
namespace bfs = boost::filesystem;

namespace Jorvak {

namespace {

const Plexary::NamespaceURI moduleNamespace(Plexary::jorvakModuleURI);

bfs::path schemaDir() { return shareDirectory() / "plexary" / "schema"; }

// The directory of a namespace below the schema directory: ':', '/' and '.' become '_'.
bfs::path namespaceDir(const string &uri) {
  string dir = uri;
  for (char &c : dir)
    if (c == ':' || c == '/' || c == '.')
      c = '_';
  return schemaDir() / dir;
}

// A private directory of this process for generated schemas: no other process or user
// writes or replaces them, and two processes never race on one file. Made at the first
// generated schema; it goes with the process (the parsers made from the catalog have read
// the schemas by then; a dumped catalog names copies that stay, see keepGeneratedSchemas).
class GeneratedSchemaDir {
  public:
    GeneratedSchemaDir() = default;
    // The error_code overload keeps remove_all from throwing out of a destructor; a failed removal
    // is ignored.
    ~GeneratedSchemaDir() {
      if (made()) {
        boost::system::error_code ec;
        bfs::remove_all(dir, ec);
      }
    }
    // A copy would remove the same directory a second time, while the other object still hands out
    // its path.
    GeneratedSchemaDir(const GeneratedSchemaDir &) = delete;
    GeneratedSchemaDir &operator=(const GeneratedSchemaDir &) = delete;
    bool made() const { return !dir.empty(); }
    // The first call creates the directory and later calls return the same one, so ask made()
    // where the directory must not come into being as a side effect.
    const bfs::path &path() {
      if (!made()) {
        const char *tmp = getenv("TMPDIR");
        string templ = string(tmp && *tmp ? tmp : "/tmp") + "/jorvakxml-schemas-XXXXXX";
        // mkdtemp overwrites the six X in place, hence the writable buffer. dir is assigned only
        // after success, so made() stays false after a failure and the next call tries again.
        if (!mkdtemp(templ.data()))
          throw runtime_error("Cannot create a private directory for generated schemas below " + templ);
        dir = templ;
      }
      return dir;
    }

  private:
    bfs::path dir;
};
GeneratedSchemaDir generatedSchemas;

// The root element of a schema: its target namespace, or the line of a DOCTYPE met before it.
class SchemaRoot : public DefaultHandler {
  public:
    // The locator belongs to the reader and follows its position; it is only asked during
    // callbacks of the parse.
    void setDocumentLocator(const Locator *const l) override { locator = l; }
    void startElement(const XMLCh *, const XMLCh *, const XMLCh *, const Attributes &attributes) override {
      // Only the first element is the root; a targetNamespace attribute on a nested element must
      // not replace its value.
      if (seen)
        return;
      seen = true;
      const XMLCh *value = attributes.getValue(u"targetNamespace");
      targetNamespace = value ? Plexary::X() % value : "";
    }
    void startDTD(const XMLCh *, const XMLCh *, const XMLCh *) override {
      // Zero stands for "no DOCTYPE", so a missing locator or a line number of 0 is raised to 1 to
      // keep the DOCTYPE noticed.
      doctypeLine = std::max(locator ? static_cast<int>(locator->getLineNumber()) : 0, 1);
    }
    // DefaultHandler ignores plain errors but throws fatal ones; throwing here makes both end the
    // scan.
    void error(const SAXParseException &ex) override { throw ex; }
    bool seen = false;
    int doctypeLine = 0;
    string targetNamespace;

  private:
    const Locator *locator = nullptr;
};

// The target namespace of a schema, from its root element; the file is read through once
// without building a document, so that a malformed one is refused here with its line (the
// validating parser made from the catalog compiles it). Reading every schema as a document
// cost a fifth of a short run.
string targetNamespace(const bfs::path &schema) {
  boost::system::error_code ec;
  if (!bfs::exists(schema, ec) || ec)
    throw runtime_error("XML document " + schema.string() + " not found");
  // The reader keeps only a pointer to the security manager, so it has to outlive every reader; it
  // bounds entity expansion.
  static SecurityManager securityManager;
  unique_ptr<SAX2XMLReader> reader(XMLReaderFactory::createXMLReader());
  reader->setFeature(XMLUni::fgSAX2CoreNameSpaces, true);
  reader->setFeature(XMLUni::fgSAX2CoreValidation, false);
  // Together with the next feature this keeps the scan to the one file: neither an external DTD
  // nor another entity is fetched by default.
  reader->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
  reader->setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
  reader->setProperty(XMLUni::fgXercesSecurityManager, &securityManager);
  SchemaRoot root;
  reader->setContentHandler(&root);
  reader->setErrorHandler(&root);
  // startDTD is a lexical event: without this registration doctypeLine would stay 0 and a DOCTYPE
  // would pass unnoticed.
  reader->setLexicalHandler(&root);
  Plexary::X x;
  try {
    LocalFileInputSource input(x % schema.string());
    XMLPScanToken token;
    bool more = reader->parseFirst(input, token);
    // parseFirst handles the prolog, so after a DOCTYPE the loop does not run at all. Otherwise it
    // goes on past the root element to the end, which is how an ill-formed tail is found.
    while (more && root.doctypeLine == 0)
      more = reader->parseNext(token);
    reader->parseReset(token);
  } catch (const SAXParseException &ex) {
    Plexary::DOMEvalException error("Fatal error: " + (x % ex.getMessage()));
    error.getLocationStack().emplace_back(schema, static_cast<int>(ex.getLineNumber()), 0, "");
    throw error;
  } catch (const XMLException &ex) {
    throw runtime_error("Reading the schema " + schema.string() + " failed: " + (x % ex.getMessage()));
  }
  // The DOCTYPE is tested first because the scan stops at it, before a root element could have
  // been seen.
  if (root.doctypeLine > 0 || !root.seen) {
    Plexary::DOMEvalException error(root.doctypeLine > 0 ? "Fatal error: a schema has no DOCTYPE."
                                                          : "Fatal error: the schema has no root element.");
    error.getLocationStack().emplace_back(schema, root.doctypeLine, 0, "");
    throw error;
  }
  return root.targetNamespace;
}

bfs::path generateSchema(const string &moduleName) {
  // A module named "foo" gives ".jorvakmodule.python.foo.xsd". The name depends on the module
  // alone, so building a second catalog in this process writes to the same path again.
  bfs::path file = generatedSchemas.path() / (".jorvakmodule.python." + moduleName + ".xsd");
  PythonModules::generateSchema("jorvakxml", moduleName, file);
  return file;
}

}

namespace {
// Per thread: model instances built side by side in other threads name their own.
bfs::path &shareDirectoryGiven() {
  thread_local bfs::path dir;
  return dir;
}
// Stored negated, so that the initial false means the user's module path file is read.
bool &userModulePathFileIgnored() {
  thread_local bool ignored = false;
  return ignored;
}
}

// An empty path takes the override back: shareDirectory then falls back to the installation
// prefix.
void setShareDirectory(const bfs::path &dir) { shareDirectoryGiven() = dir; }

void setUserModulePathFileRead(bool read) { userModulePathFileIgnored() = !read; }

bool userModulePathFileRead() { return !userModulePathFileIgnored(); }

bfs::path shareDirectory() {
  const bfs::path &given = shareDirectoryGiven();
  return given.empty() ? ModuleFiles::installPrefix() / "share" : given;
}

bfs::path jorvakXMLGrammarCache() { return schemaDir() / "jorvakxml.grammars"; }

// Changes the catalog in place: entries for generated schemas are pointed at lasting copies, all
// others keep their uri. Without generated schemas it returns before creating anything.
void keepGeneratedSchemas(DOMDocument *catalog, const bfs::path &catalogFile) {
  if (!generatedSchemas.made())
    return;
  const bfs::path generated = generatedSchemas.path();
  // With /work as the current directory, "cat.xml" gives "/work/cat.xml.schemas". The path is made
  // absolute so that the entries hold whatever directory the catalog is later used from.
  const bfs::path kept = bfs::absolute(catalogFile).string() + ".schemas";
  Plexary::X x;
  for (DOMElement *u = catalog->getDocumentElement()->getFirstElementChild(); u; u = u->getNextElementSibling()) {
    const bfs::path uri = Plexary::wrapElement(u)->getAttribute("uri");
    // Generated schemas lie directly in the private directory, so comparing the parent path is
    // enough to tell them from installed ones.
    if (uri.parent_path() != generated)
      continue;
    bfs::create_directories(kept);
    // Replaced whole: a run killed while it keeps them leaves the last schemas, never a
    // half-written one that a later run would validate with.
    std::ifstream source(uri.string(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    // A source that could not be opened has its fail bit set without the end-of-file bit, and is
    // refused here instead of being kept as an empty schema.
    if (!source.good() && !source.eof())
      throw std::runtime_error("Reading the generated schema " + uri.string() + " failed.");
    if (const int err = Plexary::Detail::replaceWholeFile(kept / uri.filename(), bytes.data(), bytes.size()))
      throw std::runtime_error("Keeping the generated schema " + (kept / uri.filename()).string() + " failed: " +
                               std::strerror(err) + ".");
    // Set only once the copy is in place, so an entry never names a copy that failed to be
    // written.
    u->setAttribute(x % "uri", x % (kept / uri.filename()).string());
  }
}

shared_ptr<DOMDocument> getJorvakXMLCatalog(const set<bfs::path> &searchDirs) {
  // A set, so a schema named by several modules under the same path gets one entry, and the
  // catalog's order follows the paths, not the search order.
  set<bfs::path> schemas{
    namespaceDir(Plexary::jorvakXMLURI) / "jorvakproject.xsd",
    namespaceDir(Plexary::glimraURI) / "glimra.xsd",
    namespaceDir(Plexary::jorvakURI) / "jorvak.xsd",
    namespaceDir(Plexary::plexaryURI) / "plexary.xsd",
  };

  auto moduleParser = Plexary::DOMParser::create(namespaceDir(Plexary::jorvakModuleURI) / "jorvakmoduleCatalog.xml");
  const set<bfs::path> dirs = ModuleFiles::searchDirectories(searchDirs);
  // Pass 1 puts the locations of all Python modules on the search path, and pass 2 generates. In a
  // single pass, a module importing from a location found later would fail.
  for (int pass = 1; pass <= 2; ++pass)
    for (const auto &dir : dirs) {
      if (pass == 1)
        talvix::Atom::msgStatic(talvix::Atom::Info)
          << "Searching for JorvakXML plugins in directory: " << ModuleFiles::quoted(dir.string()) << endl;
      for (const auto &entry : bfs::directory_iterator(dir)) {
        if (!ModuleFiles::isModuleFile(entry.path()))
          continue;
        if (pass == 1)
          talvix::Atom::msgStatic(talvix::Atom::Info) << " - load XSD for " << entry.path().filename().string() << endl;
        auto doc = moduleParser->parse(entry.path(), nullptr, false);
        DOMElement *root = doc->getDocumentElement();
        if (Plexary::wrapElement(root)->getTagName() != moduleNamespace % "JorvakModule")
          throw runtime_error(string("The root element of a Jorvak module XML file must be {") +
                              Plexary::jorvakModuleURI + "}JorvakModule");
        const DOMElement *schemaList = Plexary::wrapElement(root)->getFirstElementChildNamed(moduleNamespace % "schemas");
        if (!schemaList)
          throw Plexary::DOMEvalException("The module file has no 'schemas' element.", root);
        for (const DOMElement *e = schemaList->getFirstElementChild(); e; e = e->getNextElementSibling()) {
          auto w = Plexary::wrapElement(e);
          // In pass 1 a File element falls through to the next test, fails it too, and so is
          // skipped until pass 2.
          if (w->getTagName() == moduleNamespace % "File" && pass == 2) {
            const string prefix = "@JORVAKSCHEMADIR@/";
            string location = w->getAttribute("location");
            // "@JORVAKSCHEMADIR@/x/y.xsd" becomes x/y.xsd below the schema directory; the slash
            // belongs to the prefix, so the rest stays relative. Other locations go through the
            // element's convertPath.
            schemas.insert(location.compare(0, prefix.size(), prefix) == 0 ? schemaDir() / location.substr(prefix.size())
                                                                           : w->convertPath(location));
          } else if (w->getTagName() == moduleNamespace % "PythonGenerated") {
            string moduleName = w->getAttribute("moduleName");
            bfs::path location = w->convertPath(w->getAttribute("location"));
            try {
              if (pass == 1)
                PythonModules::appendToSysPath("jorvakxml", location);
              else
                schemas.insert(generateSchema(moduleName));
            } catch (const exception &ex) {
              // Rethrown with the element, so that the error can point into the module file as
              // well as carry the Python text.
              throw Plexary::DOMEvalException("Generating the schema of the Python module '" + moduleName +
                                                "' failed:\n" + ex.what(),
                                              e);
            }
          }
        }
      }
    }

  auto parser = Plexary::DOMParser::create(static_cast<DOMElement *>(nullptr));
  shared_ptr<DOMDocument> catalog = parser->createDocument();
  DOMElement *catalogRoot = Plexary::Detail::createElement(catalog.get(), Plexary::XMLCATALOG % "catalog");
  catalog->appendChild(catalogRoot);
  for (auto &schema : schemas) {
    // One unreadable or malformed schema ends the whole catalog by exception. A schema without a
    // targetNamespace is entered with an empty name.
    const string ns = targetNamespace(schema);
    DOMElement *uri = Plexary::Detail::createElement(catalog.get(), Plexary::XMLCATALOG % "uri");
    catalogRoot->appendChild(uri);
    Plexary::wrapElement(uri)->setAttribute("name", ns);
    // keepGeneratedSchemas recognises generated schemas by this path, so it must stay as the set
    // holds it.
    Plexary::wrapElement(uri)->setAttribute("uri", schema.string());
  }
  return catalog;
}

}
