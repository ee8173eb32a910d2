#ifndef KERNEL_FUNCTIONS_CONTINUED_FUNCTION_H
#define KERNEL_FUNCTIONS_CONTINUED_FUNCTION_H

#include "kernel/core/owned.h"
#include "kernel/functions/function_utils.h"

namespace Jorvak {

//! f(r(x)): the argument mapped through the continuation rule r first. The derivatives
//! are f's at r(x), not multiplied by r′ (the rules are shifts of the argument), and r is
//! only evaluated for its value: its init gets noDer and noDerDer.
//!
//! XML: function and continuationRule (both required); the children are named "Function"
//! and "ContinuationRule".
template<class Sig> class ContinuedFunction;

template<class Ret, class Arg>
class JORVAK_EXPORT ContinuedFunction<Ret(Arg)> : public Function<Ret(Arg)> {
    using DRet = typename talvix::Function<Ret(Arg)>::DRetDArg;

  public:
    using Rule = Function<Arg(Arg)>;

    ContinuedFunction() = default;
    ~ContinuedFunction() override {
      delete f;
      delete r;
    }
    //! The setters take their function over, refusing one owned already (elsewhere, or here
    //! in the other place); one set before is not deleted, it goes back to whoever gave it.
    void setFunction(Function<Ret(Arg)> *f_) { installReleasing(f, f_, this, "Function"); }
    void setContinuationRule(Rule *r_) { installReleasing(r, r_, this, "ContinuationRule"); }

    void initializeUsingXML(xercesc::DOMElement *element) override {
      setFunction(createChildFunction<Function<Ret(Arg)>>(element, "function"));
      setContinuationRule(createChildFunction<Rule>(element, "continuationRule"));
    }

    void init(Element::InitStage stage, const InitConfigSet &config) override {
      Function<Ret(Arg)>::init(stage, config);
      f->init(stage, config);
      InitConfigSet ruleConfig(config);
      ruleConfig.insert(noDer);
      ruleConfig.insert(noDerDer);
      r->init(stage, ruleConfig);
    }

    int getArgSize() const override { return f->getArgSize(); }
    std::pair<int, int> getRetSize() const override { return f->getRetSize(); }

    Ret operator()(const Arg &x) override { return (*f)((*r)(x)); }
    DRet parDer(const Arg &x) override { return f->parDer((*r)(x)); }
    DRet parDerDirDer(const Arg &d, const Arg &x) override { return f->parDerDirDer(d, (*r)(x)); }

  private:
    Function<Ret(Arg)> *f{nullptr};
    Rule *r{nullptr};
};

}

#endif
