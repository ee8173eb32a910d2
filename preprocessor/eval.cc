// The evaluator core: registry and plug-in loading, typed conversions, the value cache on
// elements, parameter scopes, partial evaluation of texts and units.

#include "preprocessor/eval.h"

#include <cmath>
#include <iomanip>
#include <limits>
#include <set>
#include <sstream>
#include <stdexcept>
#include <utility>

#include <boost/filesystem.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMUserDataHandler.hpp>
#include <xercesc/util/XMLString.hpp>

#include "matrix/to_string.h"
#include "preprocessor/shared_library.h"
#include "xmlhelper/dom.h"
#include "xmlhelper/this_line_location.h"
#include "xmlhelper/thread_working_folder.h"

using namespace std;
using namespace xercesc;
namespace bfs = boost::filesystem;

namespace {
// Internal linkage keeps the two objects out of the symbol table; the exported references below
// lead to them, so a copy of a reference in another library still reaches this one vector and this
// one path.
std::vector<boost::filesystem::path> staticDependenciesStorage;
boost::filesystem::path originalFilenameStorage;
}
std::vector<boost::filesystem::path> &plexaryStaticDependencies = staticDependenciesStorage;
boost::filesystem::path &originalFilename = originalFilenameStorage;

namespace Plexary {

namespace {

ThisLineLocation evalLoc;

// Resolves links first, then strips the file name and its directory: /opt/p/lib/libx.so gives
// /opt/p. If the path cannot be resolved, the same two steps are applied to it as reported; an
// empty location gives an empty prefix.
bfs::path computeInstallPath() {
  bfs::path lib(evalLoc());
  if (lib.empty())
    return {};
  try {
    return bfs::canonical(lib).parent_path().parent_path();
  } catch (const bfs::filesystem_error &) {
    return lib.parent_path().parent_path();
  }
}

X keyTranscoder;
// Shared by setValue, getCachedValue and the handler below. Its initialiser uses keyTranscoder,
// which must therefore stay defined above it.
const XMLCh *const evalValueKey = keyTranscoder % (string(projectBaseURI) + "/dom/Plexary/evalValue");

// Keeps the cached value of an element with its clones and frees it with the element.
class ValueUserDataHandler : public DOMUserDataHandler {
  public:
    // The DOM calls this for each node that carries the cached value. A rename, a foreign key or a
    // copy between nodes that are not elements ends in the exception with the operation and node
    // types.
    void handle(DOMOperationType operation, const XMLCh *const key, void *data, const DOMNode *src,
                DOMNode *dst) override {
      if (XMLString::equals(key, evalValueKey)) {
        if (operation == NODE_DELETED) {
          // The cast must name the type that setValue and the clone branch allocate, a heap Value;
          // deleting it drops one reference to the value behind it.
          delete static_cast<Value *>(data);
          return;
        }
        if ((operation == NODE_CLONED || operation == NODE_IMPORTED) && src && dst &&
            src->getNodeType() == DOMNode::ELEMENT_NODE && dst->getNodeType() == DOMNode::ELEMENT_NODE) {
          // The clone gets a heap handle of its own, because each element deletes its handle
          // separately; the value behind both is shared, not duplicated. Passing the handler along
          // lets clones of the clone work too.
          dst->setUserData(evalValueKey, new Value(*static_cast<Value *>(data)), this);
          return;
        }
      }
      string msg = "Internal error: Unknown user data handling: op=" + to_string(operation) + ", key=" + X() % key +
                   ", src=" + (src ? "1" : "0") + ", dst=" + (dst ? "1" : "0");
      if (src)
        msg += ", srcType=" + to_string(src->getNodeType());
      if (dst)
        msg += ", dstType=" + to_string(dst->getNodeType());
      throw runtime_error(msg);
    }
};
ValueUserDataHandler valueUserDataHandler;

// Process-wide. It becomes true once a complete table has been moved into `units`, and from then
// on constructors skip the measurement file.
bool unitsBuilt = false;

// Explicit ranges make the test independent of the locale. A name such as "../x" fails on its
// first character, so a name cannot lead out of the plug-in directory.
bool validEvaluatorName(const string &name) {
  if (name.empty())
    return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  return true;
}

}

namespace {
// Initialised at load time and after evalLoc, since objects of one translation unit are
// constructed in the order of their definition. Moved above evalLoc, it would call an object not
// yet constructed.
const bfs::path installPathStorage = computeInstallPath();
map<string, string> unitsStorage;
}
const bfs::path &Eval::installPath = installPathStorage;
map<string, string> &Eval::units = unitsStorage;

EvaluationInterrupted::~EvaluationInterrupted() noexcept = default;

// A node created without namespace support has a null local name, hence the fallback to the node
// name. A null node leaves the quotes empty.
string outOfMemoryText(const DOMNode *n) {
  string name;
  if (n)
    name = X() % (n->getLocalName() ? n->getLocalName() : n->getNodeName());
  return "the value of '" + name + "' is too large to evaluate: out of memory";
}

// Examples: 3.0 gives n = 3 and true; 2.5 gives n = 3 and false; 4294967301 (2^32 + 5) gives n = 5
// and false. For NaN and infinity n is not written, so callers must not read it then.
bool tryDouble2Int(double x, int &n) {
  if (!isfinite(x))
    return false;
  // Rounded as a 64-bit integer, kept in 32 bits; beyond the 64-bit range it is no int.
  if (fabs(x) >= 9.2e18) {
    // The limit lies just below 2^63, about 9.223e18, so that llround further down stays within
    // its range. Larger values are clamped to the int limit of their sign.
    n = x < 0 ? numeric_limits<int>::min() : numeric_limits<int>::max();
    return false;
  }
  long long r = llround(x);
  n = static_cast<int>(r);
  // Widening n again reveals whether the narrowing lost bits.
  if (static_cast<long long>(n) != r)
    return false;
  // Only a value that is that integer: a small number such as 1e-20 (a tolerance, a mass in
  // other units) must keep its value when it is written out or handed to another language.
  const double d = fabs(x - n);
  // The tolerance scales with n, so for n = 0 it is zero and 1e-20 is refused.
  return d == 0 || d <= fabs(static_cast<double>(n)) * 1e-17;
}

namespace {
// A cast to int accepts what lies within 1e-17 of an integer: a computed count or index may
// carry a rounding residue.
bool nearInteger(double x, int &n) {
  // Also fills n with the rounded value for the looser test below. Example: 1e-18 fails here with
  // n = 0, then passes the absolute bound of 1e-17 and becomes 0.
  if (tryDouble2Int(x, n))
    return true;
  // Sorts out the cases in which n is unset, clamped or truncated. The order matters: the
  // finiteness and range tests keep n from being read unset and llround from overflowing.
  if (!isfinite(x) || fabs(x) >= 9.2e18 || static_cast<long long>(n) != llround(x))
    return false;
  const double d = fabs(x - n);
  return d <= n * 1e-17 || d <= 1e-17;
}
}

PreserveCurrentDir::PreserveCurrentDir() {
  // Comes before the directory is read, so that the saved path and later changes within the scope
  // concern this thread's own folder.
  ownWorkingFolderForThisThread();
  dir = bfs::current_path();
}

PreserveCurrentDir::~PreserveCurrentDir() {
  boost::system::error_code ec;
  // The error_code form does not throw on a filesystem error, which a destructor could not let
  // out; a directory that has since vanished is passed over silently.
  bfs::current_path(dir, ec);
}

// If pushContext throws, the object is not constructed and its destructor does not run, so no
// level is popped that was not pushed. The evaluator must not be null when newLevel is set.
NewParamLevel::NewParamLevel(shared_ptr<Eval> eval_, bool newLevel_) : eval(std::move(eval_)), newLevel(newLevel_) {
  if (newLevel)
    eval->pushContext();
}

NewParamLevel::~NewParamLevel() {
  if (newLevel) {
    // An exception leaving a destructor would terminate the program.
    try {
      eval->popContext();
    } catch (...) {
    }
  }
}

// ---------------------------------------------------------------------------------
// Registry.

map<string, Eval::Factory> &Eval::getEvaluators() {
  // Created on first call, because plug-ins and other libraries register from static initialisers,
  // whose order across translation units is not fixed.
  static map<string, Factory> evaluators;
  return evaluators;
}

namespace {

// Per thread: model instances built side by side in other threads name their own.
bfs::path &pluginDirectoryGiven() {
  thread_local bfs::path dir;
  return dir;
}

bfs::path pluginDirectory() {
  const bfs::path &given = pluginDirectoryGiven();
  return given.empty() ? Eval::installPath / "lib" : given;
}

// The names of the registered evaluators and of the plug-in files in the plug-in directory,
// sorted, each once.
vector<string> availableEvaluators() {
  set<string> names;
  for (auto &entry : Eval::getEvaluators())
    names.insert(entry.first);
  boost::system::error_code ec;
  // A missing or unreadable directory ends the loop through ec, leaving the registered names. A
  // thrown filesystem error would hide the message that createEvaluator is composing.
  for (bfs::directory_iterator it(pluginDirectory(), ec), end; !ec && it != end; it.increment(ec)) {
    string file = it->path().filename().string();
    // The longer prefix goes first: a global plug-in's file also starts with the shorter one,
    // which would yield "global-<name>", a name refused for its hyphen.
    for (const string prefix : {"libplexary-eval-global-", "libplexary-eval-"})
      if (file.compare(0, prefix.size(), prefix) == 0 && file.size() > prefix.size() + 3 &&
          file.compare(file.size() - 3, 3, ".so") == 0) {
        // Example: libplexary-eval-python.so has 25 characters, 16 of prefix and 3 of suffix,
        // leaving the 6 of "python". The size test above guarantees at least one character and
        // keeps the subtraction from wrapping.
        const string name = file.substr(prefix.size(), file.size() - prefix.size() - 3);
        if (validEvaluatorName(name))
          names.insert(name);
        break;
      }
  }
  return vector<string>(names.begin(), names.end());
}

}

// After the swap `before` holds the previous directory; handing the returned path back in restores
// it. The registry is shared by the process, so evaluators already registered are unaffected by
// the change.
bfs::path Eval::setPluginDirectory(const bfs::path &dir) {
  bfs::path before = dir;
  pluginDirectoryGiven().swap(before);
  return before;
}

// Registered names are served without touching the disk. Otherwise the plug-in file is loaded, the
// global variant taking precedence when both exist, and the registry is asked again.
shared_ptr<Eval> Eval::createEvaluator(const string &name, Dependencies *dependencies) {
  auto &evaluators = getEvaluators();
  auto it = evaluators.find(name);
  if (it != evaluators.end())
    return it->second(dependencies);

  // The name becomes part of a file name: no path separators, dots or other characters.
  if (!validEvaluatorName(name))
    throw runtime_error("Invalid evaluator name '" + name +
                        "': only the characters a-z, A-Z, 0-9 and _ are allowed.");

  msgStatic(Debug) << "Loading evaluator '" << name << "'." << endl;
  const bfs::path libDir = pluginDirectory();
  bfs::path file = libDir / ("libplexary-eval-global-" + name + ".so");
  bool global = true;
  boost::system::error_code ec;
  if (!bfs::exists(file, ec)) {
    file = libDir / ("libplexary-eval-" + name + ".so");
    global = false;
  }
  if (!bfs::exists(file, ec)) {
    // A misspelt or missing evaluator: say which ones there are.
    string found;
    for (const string &n : availableEvaluators())
      found += (found.empty() ? "" : ", ") + n;
    throw runtime_error("Unable to load the evaluator named '" + name + "'.\nThere is no plug-in " + file.filename().string() +
                        " (nor libplexary-eval-global-" + name + ".so) in " + libDir.string() +
                        "; the evaluators found are: " + (found.empty() ? "none" : found) + ".");
  }
  try {
    SharedLibrary::load(bfs::canonical(file).string(), global);
  } catch (const exception &ex) {
    throw runtime_error("Unable to load the evaluator named '" + name + "'.\nSystem error message: " + ex.what());
  }
  // Loading runs the plug-in's static initialisers, which add its factory to the map. A library
  // that loads but registers under a different name ends in the error below.
  it = evaluators.find(name);
  if (it == evaluators.end())
    throw runtime_error("No evaluator named '" + name + "' registered.");
  return it->second(dependencies);
}

// ---------------------------------------------------------------------------------
// Construction and the unit table.

Eval::Eval(Dependencies *dependencies_) : dependencies(dependencies_) {
  if (unitsBuilt)
    return;
  msg(Debug) << "Build unit list for measurements." << endl;
  buildUnits(installPath / "share" / "plexary" / "xml" / "measurement.xml", dependencies);
}

void Eval::buildUnits(const bfs::path &file, Dependencies *deps) {
  // Filled aside and swapped in: a failure leaves the table as it was, so that the next
  // evaluator tries again instead of finding half a table.
  map<string, string> table;
  auto doc = DOMParser::create()->parse(file, deps, false);
  // Two levels below the root: measures, then their units. All measures share one table, so a unit
  // name must be unique across the whole file.
  for (DOMElement *measure = doc->getDocumentElement()->getFirstElementChild(); measure;
       measure = measure->getNextElementSibling())
    for (DOMElement *unit = measure->getFirstElementChild(); unit; unit = unit->getNextElementSibling()) {
      string name = wrapElement(unit)->getAttribute("name");
      if (!table.emplace(name, Detail::textOf(wrapElement(unit)->getFirstTextChild())).second)
        throw DOMEvalException("Internal error: Unit name " + name + " is defined more than once.", unit);
    }
  units = std::move(table);
  // An explicit call with another file sets this as well, so a constructor running later does not
  // replace that table with the installed one.
  unitsBuilt = true;
}

Eval::~Eval() = default;

// Interpreters without a global lock and without a thread of their own need nothing.
shared_ptr<void> Eval::lendInterpreter() { return nullptr; }

// With no lock to hand over, the work runs directly on the calling thread and its exceptions pass
// through unchanged.
void Eval::runLent(const function<void()> &work) { work(); }

void Eval::interruptLent() {}

// Reached from cast_CodeString for values that match none of the listed types; a language with
// further types overrides it.
string Eval::getStringRepresentation(const Value &) const {
  throw runtime_error("Cannot cast this value to a evaluator specific string representation.");
}

// ---------------------------------------------------------------------------------
// Conversions.

int Eval::cast_int(const Value &value) const {
  // May stay unset for NaN or infinity, but then nearInteger returns false and the exception comes
  // before n is read.
  int n;
  if (!nearInteger(cast_double(value), n))
    throw runtime_error("Cannot cast this value to int.");
  return n;
}

// The first matching type decides, so the order counts where a language lets one value match
// several types. Entries of a row are joined by "," and rows by "; ": a matrix with rows a b and c
// d becomes [a,b; c,d], a column vector [a; b], an empty vector [].
CodeString Eval::cast_CodeString(const Value &value) const {
  if (valueIsOfType(value, ScalarType))
    return talvix::toString(cast_double(value));
  if (valueIsOfType(value, VectorType)) {
    string s = "[";
    auto v = cast_vector_double(value);
    for (size_t i = 0; i < v.size(); ++i)
      s += (i ? "; " : "") + talvix::toString(v[i]);
    return s + "]";
  }
  if (valueIsOfType(value, MatrixType)) {
    string s = "[";
    auto m = cast_vector_vector_double(value);
    for (size_t r = 0; r < m.size(); ++r) {
      s += r ? "; " : "";
      for (size_t c = 0; c < m[r].size(); ++c)
        s += (c ? "," : "") + talvix::toString(m[r][c]);
    }
    return s + "]";
  }
  if (valueIsOfType(value, StringType))
    return "'" + cast_string(value) + "'";
  if (valueIsOfType(value, FunctionType))
    return serializeFunction(value);
  return getStringRepresentation(value);
}

void Eval::setValue(DOMElement *e, const Value &v) {
  e->setUserData(evalValueKey, new Value(v), &valueUserDataHandler);
}

// The element keeps ownership: callers must not delete the handle, nor use the pointer after the
// element is gone. Copy the Value to keep it longer.
const Value *Eval::getCachedValue(const DOMElement *e) {
  return static_cast<const Value *>(e->getUserData(evalValueKey));
}

void Eval::printEvaluatorMsg(const ostringstream &str, MsgType msgType) {
  string text = str.str();
  if (text.empty())
    return;
  size_t end = text.find_last_not_of(" \n");
  // For text of nothing but blanks and line feeds, npos selects erasing from 0.
  text.erase(end == string::npos ? 0 : end + 1);
  msgStatic(msgType) << "Evaluator output: " << text << endl;
}

// ---------------------------------------------------------------------------------
// Parameters.

void Eval::addParam(const string &paramName, const Value &value) { currentParam[paramName] = value; }

// The current maps are copied, not emptied, so outer parameters stay visible in the new level
// while addParam changes the copy. The values themselves are shared handles. Both stacks must grow
// and shrink together, since popContext tests just one of them.
void Eval::pushContext() {
  paramStack.push_back(currentParam);
  importStack.push_back(currentImport);
}

void Eval::popContext() {
  // Nothing pushed: nothing to restore.
  if (paramStack.empty())
    return;
  currentParam = std::move(paramStack.back());
  paramStack.pop_back();
  currentImport = std::move(importStack.back());
  importStack.pop_back();
}

// Without an element the paths are entered as they are. The noted list is read here, not emptied.
void Eval::addStaticDependencies(const DOMElement *e) const {
  if (!dependencies)
    return;
  // Absolute: evaluators call this while the working directory is still the element's.
  for (auto &p : plexaryStaticDependencies)
    dependencies->push_back(e ? bfs::absolute(wrapElement(e)->convertPath(p)) : p);
}

void Eval::recordFile(const string &file, const DOMElement *e) const {
  if (dependencies)
    dependencies->push_back(wrapElement(e)->convertPath(file));
}

// ---------------------------------------------------------------------------------
// Partial evaluation: literal text with {expression} parts.

string Eval::partialStringToString(const string &str, const DOMElement *e) const {
  // Parse everything first, so that a text with a syntax error evaluates nothing.
  string lead;
  // Example: "a{n}b{m}" gives the lead "a" and the parts (n, "b") and (m, "").
  vector<pair<string, string>> parts; // expression, trailing plain text
  size_t i = 0;
  while (i < str.size() && str[i] != '{')
    lead += str[i++];
  while (i < str.size()) {
    // Here str[i] is an opening brace, because the plain-text loops stop at one or at the end of
    // the text.
    ++i; // '{'
    string expr;
    bool closed = false;
    while (i < str.size()) {
      // Inside an expression a backslash before a brace yields the brace itself: {f\{1\}}
      // evaluates f{1}. Other backslashes are kept for the language. Plain text has no such
      // escape, and a closing brace there is an ordinary character.
      if (str[i] == '\\' && i + 1 < str.size() && (str[i + 1] == '{' || str[i + 1] == '}')) {
        expr += str[i + 1];
        i += 2;
      } else if (str[i] == '}') {
        ++i;
        closed = true;
        break;
      } else
        expr += str[i++];
    }
    if (!closed)
      throw runtime_error("Cannot parse the partial evaluation string:\n" + str);
    string plain;
    while (i < str.size() && str[i] != '{')
      plain += str[i++];
    parts.emplace_back(std::move(expr), std::move(plain));
  }

  string result = lead;
  for (auto &[expr, plain] : parts) {
    // Stands outside the try block, so errors of the evaluation itself leave as the evaluator
    // threw them; the handlers below cover the conversion to text.
    Value v = fullStringToValue(expr, e);
    try {
      if (valueIsOfType(v, ScalarType)) {
        double x = cast_double(v);
        int n;
        // A scalar that is an int is written without decimals, 3.0 as "3", so it can serve as an
        // index or part of a name.
        result += tryDouble2Int(x, n) ? to_string(n) : talvix::toString(x);
      } else if (valueIsOfType(v, StringType))
        result += cast_string(v);
      else
        throw runtime_error("Partial evaluations can only be of type scalar or string.");
    } catch (const DOMEvalException &) {
      // Already carries its own location. The specific handlers must precede the general one,
      // which would otherwise catch them.
      throw;
    } catch (const bad_alloc &) {
      throw DOMEvalException(outOfMemoryText(e), e);
    } catch (const exception &ex) {
      throw DOMEvalException(ex.what(), e);
    }
    result += plain;
  }
  return result;
}

// Without fullEval the result is a string value even when the text is a single expression: "{3}"
// gives the string "3", not a number.
Value Eval::stringToValue(const string &str, const DOMElement *e, bool fullEval) const {
  if (fullEval)
    return fullStringToValue(str, e);
  return create_string(partialStringToString(str, e));
}

// ---------------------------------------------------------------------------------
// Units.

Value Eval::handleUnit(const DOMElement *e, const Value &ret) {
  // `unit` takes precedence: convertUnit is read when `unit` is absent or empty. With neither, the
  // value is returned unchanged.
  string unit = wrapElement(e)->getAttribute("unit");
  string convertUnit;
  if (!unit.empty()) {
    auto it = units.find(unit);
    // An unknown unit would convert by an empty expression: refuse it.
    if (it == units.end())
      throw DOMEvalException("Unknown unit '" + unit + "': it is not defined in the measurement list.",
                             e->getAttributeNode(X() % "unit"));
    convertUnit = it->second;
  } else {
    convertUnit = wrapElement(e)->getAttribute("convertUnit");
    if (convertUnit.empty())
      return ret;
  }
  // The identity conversion needs no evaluation, and convertUnitValue relies on not being given
  // it.
  if (convertUnit == "value")
    return ret;
  return convertUnitValue(convertUnit, e, ret);
}

Value Eval::convertUnitValue(const string &conversion, const DOMElement *e, const Value &ret) {
  // The new level hides a user parameter that is also called "value" and brings it back
  // afterwards, even when the evaluation throws. shared_from_this requires that the evaluator is
  // owned by a shared_ptr, as newEvaluator makes it.
  NewParamLevel level(shared_from_this(), true);
  addParam("value", ret);
  return stringToValue(conversion, e);
}

}
