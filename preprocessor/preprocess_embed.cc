// Expansion of one Embed: the embedded element (inline or from a file), its local
// parameters, the repetitions with their counter and condition, and for the Embed that is
// the document element the overwriting of top-level parameters.

#include "preprocessor/preprocess.h"
#include "preprocessor/evaluator_check.h"
#include "xmlhelper/document_copy.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include <boost/filesystem.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMText.hpp>
#include <xercesc/dom/DOMTypeInfo.hpp>

using namespace std;
using namespace xercesc;
namespace bfs = boost::filesystem;

namespace Plexary {

namespace {

bool fileExists(const bfs::path &file) {
  boost::system::error_code ec;
  return bfs::exists(file, ec) && !ec;
}

bool hasTypeInformation(const DOMElement *e) {
  const DOMTypeInfo *t = e->getSchemaTypeInfo();
  return t && t->getTypeName() && X() % t->getTypeName() != "";
}


using Released = unique_ptr<DOMNode, DOMNodeReleaser>;

// The files being expanded, and the one that comes back, as a readable chain.
string chainText(const vector<bfs::path> &chain, const bfs::path &last) {
  string text;
  for (const auto &f : chain)
    text += "\"" + f.string() + "\" -> ";
  return text + "\"" + last.string() + "\"";
}

// A file on the chain of files being expanded while its copies are processed.
class ChainLevel {
  public:
    ChainLevel(vector<bfs::path> &chain_, const bfs::path &file) : chain(chain_), pushed(!file.empty()) {
      if (pushed)
        chain.push_back(file);
    }
    ~ChainLevel() {
      if (pushed)
        chain.pop_back();
    }
    ChainLevel(const ChainLevel &) = delete;
    ChainLevel &operator=(const ChainLevel &) = delete;

