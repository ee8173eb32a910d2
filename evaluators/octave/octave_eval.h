#ifndef EVALUATORS_OCTAVE_OCTAVE_EVAL_H
#define EVALUATORS_OCTAVE_OCTAVE_EVAL_H

// The Octave evaluator: values are Octave values (real scalars and matrices, single-quoted
// strings, cell arrays for symbolic functions, references to the symbolic module's objects).
// All evaluator objects share the one interpreter the plug-in starts; each evaluation clears
// what the previous one left and re-establishes its parameters, search path and imports.

#include <octave/oct.h>
#include <octave/interpreter.h>

#include <csignal>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include <boost/filesystem/path.hpp>

#include "preprocessor/eval.h"

namespace Plexary {

//! The process's interpreter and what its start-up left, made by the plug-in's entry point.
struct OctInit {
    //! The search path right after start-up; every evaluator object starts from it.
    std::string initialPath;
    //! Never deleted: the interpreter's shutdown at process exit would run Octave code after
    //! the statics it relies on are gone. It lives until the process ends, as Python's does.
    octave::interpreter *interpreter = nullptr;
};

extern OctInit octInit;

//! The program's dispositions of the signals for which the interpreter installs its own
//! handlers (at its start, and for SIGINT again at each recovery from an error), put back when
//! it goes: those handlers expect the interpreter's main loop (a SIGINT during or after an
//! evaluation crashed the process); the evaluations turn SIGINT and SIGTERM into the
//! interpreter's interrupt themselves (evaluation_interrupts.h).
class ProgramSignals {
  public:
    ProgramSignals() {
      for (int i = 0; i < count; ++i)
        kept[i] = sigaction(signals[i], nullptr, &before[i]) == 0;
    }
    ~ProgramSignals() {
      for (int i = 0; i < count; ++i)
        if (kept[i])
          sigaction(signals[i], &before[i], nullptr);
    }
    ProgramSignals(const ProgramSignals &) = delete;
    ProgramSignals &operator=(const ProgramSignals &) = delete;

  private:
    static constexpr int count = 4;
    static constexpr int signals[count] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    struct sigaction before[count];
    bool kept[count];
};

//! The interpreter's recovery after an error or an interrupt, the program's signal
//! dispositions kept.
void recoverFromException();

//! The directory of the evaluator's compiled Octave modules (lib below the installation).
boost::filesystem::path octaveModuleDir();

class OctEval : public Eval {
  public:
    static constexpr const char *name = "octave";

    //! What imports made of an evaluator object: its search path and the variables that the
    //! imported directories' PKG_ADD files created.
    struct Import {
        std::string searchPath;
        std::map<std::string, octave_value> variables;
    };

    explicit OctEval(Dependencies *dependencies_);
    ~OctEval() override;

    std::string getName() const override { return name; }
    void addImport(const std::string &code, const xercesc::DOMElement *e) override;
    bool valueIsOfType(const Value &value, ValueType type) const override;
    const RequiredFiles &requiredFiles() const override;
    void convertIndex(Value &, bool) override {} // Octave counts from 1
    //! Runs `work`; an interrupt asked for it that came too late to end it is dropped.
    void runLent(const std::function<void()> &work) override;
    void interruptLent() override;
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

    //! Calls an interpreter function with the standard streams captured: their text goes out
    //! as evaluator messages; a failure is thrown with the captured error output. The context
    //! says what the call was for.
    static octave_value_list fevalThrow(const octave_value &function, const octave_value_list &args, int nargout,
                                        const std::string &context);

    //! The symbolic module's objects behind a reference value (class "swig_ref").
    static void *getSwigPtr(const octave_value &v);
    //! The type name of a reference, or the empty text for any other value.
    static std::string getSwigType(const octave_value &v);
    //! A new reference to a new default object of that type.
    static octave_value createSwigByTypeName(const std::string &typeName);

    //! Adds a directory to this evaluator object's import record.
    void addImportHelper(const boost::filesystem::path &dir);

  private:
    Import &import() const;
    //! Sets the interpreter's search path to this object's, when it differs.
    void applySearchPath() const;
};

//! The Octave value behind an evaluator value, and the reverse.
const octave_value &octValue(const Value &v);
Value makeValue(const octave_value &v);

//! An argument list of the values.
inline octave_value_list octArgs(std::initializer_list<octave_value> values) {
  octave_value_list args;
  for (auto &v : values)
    args.append(v);
  return args;
}

//! The interpreter function of that name, looked up once per process.
const octave_value &cachedFunction(const std::string &name);

}

#endif
