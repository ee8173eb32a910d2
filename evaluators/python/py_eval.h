#ifndef EVALUATORS_PYTHON_PY_EVAL_H
#define EVALUATORS_PYTHON_PY_EVAL_H

// The Python evaluator: values are Python objects (numbers, numpy arrays, str, tuples for
// symbolic functions), code runs in a fresh dictionary of the builtins, the imports and the
// parameters, compiled once per distinct text.

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>

#include "evaluators/evaluation_interrupts.h"
#include "evaluators/ophidra/python_cpp.h"
#include "preprocessor/eval.h"

namespace Plexary {

//! In a signal context (async-signal-safe): the running evaluation raises KeyboardInterrupt
//! at its next check; the interpreter's SIGINT entry is Python's default handler (set at
//! start-up, the program's own disposition kept).
inline void interruptPython() { PyErr_SetInterruptEx(SIGINT); }
//! SIGINT and SIGTERM during a Python evaluation end it with KeyboardInterrupt.
using PythonInterrupts = EvaluationInterrupts<&interruptPython>;

//! A Python object fetched on first use and then kept.
class PyOOnDemand {
  public:
    PyOOnDemand() = default;
    explicit PyOOnDemand(std::function<PythonCpp::PyO()> producer_) : producer(std::move(producer_)) {}
    PythonCpp::PyO operator()();
    //! Forgets the object without releasing it: for an interpreter that has ended.
    void abandon() {
      producer = nullptr;
      cached.release();
    }

  private:
    std::function<PythonCpp::PyO()> producer;
    PythonCpp::PyO cached;
};

//! The process-wide objects of the evaluator, made when the plug-in's entry point runs.
class PyInit {
  public:
    PyInit();
    ~PyInit();
    PyOOnDemand plexaryModule;
    std::map<std::string, PythonCpp::PyO> plexaryFunctionCache;
    PyOOnDemand numpyAsarray, numpyZeros, numpyArray, sympyDummy, plexarySerializeFunction, pprintPformat;
    PythonCpp::PyO ioStringIO;
};

extern std::unique_ptr<PyInit> pyInit;

class PyEval : public Eval {
  public:
    static constexpr const char *name = "python";

    explicit PyEval(Dependencies *dependencies_);
    ~PyEval() override;

    std::string getName() const override { return name; }
    void addImport(const std::string &code, const xercesc::DOMElement *e) override;
    std::string getStringRepresentation(const Value &x) const override;
    bool valueIsOfType(const Value &value, ValueType type) const override;
    const RequiredFiles &requiredFiles() const override;
    void convertIndex(Value &v, bool evalTo1Base) override;
    Value callFunction(const std::string &name, const std::vector<Value> &args) const override;
    Value createFunctionIndep(int dim) const override;
    Value createFunctionDep(const std::vector<Value> &v) const override;
    Value createFunctionDep(const std::vector<std::vector<Value>> &v) const override;
    Value createFunction(const std::vector<Value> &indeps, const Value &dep) const override;
    Value fullStringToValue(const std::string &str, const xercesc::DOMElement *e = nullptr,
                            bool skipRet = false) const override;
    double cast_double(const Value &value) const override;
    std::vector<double> cast_vector_double(const Value &value) const override;
    std::vector<std::vector<double>> cast_vector_vector_double(const Value &value) const override;
    std::string cast_string(const Value &value) const override;
    Value create_double(const double &v) const override;
    Value create_vector_double(const std::vector<double> &v) const override;
    Value create_vector_vector_double(const std::vector<std::vector<double>> &v) const override;
    Value create_string(const std::string &v) const override;
    std::string serializeFunction(const Value &x) const override;
    //! Releases the global interpreter lock of the calling thread (null when it holds none).
    std::shared_ptr<void> lendInterpreter() override;
    //! Takes the lock for the calling thread while `work` runs.
    void runLent(const std::function<void()> &work) override;
    //! KeyboardInterrupt in the lent thread: Python raises a signal's KeyboardInterrupt only in
    //! the thread that started the interpreter, so the request goes to that thread's state.
    void interruptLent() override;

    //! The text with its common indentation (of the first code line) removed.
    static std::string fixPythonIndentation(const std::string &text, const xercesc::DOMElement *e);
    //! Number of texts compiled by every evaluator of the process so far.
    static long compileCount;

  private:
    PythonCpp::PyO evaluationDictionary() const;
    PythonCpp::PyO compiled(const std::string &text, int mode, bool tolerateFailure) const;
    PythonCpp::PyO importDictionary() const;
    //! Runs compiled code with its output captured; failures are errors located at e.
    PythonCpp::PyO runCaptured(const PythonCpp::PyO &code, const PythonCpp::PyO &dict,
                               const xercesc::DOMElement *e) const;
    void runStatements(const std::string &text, const PythonCpp::PyO &dict, const xercesc::DOMElement *e) const;
    // Text -> (input mode, code object).
    mutable std::unordered_map<std::string, std::pair<int, PythonCpp::PyO>> byteCodeCache;
};

//! The Python object of a value.
inline const PythonCpp::PyO &pyObject(const Value &v) { return *static_cast<const PythonCpp::PyO *>(v.get()); }
//! A value of the object; it releases the object under the interpreter's lock, wherever it ends.
inline Value makeValue(PythonCpp::PyO o) {
  return std::shared_ptr<PythonCpp::PyO>(new PythonCpp::PyO(std::move(o)), [](PythonCpp::PyO *p) {
    PythonCpp::InterpreterLock lock;
    delete p;
  });
}

bool isPyScalar(PyObject *o);
bool isPyArray(PyObject *o, int ndim);
bool importNumpy();

}

#endif
