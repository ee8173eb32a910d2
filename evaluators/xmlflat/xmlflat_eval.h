#ifndef EVALUATORS_XMLFLAT_XMLFLAT_EVAL_H
#define EVALUATORS_XMLFLAT_XMLFLAT_EVAL_H

// The evaluator of flat documents: a value is the literal text itself (numbers, true and
// false, bracketed vectors and matrices, quoted strings); no operators, names or functions.

#include "preprocessor/eval.h"

namespace Plexary {

class PLEXARY_EXPORT XMLFlatEval : public Eval {
  public:
    static constexpr const char *name = "xmlflat";

    explicit XMLFlatEval(Dependencies *dependencies_) : Eval(dependencies_) {}
    ~XMLFlatEval() override;

    std::string getName() const override { return name; }
    void addImport(const std::string &code, const xercesc::DOMElement *e) override;
    bool valueIsOfType(const Value &value, ValueType type) const override;
    const RequiredFiles &requiredFiles() const override;
    void convertIndex(Value &, bool) override {}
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

  protected:
    //! Each number of a scalar, vector or matrix converted by the expression's arithmetic
    //! (unit_arithmetic.h), as an interpreter converts it.
    Value convertUnitValue(const std::string &conversion, const xercesc::DOMElement *e, const Value &ret) override;
};

}

#endif
