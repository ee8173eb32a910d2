// The Octave evaluator's values, the evaluation of a text and the guarded interpreter call.

#include "evaluators/octave/octave_eval.h"

#include <octave/oct-map.h>
#include <octave/pager.h>
#include <octave/parse.h>
#include <octave/quit.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <list>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include <boost/filesystem.hpp>

#include "evaluators/evaluation_interrupts.h"

using namespace std;
namespace bfs = boost::filesystem;

namespace Plexary {

// Evaluates texts and calls functions in the process's one Octave interpreter, and converts
// between its values and the program's. A text that is no plain literal gets a prepared workspace:
// old variables go, parameters, search path and import variables come in, and one variable is read
// back as the result. Function calls go through fevalThrow. Both ways capture the standard
// streams, let signals interrupt Octave and turn its exceptions into the program's.
const octave_value &octValue(const Value &v) { return *static_cast<const octave_value *>(v.get()); }
Value makeValue(const octave_value &v) { return make_shared<octave_value>(v); }

namespace {

// What Octave's own SIGINT handler does, in a signal context: the evaluator's next poll
// throws octave::interrupt_exception.
void interruptOctave() {
  octave_interrupt_state = 1;
  octave_signal_caught = 1;
}

// For one evaluation. The interpreter's response to pending signals (octave_signal_hook)
// reads a table that only the installation of its own handlers makes, which this embedding
// does not do: while the evaluation runs, an interrupt goes straight to the exception.
class OctaveInterrupts {
  public:
    OctaveInterrupts() { octave_signal_hook = nullptr; }
    ~OctaveInterrupts() { octave_signal_hook = hook; }
    OctaveInterrupts(const OctaveInterrupts &) = delete;
    OctaveInterrupts &operator=(const OctaveInterrupts &) = delete;

  private:
    EvaluationInterrupts<&interruptOctave> signals;
    // Initialised before the constructor body clears the hook, so it holds the earlier value. A
    // nested guard saves null and puts null back; the outermost one restores the real hook.
    void (*hook)() = octave_signal_hook;
};

}

namespace {
// Whether a thread is inside runLent, and whether an interrupt was asked for it.
mutex lentMutex;
bool lentRunning = false, lentInterrupted = false;
}

void OctEval::runLent(const function<void()> &work) {
  {
    lock_guard<mutex> lock(lentMutex);
    lentRunning = true;
  }
  // Runs on return and on exception alike. An interrupt requested after the last poll of `work`
  // would leave Octave's two flags set and end the next, unrelated evaluation, so they are reset
  // here, under the same lock that interruptLent takes.
  struct Done {
      ~Done() {
        lock_guard<mutex> lock(lentMutex);
        if (lentInterrupted) {
          octave_interrupt_state = 0;
          octave_signal_caught = 0;
        }
        lentRunning = lentInterrupted = false;
      }
  } done;
  work();
}

void OctEval::interruptLent() {
  // Held until the flags are set, so that runLent cannot finish between the check and the
  // interrupt and leave the flags set behind it.
  lock_guard<mutex> lock(lentMutex);
  if (!lentRunning)
    return;
  lentInterrupted = true;
  interruptOctave();
}

void recoverFromException() {
  // Must exist before the recovery starts, because it records the dispositions when constructed
  // and puts them back when destroyed. The callers' OctaveInterrupts has already ended by then, so
  // its temporary handler is not what gets recorded.
  ProgramSignals programSignals;
  octInit.interpreter->recover_from_exception();
}

const octave_value &cachedFunction(const string &name) {
  // References into an unordered_map stay valid when it grows, so callers may keep the result. A
  // failed lookup is not stored and is tried again at the next call.
  static unordered_map<string, octave_value> functions;
  auto it = functions.find(name);
  if (it != functions.end())
    return it->second;
  octave_value f = octInit.interpreter->get_symbol_table().find_function(name);
  if (!f.is_defined())
    throw runtime_error("'" + name + "' undefined: no Octave function of this name.");
  return functions.emplace(name, f).first->second;
}

namespace {

// Replaces the buffers of the standard output and error streams while it lives; the error
// stream's is put back first.
class CapturedStdStreams {
  public:
    // The string streams are declared before the saved pointers and so are constructed first;
    // their buffers must exist when they are handed to cout and cerr.
    CapturedStdStreams() : oldOut(cout.rdbuf(out.rdbuf())), oldErr(cerr.rdbuf(err.rdbuf())) {}
    ~CapturedStdStreams() {
      // Octave holds output in a stream of its own. Flushing it while cout is still redirected
      // keeps the rest of the captured text off the real output.
      octave_stdout.flush();
      cerr.rdbuf(oldErr);
      cout.rdbuf(oldOut);
    }
    CapturedStdStreams(const CapturedStdStreams &) = delete;
    CapturedStdStreams &operator=(const CapturedStdStreams &) = delete;