  private:
    vector<bfs::path> &chain;
    bool pushed;
};

}

bool Preprocess::preprocessEmbed(DOMElement *&e, int &nrElements, const shared_ptr<ParamSet> &param_,
                                 int embedXPathCount, const vector<int> &location) {
  bool result = false;
  nrElements = 0;
  auto embed = wrapElement(e);
  if (embedDepth >= maxEmbedDepth) {
    DOMEvalException tooDeep("The Embeds are nested deeper than " + to_string(maxEmbedDepth) + " levels.", e);
    // One line per level would bury the message: the innermost place and the outermost.
    auto &stack = tooDeep.getLocationStack();
    if (stack.size() > 2)
      stack.erase(stack.begin() + 1, stack.end() - 1);
    throw tooDeep;
  }

  DOMElement *first = e->getFirstElementChild();
  bool inlineParameter = first && wrapElement(first)->getTagName() == PLEXARY % "Parameter";
  DOMElement *inlineElement = inlineParameter ? first->getNextElementSibling() : first;
  if ((inlineElement != nullptr) == embed->hasAttribute("href"))
    throw DOMEvalException("Only the href attribute OR a child element (expect pv:Parameter) is allowed in Embed!", e);
  if (inlineParameter && embed->hasAttribute("parameterHref"))
    throw DOMEvalException("Only the parameterHref attribute OR the child element pv:Parameter is allowed in Embed!", e);
  if (embed->hasAttribute("count") != embed->hasAttribute("counterName"))
    throw DOMEvalException("Only both, the count and counterName attribute must be given or none of both!", e);

  FQN inlineTag = inlineElement ? wrapElement(inlineElement)->getTagName() : FQN();

  int count = 1;
  if (embed->hasAttribute("count")) {
    const string expected = "The count attribute of an Embed must evaluate to a non-negative integer";
    // An evaluator may read an empty text as an empty value that casts to 0 copies: the
    // copies would then vanish unsaid and a later reference to them be refused elsewhere.
    const string countText = embed->getAttribute("count");
    if (countText.find_first_not_of(" \t\r\n") == string::npos)
      throw DOMEvalException(expected + "; it is empty.", e);
    // A refusal names a number that is no whole one as it is written (or, from an expression,
    // as it evaluated), else the evaluator's reason without the place, which it gives once.
    const auto refused = [&](const exception &ex, const string &number) {
      if (!number.empty())
        return DOMEvalException(expected + "; it is " + number + ".", e);
      const auto *located = dynamic_cast<const DOMEvalException *>(&ex);
      return DOMEvalException(expected + " (\"" + embed->getAttribute("count") + "\"): " +
                                (located ? located->getMessage() : string(ex.what())), e);
    };
    const auto written = [&] {
      const string text = embed->getAttribute("count");
      char *end = nullptr;
      const double number = strtod(text.c_str(), &end);
      return !text.empty() && *end == '\0' && isfinite(number) ? text : string();
    };
    Value value;
    try {
      value = eval->eval(embed->getAttributeNode("count"));
    } catch (const exception &ex) {
      throw refused(ex, written());
    }
    try {
      count = eval->cast<int>(value);
    } catch (const exception &ex) {
      string number = written();
      try {
        ostringstream evaluated;
        evaluated << eval->cast<double>(value);
        number = evaluated.str();
      } catch (const exception &) {
      }
      throw refused(ex, number);
    }
    if (count < 0)
      throw DOMEvalException(expected + "; it is " + to_string(count) + ".", e);
  }
  string counterName = embed->hasAttribute("counterName") ? embed->getAttribute("counterName") : "PlexaryDummyCounterName";

  // The embedded element.
  bfs::path file;
  bfs::path chainEntry;
  DOMElement *embedded;
  Released ownedEmbedded;
  if (embed->hasAttribute("href")) {
    string href = locatedAt(e, [&] { return eval->cast<string>(eval->eval(embed->getAttributeNode("href"))); });
    file = embed->convertPath(href);
    dependencies.push_back(file);
    if (fileExists(file)) {
      chainEntry = canonicalOrSelf(file);
      if (find(embedChain.begin(), embedChain.end(), chainEntry) != embedChain.end())
        throw DOMEvalException("Embed of \"" + file.string() + "\" forms a cycle, it would never end: " +
                                 chainText(embedChain, chainEntry) + ".",
                               e);
    }
    if (!fileExists(file))
      embedded = wrapDocument(document.get())->createElement(embedFileNotFound);
    else {
      shared_ptr<DOMDocument> doc = parseEmbedFile(file, e);
      embedded = static_cast<DOMElement *>(wrapDocument(document.get())->importNode(doc->getDocumentElement(), true));
    }
    ownedEmbedded.reset(embedded);
  } else {
    embedded = static_cast<DOMElement *>(e->removeChild(inlineElement));
    ownedEmbedded.reset(embedded);
  }
  bool embeddedMissing = wrapElement(embedded)->getTagName() == embedFileNotFound;
  string label = embed->hasAttribute("href") ? "\"" + file.string() + "\""
                                             : "[inline element]:{" + inlineTag.first + "}" + inlineTag.second;

  // Location data: errors inside point into the embedded file, at this Embed's place. An
  // inline element is of the Embed's file; a file's element keeps its own.
  if (!embed->hasAttribute("href") && !embed->getEmbedData("Plexary_OriginalFilename").empty())
    wrapElement(embedded)->setOriginalFilename(embed->sourceOfElement());
  wrapElement(embedded)->setOriginalElementLineNumber(embed->getLineNumber());
  wrapElement(embedded)->setEmbedXPathCount(embedXPathCount);
  // A part written for another evaluator cannot be evaluated by this one.
  if (!embeddedMissing)
    if (const DOMElement *ev = wrapElement(embedded)->getFirstElementChildNamed(PLEXARY % "evaluator"))
      checkEvaluatorElement(*eval, ev);

  // An element read without validation gets its types by revalidating the main document.
  if (!embeddedMissing && !hasTypeInformation(embedded)) {
    DOMNode *parent = e->getParentNode();
    ownedEmbedded.release();
    Released detachedEmbed(parent->replaceChild(embedded, e));
    msgStatic(Debug) << "Revalidate main document to populate local Embed element with type information." << endl;
    auto oldRoot = wrapDocument(document.get())->validate();
    DOMElement *validated = location.empty() ? document->getDocumentElement()
                                             : wrapDocument(document.get())->locateElement(location);
    DOMNode *validatedParent = validated->getParentNode();
    validatedParent->replaceChild(detachedEmbed.release(), validated);
    embedded = validated;
    ownedEmbedded.reset(embedded);
    result = true;
    oldRoot.reset();
  }
  embed = wrapElement(e);

  // The parameter element.
  DOMElement *paramEle = nullptr;
  Released ownedParam;
  bfs::path paramFile;
  if (embed->hasAttribute("parameterHref")) {
    string href = locatedAt(e, [&] { return eval->cast<string>(eval->eval(embed->getAttributeNode("parameterHref"))); });
    paramFile = embed->convertPath(href);
    if (!fileExists(paramFile))
      paramEle = wrapDocument(document.get())->createElement(embedFileNotFound);
    else {
      dependencies.push_back(paramFile);
      auto doc = parseCached(wrapDocument(document.get())->getParser(), paramFile, dependencies, "Local parameter file.",
                             false);
      if (wrapElement(doc->getDocumentElement())->getTagName() != PLEXARY % "Parameter")
        throw DOMEvalException("The root element of a parameter file '" + paramFile.string() + "' must be {" + plexaryURI +
                                   "}Parameter",
                               e);
      paramEle = static_cast<DOMElement *>(wrapDocument(document.get())->importNode(doc->getDocumentElement(), true));
    }
    ownedParam.reset(paramEle);
  } else if (inlineParameter) {
    wrapElement(first)->setOriginalFilename();
    paramEle = static_cast<DOMElement *>(e->removeChild(first));
    ownedParam.reset(paramEle);
  }
  bool paramMissing = paramEle && wrapElement(paramEle)->getTagName() == embedFileNotFound;

  DOMNode *parent = e->getParentNode();
  bool rootEmbed = parent->getNodeType() == DOMNode::DOCUMENT_NODE;
  if (paramEle && !paramMissing && param_ && rootEmbed)
    overwriteParameters(paramEle, *param_);

  // Expansion.
  DOMElement *insertBefore = e->getNextElementSibling();
  vector<int> insertLocation;
  DOMEvalException error("", e);
  Released removedEmbed(parent->removeChild(e));
  string onlyif = wrapElement(static_cast<DOMElement *>(removedEmbed.get()))->getAttribute("onlyif");
  DOMElement *lastInserted = nullptr;
  auto fail = [&error](const string &msg) {
    error.setMessage(msg);
    throw error;
  };

  // The copies' sizes: an inline element is already counted once, with the Embed.
  const size_t perCopy = embeddedMissing ? 0 : elementsIn(embedded);
  bool counted = !embed->hasAttribute("href");
  auto tooLarge = [&](size_t copies) {
    fail("Expanding this Embed (" + to_string(copies) + (copies == 1 ? " copy" : " copies") + " of " +
         to_string(perCopy) + " elements) makes the document larger than the limit of " + to_string(elementLimit) +
         " elements; raise the preprocessor's element limit if so large a model is intended.");
  };
  if (onlyif.empty() && perCopy > 0) {
    size_t copies = static_cast<size_t>(count) - (counted && count > 0 ? 1 : 0);
    if (copies > (elementLimit - min(elementCount, elementLimit)) / perCopy)
      tooLarge(count);
    // Every copy will be made: the progress counts them all from here.
    progressTotal.fetch_add(copies * perCopy, memory_order_relaxed);
  }
  ChainLevel inFile(embedChain, chainEntry);
  struct Nested {
      int &depth;
      explicit Nested(int &d) : depth(++d) {}
      ~Nested() { --depth; }
  } nested(embedDepth);

  for (int i = 1; i <= count; ++i) {
    NewParamLevel level(eval, true);
    Value counter = eval->create<double>(i);
    eval->convertIndex(counter, false);
    eval->addParam(counterName, counter);
    eval->addParam(counterName + "_count", eval->create<double>(count));
    if (paramEle && !paramMissing) {
      eval->msg(Info) << "Generate local parameters for " << label << " (" << i << "/" << count << ")" << endl;
      eval->addParamSet(paramEle);
    }
    if (!onlyif.empty()) {
      double cond;
      try {
        cond = eval->cast<double>(eval->eval(onlyif));
      } catch (const exception &ex) {
        fail(ex.what());
      }
      if (cond != 1) {
        eval->msg(Info) << "Skip embeding " << label << " (" << i << "/" << count << "); onlyif attribute is false" << endl;
        continue;
      }
    }
    ++nrElements;
    if (embeddedMissing)
      fail("Embed file \"" + file.string() + "\" not found.");
    if (paramMissing)
      fail("Parameter file \"" + paramFile.string() + "\" not found.");
    eval->msg(Info) << "Embed " << label << " (" << i << "/" << count << ")" << endl;
    if (rootEmbed && nrElements > 1)
      fail("An Embed being the root XML node must expand to exactly one element.");

    if (!counted) {
      elementCount += perCopy;
      if (elementCount > elementLimit)
        tooLarge(static_cast<size_t>(nrElements));
      if (!onlyif.empty())
        progressTotal.fetch_add(perCopy, memory_order_relaxed);
    }
    counted = false;
    DOMElement *inserted;
    if (i == count) {
      inserted = embedded;
      ownedEmbedded.release();
    } else
      inserted = copyElement(embedded);
    parent->insertBefore(inserted, insertBefore);
    lastInserted = inserted;
    wrapElement(inserted)->setEmbedCountNumber(i);

    // The copies take the Embed's place one after the other: this one is the
    // nrElements-th, the next goes after it, should the document be revalidated below.
    vector<int> insertedLocation = location, nextLocation;
    if (!insertedLocation.empty())
      insertedLocation[0] += nrElements - 1;
    if (insertBefore) {
      nextLocation = insertedLocation;
      ++nextLocation[0];
    }
    const vector<int> parentLocation(location.empty() ? location.end() : location.begin() + 1, location.end());

    int innerCount;
    if (preprocess(inserted, innerCount, shared_ptr<ParamSet>(), 1, insertedLocation)) {
      result = true;
      if (rootEmbed)
        parent = document.get();
      else
        parent = parentLocation.empty() ? document->getDocumentElement()
                                        : wrapDocument(document.get())->locateElement(parentLocation);
      insertBefore = nextLocation.empty() ? nullptr : wrapDocument(document.get())->locateElement(nextLocation);
      lastInserted = inserted;
    }
  }
  if (rootEmbed && nrElements != 1)
    fail("An Embed being the root XML node must expand to exactly one element.");

  e = lastInserted;
  return result;
}

void Preprocess::overwriteParameters(DOMElement *paramEle, ParamSet &param_) {
  for (auto &[name, value] : param_) {
    DOMElement *p = paramEle->getFirstElementChild();
    while (p && wrapElement(p)->getAttribute("name") != name)
      p = p->getNextElementSibling();
    if (!p) {
      msgStatic(Warn) << "Parameter '" << name << "' not found and not overwritten" << endl;
      continue;
    }
    if (DOMText *t = wrapElement(p)->getFirstTextChild())
      p->removeChild(t)->release();
    Eval::setValue(p, value);
    msgStatic(Info) << "Parameter '" << name << "' overwritten with value " << eval->cast<CodeString>(value) << endl;
  }
  param_.clear();

  auto single = Eval::createEvaluator(eval->getName());
  // A parameter that uses other parameters or an import fails alone but is no fault: it is
  // evaluated again with what precedes it in scope, by a third evaluator made for the first
  // such parameter, which then takes in each element up to the one asked about.
  shared_ptr<Eval> scope;
  DOMElement *outOfScope = paramEle->getFirstElementChild();
  auto evaluatesInScope = [&](const DOMElement *asked) {
    if (!scope)
      scope = Eval::createEvaluator(eval->getName());
    bool evaluated = false;
    for (bool last = false; !last; outOfScope = outOfScope->getNextElementSibling()) {
      last = outOfScope == asked;
      const auto tag = wrapElement(outOfScope)->getTagName();
      if (tag == PLEXARY % "evaluator")
        continue;
      try {
        if (tag == PLEXARY % "import")
          scope->addImport(Detail::textOf(wrapElement(outOfScope)->getFirstTextChild()), outOfScope);
        else
          scope->addParam(wrapElement(outOfScope)->getAttribute("name"), scope->eval(outOfScope));
        evaluated = true;
      } catch (const EvaluationInterrupted &) {
        throw;
      } catch (const DOMEvalException &) {
        evaluated = false; // left out of scope; what uses it fails as well
      }
    }
    return evaluated;
  };
  for (DOMElement *p = paramEle->getFirstElementChild(); p; p = p->getNextElementSibling()) {
    // The language of the set (checked as the set is added): no parameter.
    if (wrapElement(p)->getTagName() == PLEXARY % "evaluator")
      continue;
    Value v;
    try {
      v = single->eval(p);
    } catch (const EvaluationInterrupted &) {
      throw;
    } catch (const DOMEvalException &) {
      // An unknown unit is a fault of the parameter itself, not of its scope: no warning,
      // the error itself.
      const string unit = wrapElement(p)->getAttribute("unit");
      if (!unit.empty() && Eval::units.count(unit) == 0)
        throw;
      if (wrapElement(p)->getTagName() != PLEXARY % "import" && !evaluatesInScope(p))
        single->msg(Warn) << "The 'pv:" << wrapElement(p)->getTagName().second << "' parameter named '"
                          << wrapElement(p)->getAttribute("name")
                          << "' is not provided as overwritable parameter. Cannot evaluate this parameter." << endl;
      continue;
    }
    if (!param_.emplace(wrapElement(p)->getAttribute("name"), v).second)
      throw DOMEvalException("Cannot add parameter. A parameter with the same name already exists.", p);
  }
}

}
