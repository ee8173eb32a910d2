// Evaluation of value elements, evaluated attributes and parameter sets, steered by the
// schema types that the validating parser attached to the document.

#include "preprocessor/eval.h"
#include "preprocessor/evaluator_check.h"

#include <map>
#include <unordered_map>
#include <utility>
#include <vector>
#include <stdexcept>

#include <boost/filesystem.hpp>
#include <boost/lexical_cast.hpp>
#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMTypeInfo.hpp>
#include <xercesc/framework/psvi/XSTypeDefinition.hpp>

#include "xmlhelper/dom.h"
#include "xmlhelper/lexical_cast.h"

using namespace std;
using namespace xercesc;
namespace bfs = boost::filesystem;

namespace Plexary {

namespace {

string textOf(const DOMElement *e) { return Detail::textOf(wrapElement(e)->getFirstTextChild()); }

// Compares three characters only, so it covers names such as xml:base and xmlns:pv. The evaluator
// leaves these attributes out of the search for function arguments.
bool startsWithXml(const DOMAttr *a) { return (X() % a->getName()).compare(0, 3, "xml") == 0; }


}

namespace {

// The schema type definitions of one parser by namespace and name as the DOM holds them
// (UTF-16), so that the many type tests of a preprocessing transcode nothing, and per type
// definition the answers of derivedFrom for the names of the preprocessor's types asked so
// far (some ten per element, each a walk up the type hierarchy comparing names). Rebuilt
// when another parser (or a parser with more recorded types) is asked. A look-up that hits
// allocates nothing.
struct TypeCache {
    // Weak, so the cache does not keep a parser alive. An expired one locks to null, which differs
    // from the parser asked for and forces a rebuild before a stale type pointer could be used.
    weak_ptr<DOMParser> parser;
    // The number of recorded types at the last build. A parser that has recorded further types
    // since then no longer matches it.
    size_t size = 0;
    // Hashed: the names share long prefixes (the namespaces), which an ordered look-up
    // compares again at each of its steps.
    unordered_map<u16string, XSTypeDefinition *> types;
    // Each list is short and searched from front to back. It is keyed by pointers that belong to
    // the parser, so it must be cleared together with types.
    unordered_map<const XSTypeDefinition *, vector<pair<string, bool>>> derived;
    u16string key; // the buffer of the look-up's key
};

// There is one cache for the whole process. Its contents are replaced by the next call with a
// different parser, so a caller that alternates between two parsers pays for a rebuild at each
// change.
TypeCache &typeCache(const shared_ptr<DOMParser> &parser) {
  static TypeCache cache;
  // The first call lands here too: the empty weak pointer locks to null.
  if (cache.parser.lock() != parser || cache.size != parser->getTypeMap().size()) {
    cache.types.clear();
    cache.derived.clear();
    for (auto &[fqn, def] : parser->getTypeMap()) {
      X x;
      const XMLCh *n = x % fqn.first, *l = x % fqn.second;
      // The key is namespace, closing brace, local name: "urn:a" and "T" give "urn:a}T".
      // typeDefinition must build its key in exactly the same way or no look-up hits.
      cache.types[u16string(reinterpret_cast<const char16_t *>(n)) + u'}' + reinterpret_cast<const char16_t *>(l)] = def;
    }
    cache.parser = parser;
    cache.size = parser->getTypeMap().size();
  }
  return cache;
}

// Returns null for a type the parser has not recorded. A null namespace counts as an empty one and
// gives a key like "}T"; name itself must not be null, which isOfPlexaryType checks beforehand.
XSTypeDefinition *typeDefinition(TypeCache &cache, const XMLCh *ns, const XMLCh *name) {
  // Clearing keeps the buffer's capacity, so once it has grown to the longest key it is refilled
  // without allocating.
  cache.key.clear();
  if (ns)
    cache.key += reinterpret_cast<const char16_t *>(ns);
  cache.key += u'}';
  cache.key += reinterpret_cast<const char16_t *>(name);
  auto it = cache.types.find(cache.key);
  return it == cache.types.end() ? nullptr : it->second;
}

// The names of the preprocessor's namespace in UTF-16, transcoded once.
const XMLCh *plexaryName(const string &name) {
  // Static like the map, because the stored pointers refer to strings that x transcoded and are
  // handed out again in later calls.
  static X x;
  static map<string, const XMLCh *> names;
  auto it = names.find(name);
  if (it == names.end())
    it = names.emplace(name, x % name).first;
  return it->second;
}

// Remembers negative answers as well as positive ones; most tests ask about a type that the node
// does not have, so both kinds save a walk up the hierarchy.
bool derivedFromPlexaryType(TypeCache &cache, XSTypeDefinition *type, const string &typeName) {
  vector<pair<string, bool>> &answers = cache.derived[type];
  for (const auto &[name, answer] : answers)
    if (name == typeName)
      return answer;
  const bool answer = type->derivedFrom(plexaryName(plexaryURI), plexaryName(typeName));
  answers.emplace_back(typeName, answer);
  return answer;
}

}

// The node must be an element or an attribute, since whatever is not an element is cast to an
// attribute. The answer is true for the named type itself and for types derived from it, so one
// node can match several names.
bool isOfPlexaryType(const DOMNode *node, const string &typeName) {
  const DOMTypeInfo *typeInfo = node->getNodeType() == DOMNode::ELEMENT_NODE
                                    ? static_cast<const DOMElement *>(node)->getSchemaTypeInfo()
                                    : static_cast<const DOMAttr *>(node)->getSchemaTypeInfo();
  // A node without a type or type name, for instance in a document read without validation,
  // matches nothing.
  if (!typeInfo || !typeInfo->getTypeName() || !*typeInfo->getTypeName())
    return false;
  shared_ptr<DOMParser> parser;
  try {
    parser = wrapDocument(node->getOwnerDocument())->getParser();
  } catch (const runtime_error &) {
    // A document whose parser cannot be obtained counts as untyped instead of ending the
    // evaluation.
    return false;
  }
  TypeCache &cache = typeCache(parser);
  XSTypeDefinition *type = typeDefinition(cache, typeInfo->getTypeNamespace(), typeInfo->getTypeName());
  return type && derivedFromPlexaryType(cache, type, typeName);
}

// ---------------------------------------------------------------------------------
// Elements.

Value Eval::eval(const DOMElement *e) {
  // A hit returns before a parameter level is opened, and it also skips the recording of files
  // further down.
  if (const Value *cached = getCachedValue(e))
    return *cached;

  // A symbolic function: its argument names are attributes of the argument-name type.
  const DOMNamedNodeMap *attrs = e->getAttributes();
  // The attributes are passed over twice: this pass only finds out whether there are arguments,
  // because the parameter level must exist before the second pass adds their names.
  bool function = false;
  for (XMLSize_t i = 0; i < attrs->getLength(); ++i) {
    auto *a = static_cast<const DOMAttr *>(attrs->item(i));
    if (!startsWithXml(a) && isOfPlexaryType(a, "symbolicFunctionArgNameType"))
      function = true;
  }
  // Lives until the method returns, so the argument names are still defined while the text or the
  // entries below are evaluated.
  NewParamLevel level(shared_from_this(), function);

  vector<Value> indeps;
  if (function) {
    X x;
    for (XMLSize_t i = 0; i < attrs->getLength(); ++i) {
      auto *a = static_cast<const DOMAttr *>(attrs->item(i));
      if (startsWithXml(a) || !isOfPlexaryType(a, "symbolicFunctionArgNameType"))
        continue;
      string name = x % a->getName();
      if (name.compare(0, 3, "arg") != 0)
        throw DOMEvalException("Internal error: a symbolicFunctionArgNameType must start with 'arg'", e);
      // The rest of the name after "arg" is the position: "arg2" gives 2. The companion attribute
      // "arg2Dim" sets the dimension, and "arg2Nr" replaces the position taken from the name.
      int nr = boost::lexical_cast<int>(name.substr(3));
      int dim = 0;
      if (wrapElement(e)->hasAttribute(name + "Dim"))
        dim = cast<int>(eval(e->getAttributeNode(x % (name + "Dim"))));
      if (wrapElement(e)->hasAttribute(name + "Nr"))
        nr = cast<int>(eval(e->getAttributeNode(x % (name + "Nr"))));
      if (nr < 1)
        throw DOMEvalException("The number of the argument " + name + " must be at least 1.", e);
      // Attributes may come in any order of their numbers. If number 3 is met first, the list
      // grows to three slots and the first two stay empty until their own attributes fill them;
      // the loop after this one refuses a slot left empty.
      if (static_cast<int>(indeps.size()) < nr)
        indeps.resize(nr);
      // Positions count from 1, slots from 0. The same object goes into the argument list and into
      // the parameters, so that the expression refers to the very variable the function is later
      // created with.
      indeps[nr - 1] = createFunctionIndep(dim);
      addParam(x % a->getValue(), indeps[nr - 1]);
    }
    for (auto &v : indeps)
      if (!v)
        throw DOMEvalException("All argXName attributes up to the largest argument number must be specified.", e);
  }

  // An empty result means that e has neither xmlVector nor xmlMatrix, and the other forms are
  // tried in turn.
  if (Value v = evalElementForm(e, function, indeps))
    return v;

  // The text form needs text and no child element. With function arguments it is taken whatever
  // the type of e, since the arguments alone show that an expression follows.
  if (!e->getFirstElementChild() && wrapElement(e)->getFirstTextChild() &&
      (function || isOfPlexaryType(e, "scalar") || isOfPlexaryType(e, "vector") || isOfPlexaryType(e, "matrix") ||
       isOfPlexaryType(e, "fullEval") || isOfPlexaryType(e, "integerVector") || isOfPlexaryType(e, "indexVector") ||
       isOfPlexaryType(e, "indexMatrix")))
    return evalTextValue(e, function, indeps);

  // No type is demanded here and no unit is applied: the value is whatever the text evaluates to.
  if (wrapElement(e)->getTagName() == PLEXARY % "anyParameter")
    return stringToValue(textOf(e), e);

  for (string axis : {"X", "Y", "Z"})
    if (const DOMElement *about = wrapElement(e)->getFirstElementChildNamed(PLEXARY % ("about" + axis))) {
      // The angle element is evaluated like any other, so its own type check and unit apply before
      // the rotation function receives the value.
      Value angle = eval(about);
      return locatedAt(about, [&] { return callFunction("rotateAbout" + axis, {angle}); });
    }

  for (string kind : {"cardan", "euler"})
    if (const DOMElement *angles = wrapElement(e)->getFirstElementChildNamed(PLEXARY % kind)) {
      vector<Value> args;
      const DOMElement *a = angles->getFirstElementChild();
      // Stops after three angles or when the children run out, so a size other than 3 afterwards
      // means too few. The unit is taken from the enclosing element and applied to each angle
      // separately.
      for (int i = 0; i < 3 && a; ++i, a = a->getNextElementSibling())
        args.push_back(handleUnit(angles, eval(a)));
      if (args.size() != 3)
        throw DOMEvalException("Three angles are needed.", angles);
      return locatedAt(angles, [&] { return callFunction(kind, args); });
    }

  if (const DOMElement *fromFile = wrapElement(e)->getFirstElementChildNamed(PLEXARY % "fromFile")) {
    Value file = stringToValue(wrapElement(fromFile)->getAttribute("href"), fromFile, false);
    // Comes before the load, so the file is already recorded when loading it fails.
    recordFile(cast<string>(file), e);
    // Must be declared before the directory is changed, so that it holds the old one and puts it
    // back on return as well as on an exception.
    PreserveCurrentDir preserveDir;
    // The file is loaded from the folder of the file that e was written in, so a relative href is
    // meant relative to that source and not to where the program was started.
    bfs::path dir = wrapElement(e)->sourceOfElement().parent_path();
    if (!dir.empty())
      bfs::current_path(dir);
    return handleUnit(e, locatedAt(fromFile, [&] { return callFunction("load", {file}); }));
  }

  // The value of a script is not the result of its text but a listing of the parameters in force,
  // one per line as kind:name=code; a scalar m with the code 2 gives "scalar:m=2". Functions are
  // left out. The preprocessor stores the listing at the element as the processing instruction
  // ScriptParameter.
  if (!e->getFirstElementChild() && wrapElement(e)->getFirstTextChild() && isOfPlexaryType(e, "script")) {
    string listing;
    for (auto &[name, value] : currentParam) {
      if (valueIsOfType(value, FunctionType))
        continue;
      string kind = valueIsOfType(value, ScalarType)   ? "scalar"
                    : valueIsOfType(value, VectorType) ? "vector"
                    : valueIsOfType(value, MatrixType) ? "matrix"
                    : valueIsOfType(value, StringType) ? "string"
                                                       : "";
      listing += kind + ":" + name + "=" + cast_CodeString(value) + "\n";
    }
    return create_string(listing);
  }

  throw DOMEvalException("Dont know how to evaluate this element", e);
}

// The number of an entry of the element form: a scalar, or a vector or matrix of one entry (an
// expression in brackets typed into the one entry of a vector, as its text form takes it).
double Eval::entryNumber(const Value &v) const {
  if (valueIsOfType(v, ScalarType))
    return cast_double(v);
  // Counts all entries, so that the message at the end can tell how many numbers there were: a
  // vector of two gives 2, an empty one 0.
  std::size_t count = 0;
  double only = 0;
  if (valueIsOfType(v, VectorType)) {
    const vector<double> entries = cast_vector_double(v);
    count = entries.size();
    if (count == 1)
      only = entries[0];
  } else if (valueIsOfType(v, MatrixType)) {
    const vector<vector<double>> rows = cast_vector_vector_double(v);
    for (const vector<double> &r : rows)
      count += r.size();
    // In a matrix with rows of equal length a count of 1 means one row with one entry, so
    // rows[0][0] exists.
    if (count == 1)
      only = rows[0][0];
  } else
    throw runtime_error(std::string("An entry of a vector or matrix must be a number, not a ") +
                        (valueIsOfType(v, StringType) ? "string" : "function") + ".");
  if (count != 1)
    throw runtime_error("An entry of a vector or matrix must be a number; this expression gives " + to_string(count) +
                        " numbers.");
  return only;
}

// xmlVector and xmlMatrix: one child element per entry (or null when e has neither).
Value Eval::evalElementForm(const DOMElement *e, bool function, const vector<Value> &indeps) {
  // Fills one half of the pair: the value for a symbolic function, whose entries may contain the
  // arguments and have no number yet, otherwise the number. The unused half is only a filler that
  // keeps both lists equally long.
  auto entry = [&](const DOMElement *ele, bool index) -> pair<Value, double> {
    Value v = stringToValue(textOf(ele), ele);
    if (function)
      return {v, 0};
    // Changes v in place, so it has to come before the number is read from it.
    if (index)
      convertIndex(v, true);
    return {Value(), locatedAt(ele, [&] { return entryNumber(v); })};
  };

  if (const DOMElement *vec = wrapElement(e)->getFirstElementChildNamed(PLEXARY % "xmlVector")) {
    // The index type is that of e, the element that holds the vector, not of xmlVector or its
    // entries.
    bool index = isOfPlexaryType(e, "indexVector");
    vector<Value> values;
    vector<double> numbers;
    for (const DOMElement *ele = vec->getFirstElementChild(); ele; ele = ele->getNextElementSibling()) {
      auto [v, x] = entry(ele, index);
      values.push_back(v);
      numbers.push_back(x);
    }
    if (function)
      return createFunction(indeps, createFunctionDep(values));
    return handleUnit(e, create_vector_double(numbers));
  }

  if (const DOMElement *mat = wrapElement(e)->getFirstElementChildNamed(PLEXARY % "xmlMatrix")) {
    bool index = isOfPlexaryType(e, "indexMatrix");
    vector<vector<Value>> values;
    vector<vector<double>> numbers;
    for (const DOMElement *row = mat->getFirstElementChild(); row; row = row->getNextElementSibling()) {
      values.emplace_back();
      numbers.emplace_back();
      for (const DOMElement *ele = row->getFirstElementChild(); ele; ele = ele->getNextElementSibling()) {
        auto [v, x] = entry(ele, index);
        values.back().push_back(v);
        numbers.back().push_back(x);
      }
      // The first row sets the width. The check also works for functions, because a filler number
      // is stored for each symbolic entry, so numbers has the same shape as values.
      if (numbers.back().size() != numbers.front().size())
        throw DOMEvalException("All rows of a matrix must have the same number of elements.", row);
    }
    if (function)
      return createFunction(indeps, createFunctionDep(values));
    return handleUnit(e, create_vector_vector_double(numbers));
  }
  return {};
}

// What a value of the wrong type was, for the type messages: the parameter or element that
// holds it and the value, e.g. `the parameter "m" is the string "0.02"`.
string Eval::wrongValueText(const DOMElement *e, const Value &v) const {
  auto w = wrapElement(e);
  const string local = X() % e->getLocalName();
  // "Parameter" has 9 characters and something must precede it: "scalarParameter" with a name
  // attribute is reported by that name, other elements by their tag.
  const bool parameter = local.size() > 9 && local.compare(local.size() - 9, 9, "Parameter") == 0 && w->hasAttribute("name");
  const string holder = parameter ? "the parameter \"" + w->getAttribute("name") + "\"" : local;
  const string kind = valueIsOfType(v, ScalarType)   ? "scalar"
                      : valueIsOfType(v, VectorType) ? "vector"
                      : valueIsOfType(v, MatrixType) ? "matrix"
                      : valueIsOfType(v, StringType) ? "string"
                                                     : "function";
  // Stays empty for a function and when the value cannot be written as code; the message then ends
  // in "is a function" instead of showing the value.
  string text;
  if (!valueIsOfType(v, FunctionType)) {
    // Not every evaluator writes every value as code: then the kind alone.
    try {
      text = cast_CodeString(v);
    } catch (const std::exception &) {
    }
  }
  return holder + " is " + (text.empty() ? "a " + kind : "the " + kind + " " + text);
}

// The order matters: the type checks look at the value as written, then indices are converted,
// then the unit is applied, and only the finished value is wrapped into a function of the
// arguments.
Value Eval::evalTextValue(const DOMElement *e, bool function, const vector<Value> &indeps) {
  Value v = stringToValue(textOf(e), e);
  // Does nothing when e is not of the named type. Through derivation several of the calls below
  // can apply to one element, and then each of them must hold.
  auto require = [&](const char *type, ValueType kind, const char *message) {
    if (isOfPlexaryType(e, type) && !valueIsOfType(v, kind))
      throw DOMEvalException(message + (": " + wrongValueText(e, v)), e);
  };
  require("scalar", ScalarType, "Value is not of type scalar");
  require("vector", VectorType, "Value is not of type vector");
  require("matrix", MatrixType, "Value is not of type matrix");
  require("stringFullEval", StringType, "Value is not of type scalar string");
  require("integerVector", VectorType, "Value is not of type vector");
  require("indexVector", VectorType, "Value is not of type vector");
  require("indexMatrix", MatrixType, "Value is not of type matrix");
  require("integerFullEval", ScalarType, "Value is not of type scalar integer");
  if (isOfPlexaryType(e, "integerFullEval")) {
    // Its reader would see only the text of the number (a number of teeth of 20.5).
    int ignored;
    // The cast needs a scalar, which the last require call has ensured. 20 passes and 20.5 is
    // refused; the converted number itself is not needed.
    if (!tryDouble2Int(cast_double(v), ignored))
      throw DOMEvalException("Value is not of type integer: " + wrongValueText(e, v), e);
  }
  if (isOfPlexaryType(e, "indexVector") || isOfPlexaryType(e, "indexMatrix"))
    locatedAt(e, [&] { convertIndex(v, true); });
  // A test of its own beside the type checks, since being a file name comes in addition to the
  // kind of value.
  if (isOfPlexaryType(e, "filenameFullEval"))
    recordFile(locatedAt(e, [&] { return cast_string(v); }), e);
  v = handleUnit(e, v);
  return function ? createFunction(indeps, v) : v;
}

// ---------------------------------------------------------------------------------
// Attributes.

Value Eval::eval(const DOMAttr *a) {
  // Expressions in an attribute are evaluated in the context of its element, and files are
  // recorded for that element; type errors are located at the attribute itself.
  const DOMElement *owner = a->getOwnerElement();
  string text = X() % a->getValue();

  // The whole text is one expression here, while a partialEval attribute is text with evaluated
  // parts. The first matching subtype below decides the check, and an attribute that matches none
  // is refused.
  if (isOfPlexaryType(a, "fullEval")) {
    Value v = fullStringToValue(text, owner);
    if (isOfPlexaryType(a, "floatFullEval")) {
      if (!valueIsOfType(v, ScalarType))
        throw DOMEvalException("Value is not of type scalar float", a);
    } else if (isOfPlexaryType(a, "stringFullEval")) {
      if (!valueIsOfType(v, StringType))
        throw DOMEvalException("Value is not of type scalar string", a);
    } else if (isOfPlexaryType(a, "integerFullEval"))
      locatedAt(a, [&] { return cast<int>(v); });
    else if (isOfPlexaryType(a, "booleanFullEval")) {
      // The conversion to int accepts more than truth values, so 2 has to be refused separately.
      // The value returned is the original v, not b.
      int b = locatedAt(a, [&] { return cast<int>(v); });
      if (b != 0 && b != 1)
        throw DOMEvalException("Value is not of type scalar boolean", a);
    } else if (isOfPlexaryType(a, "indexFullEval")) {
      // The result is dropped: this only makes sure that v is a whole number before convertIndex
      // changes it in place.
      locatedAt(a, [&] { return cast<int>(v); });
      locatedAt(a, [&] { convertIndex(v, true); });
    } else
      throw DOMEvalException("Unknown XML attribute type for evaluation", a);
    if (isOfPlexaryType(a, "filenameFullEval"))
      recordFile(locatedAt(a, [&] { return cast_string(v); }), owner);
    return v;
  }

  if (isOfPlexaryType(a, "partialEval")) {
    string s = locatedAt(a, [&] { return partialStringToString(text, owner); });
    Value v;
    if (isOfPlexaryType(a, "varnamePartialEval")) {
      // Must precede the look at s[0], which needs at least one character.
      if (s.empty())
        throw DOMEvalException("A variable name must consist of at least 1 character", a);
      auto letter = [](char c) { return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
      if (!letter(s[0]))
        throw DOMEvalException("A variable name start with _, a-z or A-Z", a);
      // Digits are allowed after the first character only: "wheel3" passes, "3wheel" has already
      // been refused above.
      for (char c : s)
        if (!letter(c) && !(c >= '0' && c <= '9'))
          throw DOMEvalException("Only the characters _, a-z, A-Z and 0-9 are allowed for variable names", a);
      v = create_string(s);
    } else if (isOfPlexaryType(a, "floatPartialEval")) {
      double d;
      // The entire string must be a number: "1.5" converts, while "1.5m" and an empty string do
      // not.
      if (!boost::conversion::try_lexical_convert(s, d))
        throw DOMEvalException("Value is not of type scalar float", a);
      v = create_double(d);
    } else if (isOfPlexaryType(a, "stringPartialEval"))
      v = create_string(s);
    else if (isOfPlexaryType(a, "integerPartialEval") || isOfPlexaryType(a, "indexPartialEval")) {
      int n;
      if (!boost::conversion::try_lexical_convert(s, n))
        throw DOMEvalException("Value is not of type scalar integer", a);
      // Whole numbers are kept as scalars. The preprocessor writes a scalar with a whole value
      // without a fraction, so 7 appears in the attribute as "7" again.
      v = create_double(n);
      if (isOfPlexaryType(a, "indexPartialEval"))
        locatedAt(a, [&] { convertIndex(v, true); });
    } else if (isOfPlexaryType(a, "booleanPartialEval")) {
      bool b;
      try {
        // Takes digits, not words: "1" and "0" convert, "true" throws. The result is again stored
        // as the number 1 or 0.
        b = boost::lexical_cast<bool>(s);
      } catch (const exception &) {
        throw DOMEvalException("Value is not of type scalar boolean", a);
      }
      v = create_double(b ? 1 : 0);
    } else
      throw DOMEvalException("Unknown XML attribute type for evaluation", a);
    if (isOfPlexaryType(a, "filenamePartialEval"))
      recordFile(s, owner);
    return v;
  }

  // The walk over ordinary elements asks only for fullEval and partialEval attributes, so this is
  // met by direct calls such as those for the dimension and number of a function argument.
  throw DOMEvalException("Unknown XML attribute type", a);
}

// ---------------------------------------------------------------------------------
// Parameter sets.

void Eval::addParamSet(const DOMElement *e) {
  // Works in document order and adds each parameter as soon as it is evaluated, so a parameter can
  // use those before it but not those after it.
  for (const DOMElement *p = e->getFirstElementChild(); p; p = p->getNextElementSibling()) {
    if (wrapElement(p)->getTagName() == PLEXARY % "evaluator") {
      // The language the parameters are written in: no parameter, but it must be this one's.
      checkEvaluatorElement(*this, p);
      continue;
    }
    if (wrapElement(p)->getTagName() == PLEXARY % "import") {
      // An import has no name of its own: its text goes to addImport, and the element is not
      // evaluated as a parameter.
      addImport(textOf(p), p);
      continue;
    }
    Value v = eval(p);
    addParam(wrapElement(p)->getAttribute("name"), v);
  }
}

}

namespace Plexary {

// Returns quietly when the names are equal and throws otherwise. The comparison is exact, so a
// difference in case or a surrounding blank counts as another evaluator.
void checkEvaluatorElement(const Eval &eval, const DOMElement *ev) {
  const string named = textOf(ev);
  if (named != eval.getName())
    throw DOMEvalException("This part is written for the evaluator '" + named + "', but the model is evaluated by '" +
                             eval.getName() + "': the evaluator of a model cannot change inside it.",
                           ev);
}

}
