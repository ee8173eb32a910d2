// The Octave evaluator: values are Octave values, code runs in the interpreter's top-level
// workspace holding exactly the current parameters. The interpreter is started by the
// plug-in's entry point, so that a failing start is reported as a failed load, never thrown
// through the dynamic loader.

#include <octave/oct.h>
#include <octave/interpreter.h>
#include <octave/parse.h>

#include <memory>
#include <stdexcept>

#include <boost/algorithm/string/trim.hpp>
#include <boost/filesystem.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include "preprocessor/eval.h"
#include "xmlhelper/dom.h"

using namespace std;
namespace bfs = boost::filesystem;

namespace Plexary {

namespace {

// Never destroyed: its shutdown at process exit would run Octave code after the statics it
// relies on are gone. The interpreter lives until the process ends, as Python's does.
octave::interpreter *interpreter = nullptr;

const octave_value &ov(const Value &v) { return *static_cast<const octave_value *>(v.get()); }
Value makeValue(const octave_value &v) { return make_shared<octave_value>(v); }

bool numeric(const octave_value &v) { return (v.isnumeric() || v.islogical()) && v.isreal() && v.ndims() == 2; }

}

class OctEval : public Eval {
  public:
    static constexpr const char *name = "octave";

    explicit OctEval(Dependencies *dependencies_) : Eval(dependencies_) {
      if (!interpreter)
        throw runtime_error("Internal error: the Octave evaluator is used before its plug-in was initialised.");
    }
    ~OctEval() override = default;

    string getName() const override { return name; }

    void addImport(const string &code, const xercesc::DOMElement *e) override { run(code, e, false); }

    bool valueIsOfType(const Value &value, ValueType type) const override {
      const octave_value &v = ov(value);
      switch (type) {
        case ScalarType: return numeric(v) && v.rows() == 1 && v.columns() == 1;
        case VectorType: return numeric(v) && (v.columns() == 1 || (v.rows() == 0 && v.columns() == 0));
        case MatrixType: return numeric(v);
        case StringType: return v.is_string();
        case FunctionType: return false;
      }
      return false;
    }

    const RequiredFiles &requiredFiles() const override {
      static const RequiredFiles none;
      return none;
    }

    void convertIndex(Value &, bool) override {} // Octave counts from 1

    Value callFunction(const string &function, const vector<Value> &args) const override {
      octave_value_list in;
      for (auto &a : args)
        in.append(ov(a));
      try {
        octave_value_list out = octave::feval(function, in, 1);
        if (out.length() < 1 || !out(0).is_defined())
          throw runtime_error("The Octave function '" + function + "' returned no value.");
        return makeValue(out(0));
      } catch (const octave::execution_exception &ex) {
        interpreter->recover_from_exception();
        throw runtime_error(ex.message());
      }
    }

    Value createFunctionIndep(int) const override { throw noSymbolic(); }
    Value createFunctionDep(const vector<Value> &) const override { throw noSymbolic(); }
    Value createFunctionDep(const vector<vector<Value>> &) const override { throw noSymbolic(); }
    Value createFunction(const vector<Value> &, const Value &) const override { throw noSymbolic(); }
    string serializeFunction(const Value &) const override { throw noSymbolic(); }

    Value fullStringToValue(const string &str, const xercesc::DOMElement *e, bool skipRet) const override {
      // Numbers need no interpreter.
      string t = boost::algorithm::trim_copy(str);
      char *end;
      double x = strtod(t.c_str(), &end);
      if (!t.empty() && *end == '\0')
        return makeValue(octave_value(x));
      return run(str, e, !skipRet);
    }

