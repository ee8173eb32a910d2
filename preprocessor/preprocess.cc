// The preprocessor's frame: construction (parse or revalidate, evaluator choice), the parse
// cache, the run and the walk over ordinary elements.

#include "preprocessor/preprocess.h"

#include "filereplacement/joint_publication.h"
#include "matrix/to_string.h"
#include "xmlhelper/element_walk.h"

#include <chrono>
#include <sstream>

#include <boost/filesystem.hpp>
#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMText.hpp>

using namespace std;
using namespace xercesc;
namespace bfs = boost::filesystem;

namespace Plexary {

const FQN Preprocess::embedFileNotFound = PLEXARY % "NoneExistentEmbedHref";

namespace {

// Without schema types no attribute or element is recognised as evaluable: the document
// would come out with its Embeds expanded but nothing evaluated.
void requireValidatingParser(const shared_ptr<DOMParser> &parser) {
  if (!parser || parser->getCatalog().empty())
    throw runtime_error("The XML preprocessor needs a validating parser (made from an XML catalog): without "
                        "schema types no parameter or expression could be evaluated.");
}

string quoted(const string &s) {
  string r = "\"";
  for (char c : s) {
    if (c == '"' || c == '&')
      r += '&';
    r += c;
  }
  return r + "\"";
}

}

size_t Preprocess::elementsIn(DOMElement *e) {
  size_t n = 0;
  Detail::forEachElement(e, [&n](DOMElement *, int) { return ++n, true; });
  return n;
}

bfs::path Preprocess::canonicalOrSelf(const bfs::path &file) {
  boost::system::error_code ec;
  bfs::path c = bfs::canonical(file, ec);
  return ec ? bfs::absolute(file) : c;
}

Preprocess::Preprocess(const bfs::path &inputFile, ParserVariant &parserVariant) {
  shared_ptr<DOMParser> parser;
  if (auto *p = get_if<shared_ptr<DOMParser>>(&parserVariant))
    parser = *p;
  else if (auto *catalogElement = get_if<DOMElement *>(&parserVariant)) {
    msgStatic(Debug) << "Create a validating XML parser from XML catalog element." << endl;
    parser = DOMParser::create(*catalogElement);
    parserVariant = parser;
  } else {
    msgStatic(Debug) << "Create a validating XML parser from XML catalog file." << endl;
    parser = DOMParser::create(get<bfs::path>(parserVariant));
    parserVariant = parser;
  }
  requireValidatingParser(parser);
  document = parseCached(parser, inputFile, dependencies, "XML input file.", false);
  msgStatic(Debug) << "Finished: XML input file" << endl;
  extractEvaluator();
}

Preprocess::Preprocess(const shared_ptr<DOMDocument> &inputDoc) : document(inputDoc) {
  requireValidatingParser(wrapDocument(document.get())->getParser());
  msgStatic(Info) << "Validate document." << endl;
  wrapDocument(document.get())->validate();
  msgStatic(Debug) << "Finished: Validate document." << endl;
  extractEvaluator();
}

Preprocess::~Preprocess() = default;

void Preprocess::extractEvaluator() {
  string name = "octave";
  DOMElement *root = document->getDocumentElement();
  DOMElement *searched = root;
  if (wrapElement(root)->getTagName() == PLEXARY % "Embed") {
    searched = root->getFirstElementChild();
    if (searched && wrapElement(searched)->getTagName() == PLEXARY % "Parameter")
      searched = searched->getNextElementSibling();
    // A file embedded by a literal href is read now: its evaluator is the model's.
    const string href = wrapElement(root)->getAttribute("href");
    if (!searched && !href.empty() && href.find('{') == string::npos) {
      const bfs::path file = wrapElement(root)->convertPath(href);
      boost::system::error_code ec;
      if (bfs::is_regular_file(file, ec)) {
        searched = parseEmbedFile(file, root)->getDocumentElement();
      }
    }
  }
  const DOMElement *ev = searched ? wrapElement(searched)->getFirstElementChildNamed(PLEXARY % "evaluator") : nullptr;
  if (ev)
    name = Detail::textOf(wrapElement(ev)->getFirstTextChild());
  try {
    eval = Eval::createEvaluator(name, &dependencies);
  } catch (const DOMEvalException &) {
    throw;
  } catch (const exception &ex) {
    // The element that names it (or the document, for the default): file and line.
    throw DOMEvalException(ex.what(), ev ? ev : root);
  }
}

shared_ptr<DOMDocument> Preprocess::parseCached(const shared_ptr<DOMParser> &parser, const bfs::path &inputFile,
                                                vector<bfs::path> &deps, const string &msg,
                                                bool allowUnhandledRoot) {
  bfs::path key = inputFile.is_absolute() ? inputFile : bfs::current_path() / inputFile;
  auto it = parsedFiles.find(key);
  if (it != parsedFiles.end()) {
    msgStatic(Info) << "Reuse cached file " << quoted(inputFile.string()) << ": " << msg << endl;
    return it->second;
  }
  // Read as one save left them: a save killed while it replaced this file and others together
  // is completed or undone before any of its files is read, so that the project is never read
  // of one save and a file it embeds of another (its journal lies beside its first file, and a
  // mark of it beside its files in every other folder; through a symbolic link, beside the
  // file it names). One that is left part way is refused at each of its files.
  // Each folder once: a settlement takes every journal that names a file of its folder.
  boost::system::error_code ec;
  bfs::path saved = bfs::is_symlink(bfs::symlink_status(key, ec)) ? bfs::canonical(key, ec) : key;
  if (ec)
    saved = key;
  // A file as a journal may name it: its folder reached without links.
  const auto plain = [](const bfs::path &file) {
    boost::system::error_code failed;
    const bfs::path resolved = bfs::weakly_canonical(file, failed);
    return (failed ? file : resolved).string();
  };
  if (settledFolders.insert(saved.parent_path()).second) {
    JorvakFileReplacement::Settlements settled = JorvakFileReplacement::settlePublications(saved.string());
    for (const string &done : settled.done)
      msgStatic(Warn) << done << endl;
    for (const string &warning : settled.warnings)
      msgStatic(Warn) << warning << endl;
    for (const auto &[file, said] : settled.halfDone)
      halfSaved.emplace(plain(file), said);
  }
  if (const auto half = halfSaved.find(plain(saved)); half != halfSaved.end())
    throw DOMEvalException("The file " + saved.string() +
                           " is not read: a save of it and other files together ended part way, and its files are not "
                           "all of one version. " + half->second);
  msgStatic(Info) << "Load, parse and validate file " << quoted(inputFile.string()) << ": " << msg << endl;
  shared_ptr<DOMDocument> doc;
  try {
    doc = parser->parse(inputFile, &deps, false);
  } catch (const DOMEvalException &ex) {
    // A root element the catalog does not declare: read it without validation; the
    // revalidation of the main document gives it its types later.
    if (!allowUnhandledRoot || ex.getNodeType() != DOMNode::DOCUMENT_NODE)
      throw;
    if (!noneValidatingParser)
      noneValidatingParser = DOMParser::create(static_cast<DOMElement *>(nullptr));
    doc = noneValidatingParser->parse(inputFile, &deps, false);
  }
  parsedFiles[key] = doc;
  return doc;
}

shared_ptr<DOMDocument> Preprocess::parseEmbedFile(const bfs::path &file, DOMElement *embed) {
  try {
    return parseCached(wrapDocument(document.get())->getParser(), file, dependencies, "Embed file.", true);
  } catch (DOMEvalException &ex) {
    ex.appendContext(embed, 0);
    throw;
  }
}

shared_ptr<DOMDocument> Preprocess::processAndGetDocument() {
  msgStatic(Info) << "Start XML preprocessing." << endl;
  auto start = chrono::system_clock::now();
  if (preprocessed)
    throw DOMEvalException("Preprocess::processAndGetDocument and only be called ones!", document->getDocumentElement());
  if (!param)
    param = make_shared<ParamSet>();

  DOMElement *root = document->getDocumentElement();
  elementCount = elementsIn(root);
  progressTotal = elementCount;
  embedChain.clear();
  bfs::path mainFile = wrapDocument(document.get())->getDocumentFilename();
  if (!mainFile.empty())
    embedChain.push_back(canonicalOrSelf(mainFile));
  int nrElements;
  preprocess(root, nrElements, param, 1, {});
  root = document->getDocumentElement();

  if (DOMElement *ev = wrapElement(root)->getFirstElementChildNamed(PLEXARY % "evaluator")) {
    while (DOMNode *c = ev->getFirstChild())
      ev->removeChild(c)->release();
    ev->appendChild(document->createTextNode(X() % "xmlflat"));
  } else {
    DOMElement *newEv = Detail::createElement(document.get(), PLEXARY % "evaluator");
    newEv->appendChild(document->createTextNode(X() % "xmlflat"));
    root->insertBefore(newEv, root->getFirstChild());
  }
  preprocessed = true;
  // Elements that are not walked (the parameters of an Embed, the content an evaluated value
  // replaces) are done all the same.
  progressDone = progressTotal.load();

  msgStatic(Info) << "Validate preprocessed file" << endl;
  wrapDocument(document.get())->validate();
  auto end = chrono::system_clock::now();
  msgStatic(Info) << "Finished XML preprocessing in "
                  << chrono::duration_cast<chrono::nanoseconds>(end - start).count() / 1e9 << " seconds." << endl;
  return document;
}

const vector<bfs::path> &Preprocess::getDependencies() const {
  if (!preprocessed)
    throw DOMEvalException("Preprocess::getDependencies() is only useful after Preprocess::processAndGetDocument!",
                           document->getDocumentElement());
  return dependencies;
}

bool Preprocess::preprocess(DOMElement *&e, int &nrElements, const shared_ptr<ParamSet> &param_, int embedXPathCount,
                            const vector<int> &location) {
  progressDone.fetch_add(1, memory_order_relaxed);
  if (wrapElement(e)->getTagName() == PLEXARY % "Embed")
    return preprocessEmbed(e, nrElements, param_, embedXPathCount, location);
  nrElements = -1;
  return preprocessElement(e, location);
}

// An ordinary element: its evaluable attributes and value, then its children in order.
bool Preprocess::preprocessElement(DOMElement *e, const vector<int> &location) {
  X x;
  bool evalValue = false;
  DOMNamedNodeMap *attrs = e->getAttributes();
  for (XMLSize_t i = 0; i < attrs->getLength(); ++i) {
    auto *a = static_cast<DOMAttr *>(attrs->item(i));
    if ((x % a->getName()).compare(0, 3, "xml") == 0)
      continue;
    if (isOfPlexaryType(a, "symbolicFunctionArgNameType"))
      evalValue = true;
    if (!isOfPlexaryType(a, "fullEval") && !isOfPlexaryType(a, "partialEval"))
      continue;
    Value v = eval->eval(a);
    string text = locatedAt(a, [&]() -> string {
      if (eval->valueIsOfType(v, Eval::ScalarType)) {
        double d = eval->cast<double>(v);
        int n;
        return tryDouble2Int(d, n) ? to_string(n) : talvix::toString(d);
      }
      if (eval->valueIsOfType(v, Eval::StringType))
        return eval->cast<string>(v);
      throw DOMEvalException("Attribute evaluations can only be of type scalar or string.", a);
    });
    if (isOfPlexaryType(a, "qnamePartialEval") && !text.empty() && text[0] == '[') {
      size_t close = text.find(']');
      if (close == string::npos)
        throw DOMEvalException("QName attribute value defined by '[uri]localname' syntax but no ] found.", a);
      wrapElement(e)->setAttribute(FQN(x % a->getName()), FQN(text.substr(1, close - 1), text.substr(close + 1)));
    } else
      a->setValue(x % text);
  }

  if (evalValue || isOfPlexaryType(e, "scalar") || isOfPlexaryType(e, "vector") || isOfPlexaryType(e, "matrix") ||
      isOfPlexaryType(e, "fullEval") || isOfPlexaryType(e, "integerVector") || isOfPlexaryType(e, "indexVector") ||
      isOfPlexaryType(e, "indexMatrix")) {
    Value v = eval->eval(e);
    wrapElement(e)->removeAttribute("unit");
    wrapElement(e)->removeAttribute("convertUnit");
    if (DOMElement *c = e->getFirstElementChild())
      e->removeChild(c)->release();
    while (DOMText *t = wrapElement(e)->getFirstTextChild())
      e->removeChild(t)->release();
    string code = locatedAt(e, [&]() -> string { return eval->cast<CodeString>(v); });
    e->appendChild(document->createTextNode(x % code));
  }

  if (isOfPlexaryType(e, "script")) {
    Value v = eval->eval(e);
    wrapElement(e)->addProcessingInstructionChildNamed("ScriptParameter",
                                                       locatedAt(e, [&] { return eval->cast<string>(v); }));
  }

  int embedCount = 0;
  bool revalidated = false;
  // The child's location: its position among e's element children (from 1), then e's location.
  vector<int> childLocation(1, 1);
  childLocation.insert(childLocation.end(), location.begin(), location.end());
  DOMElement *child = e->getFirstElementChild();
  while (child) {
    DOMElement *next = child->getNextElementSibling();
    if (wrapElement(child)->getTagName() == PLEXARY % "Embed")
      ++embedCount;
    int count;
    bool r = preprocess(child, count, shared_ptr<ParamSet>(), embedCount, childLocation);
    // An Embed stands for the count elements it expanded to, anything else for itself.
    childLocation[0] += count == -1 ? 1 : count;
    revalidated = revalidated || r;
    // A revalidation by this child replaced the document's elements: the next one is found
    // again by its location. Otherwise `next` is of the current document (found again
    // after an earlier revalidation), and locating every later sibling from the first one
    // would make a long list quadratic.
    if (r)
      child = next ? wrapDocument(document.get())->locateElement(childLocation) : nullptr;
    else
      child = next;
  }
  return revalidated;
}

}
