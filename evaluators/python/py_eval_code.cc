// Running Python code for the evaluator: literals without Python, expressions, statements
// leaving their result in `ret`, imports; output capture and the cache of compiled code.

#include "evaluators/python/py_eval.h"

#include <cstdlib>
#include <set>
#include <stdexcept>

#include <boost/algorithm/string/trim.hpp>
#include <boost/filesystem.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include "xmlhelper/dom.h"

using namespace std;
using namespace PythonCpp;
namespace bfs = boost::filesystem;

namespace Plexary {

// Turns text into Python values: a literal is read directly, other text is compiled and run in a
// new dictionary, first as one expression, then as statements that leave their result in `ret`.
// fullStringToValue and addImport share that path: evaluationDictionary gathers the names,
// compiled supplies the code object and runCaptured executes it with both output streams diverted.
// Both take the interpreter lock at their start, and the private helpers rely on it being held.
// Imports persist between calls in the dictionary behind currentImport, which addImport extends in
// place.
long PyEval::compileCount = 0;

namespace {

// Captures what Python writes to sys.stdout (1) or sys.stderr (2) while it lives. finish()
// puts the original stream back and hands out the text; a failure there is an error of the
// evaluation, never an end of the process.
template<int N> class Block {
  public:
    Block() {
      PyObject *old = PySys_GetObject(streamName());
      // PySys_GetObject hands out a borrowed reference, so the stream needs a count of its own to
      // survive being replaced in sys.
      saved = PyO(old);
      saved.incRef();
      buffer = CALLPY(PyObject_CallNoArgs, pyInit->ioStringIO);
      if (PySys_SetObject(streamName(), buffer.get()) != 0) {
        PyErr_Clear();
        throw runtime_error("Internal error: setting sys.stdout/stderr to a external buffer failed.");
      }
    }
    ~Block() {
      if (!finished) {
        // Unwinding: put the stream back without disturbing a pending Python error.
        PyObject *t, *v, *tb;
        PyErr_Fetch(&t, &v, &tb);
        if (PySys_SetObject(streamName(), saved.get()) != 0)
          PyErr_Clear();
        PyErr_Restore(t, v, tb);
      }
    }
    Block(const Block &) = delete;
    Block &operator=(const Block &) = delete;
    string finish() {
      // Set before anything can throw, so the destructor does not try to restore the stream a
      // second time.
      finished = true;
      PyObject *t, *v, *tb;
      // A pending Python error is set aside so that getvalue runs with a clear error state, and is
      // put back afterwards. An error from reading the buffer itself is dropped and leaves the
      // text empty.
      PyErr_Fetch(&t, &v, &tb);
      if (PySys_SetObject(streamName(), saved.get()) != 0) {
        PyErr_Clear();
        PyErr_Restore(t, v, tb);
        throw runtime_error("Internal error: resetting sys.stdout/stderr failed.");
      }
      string text;
      PyObject *value = PyObject_CallMethod(buffer.get(), "getvalue", nullptr);
      if (value) {
        if (const char *s = PyUnicode_AsUTF8(value))
          text = s;
        Py_DECREF(value);
      }
      PyErr_Clear();
      PyErr_Restore(t, v, tb);
      return text;
    }

  private:
    static const char *streamName() { return N == 1 ? "stdout" : "stderr"; }
    PyO saved, buffer;
    bool finished = false;
};

// The element's file directory becomes the working directory while the code runs.
void enterElementDirectory(const xercesc::DOMElement *e) {
  if (!e)
    return;
  bfs::path dir = wrapElement(e)->sourceOfElement().parent_path();
  // A bare file name such as a.xml has an empty parent path, which cannot be changed to, so the
  // current directory stays.
  if (!dir.empty())
    bfs::current_path(dir);
}

// These globals are the channel to the running code, which reads originalFilename and appends to
// plexaryStaticDependencies through the exported C functions. A failed evaluation leaves its notes
// behind, so clearing them here keeps them from being credited to the next element.
void setDependencyGlobals(const xercesc::DOMElement *e) {
  plexaryStaticDependencies.clear();
  originalFilename = e ? wrapElement(e)->sourceOfElement() : bfs::path();
}

[[noreturn]] void throwEvaluationError(const exception &ex, const string &out, const string &err,
                                       const xercesc::DOMElement *e) {
  ostringstream outStream(out);
  // A string stream constructed from text starts writing at its beginning; without the seek,
  // anything appended would overwrite the captured output.
  outStream.seekp(0, ios::end);
  Eval::printEvaluatorMsg(outStream, talvix::Atom::Info);
  DOMEvalException error(string(ex.what()) + (err.empty() ? "" : "Python stderr:\n" + err), e);
  // An interrupt (a signal, the editor's Stop) ends the preprocessing, whatever evaluated.
  const auto *python = dynamic_cast<const PythonCpp::PythonException *>(&ex);
  if (python && python->getTypeName() == "KeyboardInterrupt")
    throw EvaluationInterrupted(error);
  throw error;
}

void printOutput(const string &out, const string &err) {
  ostringstream o(out), r(err);
  o.seekp(0, ios::end);
  r.seekp(0, ios::end);
  Eval::printEvaluatorMsg(o, talvix::Atom::Info);
  Eval::printEvaluatorMsg(r, talvix::Atom::Warn);
}

// A literal number (as the C library reads it; blank means 0), or True/False.
bool literal(const string &t, PyO &result) {
  if (t == "True" || t == "False") {
    result = PyO(t == "True" ? Py_True : Py_False);
    result.incRef();
    return true;
  }
  double x = 0;
  if (!t.empty()) {
    char *end;
    x = strtod(t.c_str(), &end);
    // The number must span the whole text: "12" is accepted, while "12+1" stops at the plus sign
    // and is left to Python.
    if (*end != '\0')
      return false;
  }
  int n;
  result = tryDouble2Int(x, n) ? CALLPY(PyLong_FromLong, n) : CALLPY(PyFloat_FromDouble, x);
  return true;
}

}

PyEval::PyEval(Dependencies *dependencies_) : Eval(dependencies_) {
  if (!pyInit)
    throw runtime_error("Internal error: the Python evaluator is used before its plug-in was initialised.");
  InterpreterLock lock;
  currentImport = makeValue(CALLPY(PyDict_New));
}

PyEval::~PyEval() {
  InterpreterLock lock;
  // Cleared here because members are destroyed after this body, when the lock is already released,
  // and dropping code objects needs the lock.
  byteCodeCache.clear();
}

PyO PyEval::importDictionary() const { return pyObject(currentImport); }

PyO PyEval::evaluationDictionary() const {
  PyO dict = CALLPY(PyDict_New);
  PyO builtins = CALLPY(PyEval_GetBuiltins);
  builtins.incRef();
  CALLPY(PyDict_SetItemString, dict, "__builtins__", builtins);
  // Parameters are set after the imports, so a parameter hides an import of the same name.
  CALLPY(PyDict_Update, dict, importDictionary());
  for (auto &[name, value] : currentParam)
    CALLPY(PyDict_SetItemString, dict, name.c_str(), pyObject(value));
  return dict;
}

PyO PyEval::compiled(const string &text, int mode, bool tolerateFailure) const {
  // The text alone is the key, and the mode is checked on a hit. For "ret=a" the first call fails
  // as an expression, which is not cached, then caches it as statements; the second call finds
  // that entry, gets an empty object for the expression attempt without compiling, and reuses the
  // statements.
  auto it = byteCodeCache.find(text);
  if (it != byteCodeCache.end()) {
    if (it->second.first == mode)
      return it->second.second;
    if (tolerateFailure)
      return PyO();
    throw runtime_error("Internal error: a Python bytecode was cached with the wrong input tag.");
  }
  // Counts attempts, so a text that fails as an expression and then compiles as statements adds
  // two.
  ++compileCount;
  PyCompilerFlags flags = _PyCompilerFlags_INIT;
  PyObject *code;
  {
    DisableFPE fpe;
    // The last argument, 2, is Python's highest optimisation level: assert statements and
    // docstrings are left out of the code.
    code = Py_CompileStringExFlags(text.c_str(), "", mode, &flags, 2);
  }
  if (!code) {
    if (tolerateFailure) {
      PyErr_Clear();
      return PyO();
    }
    throw PythonException(__FILE__, __LINE__);
  }
  PyO c(code);
  byteCodeCache.emplace(text, make_pair(mode, c));
  return c;
}

PyO PyEval::runCaptured(const PyO &code, const PyO &dict, const xercesc::DOMElement *e) const {
  setDependencyGlobals(e);
  string out, err;
  PyO result;
  try {
    Block<1> outBlock;
    Block<2> errBlock;
    try {
      PythonInterrupts interrupts;
      result = CALLPY(PyEval_EvalCode, code, dict, dict);
    } catch (...) {
      // The texts must be collected before the blocks unwind, since the outer handler needs them
      // for its message.
      err = errBlock.finish();
      out = outBlock.finish();
      throw;
    }
    err = errBlock.finish();
    out = outBlock.finish();
  } catch (const exception &ex) {
    throwEvaluationError(ex, out, err, e);
  }
  printOutput(out, err);
  // Reached only on success; a failed run adds no dependencies.
  addStaticDependencies(e);
  return result;
}

void PyEval::runStatements(const string &text, const PyO &dict, const xercesc::DOMElement *e) const {
  string s = fixPythonIndentation(text, e);
  PyO code;
  try {
    code = compiled(s, Py_file_input, false);
  } catch (const exception &ex) {
    throwEvaluationError(ex, "", "", e);
  }
  runCaptured(code, dict, e);
}

Value PyEval::fullStringToValue(const string &str, const xercesc::DOMElement *e, bool skipRet) const {
  InterpreterLock lock;
  string t = boost::algorithm::trim_copy(str);
  PyO result;
  if (literal(t, result))
    return makeValue(result);

  PreserveCurrentDir preserveDir;
  enterElementDirectory(e);
  PyO dict = evaluationDictionary();

  // First as one expression, the common case; otherwise statements that leave the result
  // in ret.
  if (PyO code = compiled(t, Py_eval_input, true))
    result = runCaptured(code, dict, e);
  else {
    // Passes the untrimmed text: trimming strips the indentation of the first line only, which
    // would make the following lines look wrongly indented.
    runStatements(str, dict, e);
    if (skipRet)
      return {};
    PyObject *ret = PyDict_GetItemString(dict.get(), "ret");
    if (!ret)
      throw DOMEvalException(
        "Invalid expression or statement does not define the 'ret' variable in expression:\n" + str, e);
    // The dictionary lends this reference, so the result takes its own before the dictionary goes
    // away.
    result = PyO(ret);
    result.incRef();
  }
  if (skipRet)
    return {};

  // Lists of numbers become vectors, lists of rows of numbers matrices.
  if (PyList_Check(result.get())) {
    Py_ssize_t n = PyList_Size(result.get());
    if (n == 0) {
      PyO zero = CALLPY(PyLong_FromLong, 0);
      return makeValue(CALLPY(PyObject_CallFunctionObjArgs, pyInit->numpyZeros().get(), zero.get(), nullptr));
    }
    // Only the first element decides: [1, 2] and [[1, 2], [3, 4]] go to numpy, ['a', 'b'] stays a
    // list.
    PyObject *first = PyList_GetItem(result.get(), 0);
    bool numeric = isPyScalar(first) || isPyArray(first, 1) ||
                   (PyList_Check(first) && (PyList_Size(first) == 0 || isPyScalar(PyList_GetItem(first, 0))));
    if (numeric)
      return makeValue(CALLPY(PyObject_CallFunctionObjArgs, pyInit->numpyAsarray().get(), result.get(), nullptr));
  }
  return makeValue(result);
}

void PyEval::addImport(const string &code, const xercesc::DOMElement *e) {
  InterpreterLock lock;
  PyO dict = evaluationDictionary();
  // A snapshot of the names present beforehand, including the builtins entry. With a parameter x,
  // the code "import math; x = 2" passes on math but not x.
  PyO keys = CALLPY(PyDict_Keys, dict);

  set<string> oldPath;
  auto sysPathTexts = [] {
    set<string> texts;
    PyObject *path = PySys_GetObject("path");
    for (Py_ssize_t i = 0; path && i < PyList_Size(path); ++i)
      if (const char *s = PyUnicode_AsUTF8(PyList_GetItem(path, i)))
        texts.insert(s);
    PyErr_Clear();
    return texts;
  };
  if (dependencies)
    oldPath = sysPathTexts();

  {
    PreserveCurrentDir preserveDir;
    enterElementDirectory(e);
    runStatements(code, dict, e);
  }

  // Only names the code bound anew are taken over.
  for (Py_ssize_t i = 0; i < PyList_Size(keys.get()); ++i) {
    PyObject *key = PyList_GetItem(keys.get(), i);
    if (PyDict_DelItem(dict.get(), key) != 0) {
      // A KeyError means the code deleted the name itself, which is harmless here.
      if (PyErr_ExceptionMatches(PyExc_KeyError))
        PyErr_Clear();
      else
        throw PythonException(__FILE__, __LINE__);
    }
  }
  CALLPY(PyDict_Merge, importDictionary(), dict, 1);

  if (dependencies) {
    auto newPath = sysPathTexts();
    for (auto &p : newPath) {
      if (oldPath.count(p))
        continue;
      bfs::path dir = wrapElement(e)->convertPath(p);
      // Lists only the directory itself, without descending into subdirectories.
      for (auto &entry : bfs::directory_iterator(dir))
        if (entry.path().extension() == ".py")
          dependencies->push_back(entry.path());
    }
  }
}

string PyEval::fixPythonIndentation(const string &text, const xercesc::DOMElement *e) {
  vector<string> lines;
  size_t start = 0;
  while (true) {
    size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == string::npos ? string::npos : end - start));
    if (end == string::npos)
      break;
    start = end + 1;
  }
  // The first line that is neither blank nor a comment sets the indentation. With lines indented
  // by 4, 4 and 6 spaces, 4 are removed from each and the last keeps 2, so nested blocks survive.
  // Only spaces count; blank and comment lines stay unchanged.
  size_t indent = string::npos;
  for (size_t i = 0; i < lines.size(); ++i) {
    string &l = lines[i];
    size_t firstNonSpace = l.find_first_not_of(' ');
    if (firstNonSpace == string::npos || l[firstNonSpace] == '#')
      continue;
    if (indent == string::npos)
      indent = firstNonSpace;
    // A later code line with fewer leading spaces than the first is an error, as removing the
    // indentation would cut into its code.
    if (l.compare(0, indent, string(indent, ' ')) != 0)
      throw DOMEvalException("Unexpected indentation at line " + to_string(i) + ": " + text, e);
    l.erase(0, indent);
  }
  string result;
  for (size_t i = 0; i < lines.size(); ++i)
    result += (i ? "\n" : "") + lines[i];
  return result;
}

}