    ostringstream out, err;

  private:
    streambuf *oldOut, *oldErr;
};

bool realNumeric(const octave_value &v) {
  return (v.isnumeric() || v.islogical()) && v.isreal() && !v.is_string() && v.ndims() == 2;
}

string trimmed(const string &text) {
  // Semicolons are cut at the end but not at the start: " x;\n" becomes "x", while "a; b;" becomes
  // "a; b".
  size_t begin = text.find_first_not_of(" \n");
  if (begin == string::npos)
    return {};
  size_t end = text.find_last_not_of(" ;\n");
  return text.substr(begin, end + 1 - begin);
}

// Writes what the streams captured as evaluator messages.
void flushCaptured(CapturedStdStreams &captured) {
  octave_stdout.flush();
  Eval::printEvaluatorMsg(captured.out, Eval::Info);
  Eval::printEvaluatorMsg(captured.err, Eval::Warn);
}

}

OctEval::OctEval(Dependencies *dependencies_) : Eval(dependencies_) {
  if (!octInit.interpreter)
    throw runtime_error("Internal error: the Octave evaluator is used before its plug-in was initialised.");
  auto record = make_shared<Import>();
  record->searchPath = octInit.initialPath;
  // Has to be set before addImportHelper, which reads and extends the record through import().
  currentImport = record;
  addImportHelper(installPath / "share" / "plexary" / "octave");
}

OctEval::~OctEval() = default;

OctEval::Import &OctEval::import() const { return *static_cast<Import *>(currentImport.get()); }

// ---------------------------------------------------------------------------------
// Types, casts and creations.

bool OctEval::valueIsOfType(const Value &value, ValueType type) const {
  const octave_value &v = octValue(value);
  bool scalar = v.is_scalar_type() && v.isreal() && !v.is_string();
  switch (type) {
    case ScalarType: return scalar;
    // The types overlap: a real scalar is also a vector and a matrix. A 3x1 or 0x0 value is a
    // vector, but a 1x3 row is accepted as a matrix only.
    case VectorType: return scalar || (realNumeric(v) && (v.columns() == 1 || (v.rows() == 0 && v.columns() == 0)));
    case MatrixType: return scalar || realNumeric(v);
    case StringType: return v.is_string();
    case FunctionType: return v.iscell();
  }
  return false;
}

double OctEval::cast_double(const Value &value) const {
  if (!valueIsOfType(value, ScalarType))
    throw runtime_error("Cannot cast this value to double.");
  return octValue(value).double_value();
}

vector<double> OctEval::cast_vector_double(const Value &value) const {
  if (!valueIsOfType(value, VectorType))
    throw runtime_error("Cannot cast this value to vector<double>.");
  NDArray a = octValue(value).array_value();
  return vector<double>(a.data(), a.data() + a.numel());
}

vector<vector<double>> OctEval::cast_vector_vector_double(const Value &value) const {
  if (!valueIsOfType(value, MatrixType))
    throw runtime_error("Cannot cast this value to vector<vector<double> >.");
  Matrix m = octValue(value).matrix_value();
  // A 2x0 matrix gives two empty rows, but a 0x3 one gives an empty result that no longer shows
  // its three columns.
  vector<vector<double>> rows(m.rows(), vector<double>(m.columns()));
  for (octave_idx_type r = 0; r < m.rows(); ++r)
    for (octave_idx_type c = 0; c < m.columns(); ++c)
      rows[r][c] = m(r, c);
  return rows;
}

string OctEval::cast_string(const Value &value) const {
  if (!valueIsOfType(value, StringType))
    throw runtime_error("Cannot cast this value to string.");
  return octValue(value).string_value();
}

Value OctEval::create_double(const double &v) const { return makeValue(octave_value(v)); }

Value OctEval::create_vector_double(const vector<double> &v) const {
  ColumnVector c(v.size());
  copy(v.begin(), v.end(), c.fortran_vec());
  return makeValue(octave_value(c));
}

Value OctEval::create_vector_vector_double(const vector<vector<double>> &v) const {
  // The first row sets the width, and the check keeps the copy below from reading past a shorter
  // row: {{1, 2}, {3}} throws. No rows give a 0x0 matrix.
  const size_t columns = v.empty() ? 0 : v[0].size();
  for (auto &row : v)
    if (row.size() != columns)
      throw runtime_error("The rows of a matrix must have the same length.");
  Matrix m(v.size(), columns);
  for (size_t r = 0; r < v.size(); ++r)
    for (size_t c = 0; c < columns; ++c)
      m(r, c) = v[r][c];
  return makeValue(octave_value(m));
}

Value OctEval::create_string(const string &v) const { return makeValue(octave_value(v, '\'')); }

// ---------------------------------------------------------------------------------
// Calls into the interpreter.

octave_value_list OctEval::fevalThrow(const octave_value &function, const octave_value_list &args, int nargout,
                                      const string &) {
  CapturedStdStreams captured;
  auto fail = [&captured]() {
    octave_stdout.flush();
    printEvaluatorMsg(captured.out, Info);
    return captured.err.str();
  };
  try {
    // Inside the try block, so that the signal handlers and the hook are back in place before a
    // catch block starts the recovery. The captured streams live outside it because the catch
    // blocks still read them.
    OctaveInterrupts interrupts;
    octave_value_list out = octave::feval(function, args, nargout);
    flushCaptured(captured);
    return out;
  } catch (const octave::execution_exception &ex) {
    recoverFromException();
    throw runtime_error("Caught octave exception " + ex.message() + "\n" + fail());
  } catch (const octave::exit_exception &) {
    throw runtime_error("Caught octave exception (Exit exception)\n" + fail());
  } catch (const octave::interrupt_exception &) {
    recoverFromException();
    throw EvaluationInterrupted(DOMEvalException("Caught octave exception (Interrupt exception)\n" + fail()));
  } catch (const exception &ex) {
    throw DOMEvalException(string(ex.what()) + ":\n" + fail());
  } catch (...) {
    throw DOMEvalException("Unknwon exception:\n" + fail());
  }
}

Value OctEval::callFunction(const string &function, const vector<Value> &args) const {
  octave_value_list in;
  for (auto &a : args)
    in.append(octValue(a));
  octave_value_list out = fevalThrow(cachedFunction(function), in, 1, "Unable to call function " + function + ".");
  if (out.length() < 1 || !out(0).is_defined())
    throw runtime_error("The Octave function '" + function + "' returned no value.");
  return makeValue(out(0));
}

void OctEval::applySearchPath() const {
  // The interpreter is asked each time, since another evaluator object may have set a different
  // path since this one's last evaluation.
  const string current = fevalThrow(cachedFunction("path"), octave_value_list(), 1, "Unable to get the octave search path.")(0)
                           .string_value();
  if (current != import().searchPath)
    fevalThrow(cachedFunction("path"), octArgs({octave_value(import().searchPath)}), 0,
               "Unable to set the octave search path " + import().searchPath);
}

// ---------------------------------------------------------------------------------
// Evaluation of a text.

Value OctEval::fullStringToValue(const string &str, const xercesc::DOMElement *e, bool skipRet) const {
  if (str == "true")
    return makeValue(octave_value(1.0));
  if (str == "false")
    return makeValue(octave_value(0.0));
  // Numbers need no interpreter.
  {
    // The number must fill the text apart from blanks around it: "2.5 " gives 2.5, while "2*3"
    // stops strtod at the "*" and goes to the interpreter. The first test below rejects texts
    // without a number.
    char *numberEnd;
    double x = strtod(str.c_str(), &numberEnd);
    const char *end = numberEnd;
    if (end != str.c_str() &&
        all_of(end, str.c_str() + str.size(), [](char c) { return isspace(static_cast<unsigned char>(c)); }))
      return makeValue(octave_value(x));
  }

  PreserveCurrentDir preserveDir;
  const bfs::path source = e ? wrapElement(e)->sourceOfElement() : bfs::path();
  if (!source.parent_path().empty())
    bfs::current_path(source.parent_path());

  octave::interpreter &interp = *octInit.interpreter;
  // What the previous evaluation left goes, but global variables.
  {
    // set_difference needs both lists sorted. With variables a, g, x and the global g, it yields a
    // and x, which are cleared.
    list<string> variables = interp.variable_names(), globals = interp.global_variable_names();
    variables.sort();
    globals.sort();
    vector<string> stale;
    set_difference(variables.begin(), variables.end(), globals.begin(), globals.end(), back_inserter(stale));
    for (auto &name : stale)
      interp.clear_symbol(name);
  }
  for (auto &[name, value] : currentParam)
    interp.assign(name, octValue(value));
  locatedAt(e, [this]() { applySearchPath(); });
  // Assigned after the parameters, so an import's variable replaces a parameter of the same name.
  for (auto &[name, value] : import().variables)
    interp.assign(name, value);

  {
    CapturedStdStreams captured;
    auto fail = [&captured, e](const string &text) {
      octave_stdout.flush();
      printEvaluatorMsg(captured.out, Info);
      return DOMEvalException(text + captured.err.str(), e);
    };
    try {
      // noteDependency appends to this list and sourceOfElement reads originalFilename while the
      // text runs, so both are set beforehand. The list is handed on only after a successful
      // evaluation.
      plexaryStaticDependencies.clear();
      originalFilename = source;
      int status = 0;
      {
        OctaveInterrupts interrupts;
        interp.eval_string(str + ";", true, status, 0);
      }
      // A syntax error may be reported by status instead of an exception. This throw lands in the
      // std::exception branch below, which adds the captured error text.
      if (status != 0)
        throw runtime_error("parse error");
      addStaticDependencies(e);
    } catch (const octave::execution_exception &ex) {
      recoverFromException();
      throw fail("Caught octave exception " + ex.message() + "\n");
    } catch (const octave::exit_exception &) {
      throw fail("Caught octave exception (Exit exception)\n");
    } catch (const octave::interrupt_exception &) {
      recoverFromException();
      throw EvaluationInterrupted(fail("Caught octave exception (Interrupt exception)\n"));
    } catch (const exception &ex) {
      throw fail(string(ex.what()) + ":\n");
    } catch (...) {
      throw fail("Unknwon exception:\n");
    }
    flushCaptured(captured);
  }

  // Octave does not set "ans" for a text that merely names a variable, so "x;" is trimmed to "x"
  // and read directly. Otherwise "ret" goes before "ans": "a=2; ret=a+1" gives 3 through "ret" and
  // "1+2" gives 3 through "ans". A lone "x=5" sets neither and throws, unless a parameter, import
  // or global supplies one of them.
  const string name = trimmed(str);
  const bool named = !name.empty() && interp.is_variable(name);
  if (!named && !interp.is_variable("ret") && !interp.is_variable("ans"))
    throw DOMEvalException(
      "'ret' variable not defined in multi statement octave expression or incorrect single statement: " + str, e);
  if (skipRet)
    return {};
  return makeValue(interp.varval(named ? name : interp.is_variable("ret") ? "ret" : "ans"));
}

}