    double cast_double(const Value &value) const override {
      if (!valueIsOfType(value, ScalarType))
        throw runtime_error("Cannot cast this value to double.");
      return ov(value).double_value();
    }
    vector<double> cast_vector_double(const Value &value) const override {
      if (!valueIsOfType(value, VectorType))
        throw runtime_error("Value is not of type vector.");
      ColumnVector c = ov(value).column_vector_value();
      return vector<double>(c.data(), c.data() + c.numel());
    }
    vector<vector<double>> cast_vector_vector_double(const Value &value) const override {
      if (!valueIsOfType(value, MatrixType))
        throw runtime_error("Value is not of type matrix.");
      Matrix m = ov(value).matrix_value();
      vector<vector<double>> rows(m.rows(), vector<double>(m.columns()));
      for (octave_idx_type r = 0; r < m.rows(); ++r)
        for (octave_idx_type c = 0; c < m.columns(); ++c)
          rows[r][c] = m(r, c);
      return rows;
    }
    string cast_string(const Value &value) const override {
      if (!ov(value).is_string())
        throw runtime_error("Cannot cast this value to string.");
      return ov(value).string_value();
    }
    Value create_double(const double &v) const override { return makeValue(octave_value(v)); }
    Value create_vector_double(const vector<double> &v) const override {
      ColumnVector c(v.size());
      for (size_t i = 0; i < v.size(); ++i)
        c(i) = v[i];
      return makeValue(octave_value(c));
    }
    Value create_vector_vector_double(const vector<vector<double>> &v) const override {
      Matrix m(v.size(), v.empty() ? 0 : v[0].size());
      for (size_t r = 0; r < v.size(); ++r)
        for (size_t c = 0; c < v[r].size(); ++c)
          m(r, c) = v[r][c];
      return makeValue(octave_value(m));
    }
    Value create_string(const string &v) const override { return makeValue(octave_value(v, '\'')); }

  private:
    static runtime_error noSymbolic() {
      return runtime_error("Symbolic functions cannot be written in Octave with this build (its symbolic module is missing).");
    }

    // Runs code in a workspace of exactly the current parameters, in the directory of the
    // element's file; the value of an expression, or of the variable ret that statements set.
    Value run(const string &code, const xercesc::DOMElement *e, bool wantResult) const {
      PreserveCurrentDir preserveDir;
      if (e) {
        bfs::path dir = wrapElement(e)->sourceOfElement().parent_path();
        if (!dir.empty())
          bfs::current_path(dir);
      }
      plexaryStaticDependencies.clear();
      originalFilename = e ? wrapElement(e)->sourceOfElement() : bfs::path();
      try {
        interpreter->clear_variables();
        for (auto &[name, value] : currentParam)
          interpreter->assign(name, ov(value));
        int status = 0;
        octave_value_list out = interpreter->eval_string(code, true, status, wantResult ? 1 : 0);
        if (status != 0)
          throw DOMEvalException("Octave could not parse the expression:\n" + code, e);
        addStaticDependencies(e);
        if (!wantResult)
          return {};
        if (interpreter->is_variable("ret"))
          return makeValue(interpreter->varval("ret"));
        if (out.length() > 0 && out(0).is_defined())
          return makeValue(out(0));
        throw DOMEvalException("Invalid expression or statement does not define the 'ret' variable in expression:\n" +
                                 code,
                               e);
      } catch (const octave::execution_exception &ex) {
        interpreter->recover_from_exception();
        throw DOMEvalException("Octave error:\n" + ex.message(), e);
      }
    }
};

namespace {
struct Register {
    Register() { Eval::registerEvaluator<OctEval>(); }
} registerOctave;
}

}

extern "C" PLEXARY_EXPORT int Plexary_SharedLibrary_init() {
  try {
    if (Plexary::interpreter)
      return 0;
    auto interp = make_unique<octave::interpreter>();
    interp->initialize_history(false);
    interp->interactive(false);
    if (interp->execute() != 0)
      throw runtime_error("the interpreter did not start");
    octave_value_list path;
    path.append((Plexary::Eval::installPath / "share" / "plexary" / "octave").string());
    octave::feval("addpath", path, 0);
    Plexary::interpreter = interp.release();
  } catch (const exception &ex) {
    talvix::Atom::msgStatic(talvix::Atom::Error) << "Exception during Octave initialization:" << endl << ex.what() << endl;
    return 1;
  } catch (...) {
    talvix::Atom::msgStatic(talvix::Atom::Error) << "Unknown exception during Octave initialization." << endl;
    return 1;
  }
  return 0;
}
