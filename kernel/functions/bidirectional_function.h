#ifndef KERNEL_FUNCTIONS_BIDIRECTIONAL_FUNCTION_H
#define KERNEL_FUNCTIONS_BIDIRECTIONAL_FUNCTION_H

#include "kernel/core/owned.h"
#include "kernel/functions/function_utils.h"

namespace Jorvak {

//! p(x) for x >= 0 (−0 included), n(−x) otherwise (NaN too); for a vector argument x(0)
//! decides and n receives the negated vector. The derivatives are those of this value:
//! for x < 0, parDer = −n′(−x) and parDerDirDer(d, x) = n″(−x)·d.
//!
//! XML: negativeDirectionalFunction and positiveDirectionalFunction (both required); the
//! children are named "NegativeDirectional" and "PostiveDirectional".
template<class Sig> class BidirectionalFunction;

template<class Ret, class Arg>
class JORVAK_EXPORT BidirectionalFunction<Ret(Arg)> : public Function<Ret(Arg)> {
    using DRet = typename talvix::Function<Ret(Arg)>::DRetDArg;
    using Child = Function<Ret(Arg)>;

  public:
    //! Takes both over and parents them; their names stay. One function as both is refused
    //! (each place deletes what it holds).
    BidirectionalFunction(Child *n = nullptr, Child *p = nullptr) {
      installReleasing(negative, n, this);
      takeAllOrNone([&] { installReleasing(positive, p, this); }, n);
    }
    ~BidirectionalFunction() override {
      delete negative;
      delete positive;
    }
    //! The setters take their function over, refusing one owned already (elsewhere, or
    //! here in the other place); one set before is not deleted, it goes back to whoever gave it.
    void setNegativeDirectionalFunction(Child *n) { installReleasing(negative, n, this, "NegativeDirectional"); }
    void setPositiveDirectionalFunction(Child *p) { installReleasing(positive, p, this, "PostiveDirectional"); }

    void initializeUsingXML(xercesc::DOMElement *element) override {
      setNegativeDirectionalFunction(createChildFunction<Child>(element, "negativeDirectionalFunction"));
      setPositiveDirectionalFunction(createChildFunction<Child>(element, "positiveDirectionalFunction"));
    }

    void init(Element::InitStage stage, const InitConfigSet &config) override {
      Function<Ret(Arg)>::init(stage, config);
      negative->init(stage, config);
      positive->init(stage, config);
    }

    int getArgSize() const override { return negative->getArgSize(); }
    std::pair<int, int> getRetSize() const override { return positive->getRetSize(); }

    Ret operator()(const Arg &x) override { return isPositive(x) ? (*positive)(x) : (*negative)(Arg(-x)); }
    DRet parDer(const Arg &x) override {
      if (isPositive(x))
        return positive->parDer(x);
      return DRet(-negative->parDer(Arg(-x)));
    }
    DRet parDerDirDer(const Arg &d, const Arg &x) override {
      return isPositive(x) ? positive->parDerDirDer(d, x) : negative->parDerDirDer(d, Arg(-x));
    }

  private:
    static bool isPositive(const Arg &x) { return scalarArgument(x, "BidirectionalFunction") >= 0.0; }

    Child *negative{nullptr}, *positive{nullptr};
};

}

#endif
