#ifndef KERNEL_FUNCTIONS_COMPOSITE_FUNCTION_H
#define KERNEL_FUNCTIONS_COMPOSITE_FUNCTION_H

#include <vector>
#include "kernel/core/owned.h"
#include "kernel/functions/function_utils.h"

namespace Jorvak {

//! h(x) = f(g(x)) with a one-argument outer function, or h(x) = F(g1(x), g2(x)) with a
//! two-argument one. The signature Ret(Inner(Arg)) names the result, the type that links
//! the stages (result of the inner, argument of the outer functions) and the argument.
//! The composite owns its children, parents them and names them "Outer" and "Inner".
//!
//! XML: innerFunction (one function) or innerFunctions (two functions), and outerFunction;
//! a missing one is an error at the CompositeFunction element.
template<class Sig> class CompositeFunction;

template<class Ret, class Inner, class Arg>
class JORVAK_EXPORT CompositeFunction<Ret(Inner(Arg))> : public Function<Ret(Arg)> {
    using DRet = typename talvix::Function<Ret(Arg)>::DRetDArg;

  public:
    using UnaryOuter = Function<Ret(Inner)>;
    using BinaryOuter = Function<Ret(Inner, Inner)>;
    using InnerFunction = Function<Inner(Arg)>;

    CompositeFunction() = default;
    //! f(g(x)); takes both functions over (one function as both is refused: a child has
    //! one place).
    CompositeFunction(UnaryOuter *f, InnerFunction *g) {
      setOuterFunction(f);
      takeAllOrNone([&] { setInnerFunction(g); }, f);
    }
    ~CompositeFunction() override {
      delete unaryOuterFunction;
      delete binaryOuterFunction;
      for (auto *g : innerFunctionList)
        delete g;
    }

    //! The setters take their function over, refusing one that is owned already (by another
    //! element, or here in another place); a function they replace is not deleted, it goes
    //! back to whoever gave it (its parent cleared), in every place of the composite.
    void setOuterFunction(UnaryOuter *f) {
      installReleasing(unaryOuterFunction, f, this, "Outer");
      unary = f;
    }
    void setOuterFunction(BinaryOuter *F) {
      installReleasing(binaryOuterFunction, F, this, "Outer");
      binary = F;
    }
    //! The inner function of f(g(x)): the first of the list; null is refused.
    void setInnerFunction(InnerFunction *g) {
      if (innerFunctionList.empty())
        installAppended(innerFunctionList, g, this, "Inner", "function");
      else {
        refuseNull(this, g, "function");
        installReleasing(innerFunctionList[0], g, this, "Inner", "function");
      }
      inner[0] = g;
    }
    void addInnerFunction(InnerFunction *g) {
      installAppended(innerFunctionList, g, this, "Inner", "function");
      if (innerFunctionList.size() <= 2)
        inner[innerFunctionList.size() - 1] = g;
    }

    void initializeUsingXML(xercesc::DOMElement *element) override {
      if (xercesc::DOMElement *e = optionalChild(element, "innerFunction"))
        setInnerFunction(ObjectFactory::createAndInit<InnerFunction>(firstFunctionElement(e)));
      else {
        xercesc::DOMElement *pair = optionalChild(element, "innerFunctions");
        if (!pair)
          throw Plexary::DOMEvalException(
            "The required element 'innerFunction' or 'innerFunctions' is missing in 'CompositeFunction'.", element);
        xercesc::DOMElement *c = firstFunctionElement(pair);
        addInnerFunction(ObjectFactory::createAndInit<InnerFunction>(c));
        addInnerFunction(ObjectFactory::createAndInit<InnerFunction>(c->getNextElementSibling()));
      }
      xercesc::DOMElement *outer = requiredChild(element, "outerFunction");
      if (innerFunctionList.size() == 1)
        setOuterFunction(ObjectFactory::createAndInit<UnaryOuter>(firstFunctionElement(outer)));
      else if (innerFunctionList.size() == 2)
        setOuterFunction(ObjectFactory::createAndInit<BinaryOuter>(firstFunctionElement(outer)));
    }

    void init(Element::InitStage stage, const InitConfigSet &config) override {
      Function<Ret(Arg)>::init(stage, config);
      if (unaryOuterFunction)
        unaryOuterFunction->init(stage, config);
      if (binaryOuterFunction)
        binaryOuterFunction->init(stage, config);
      for (auto *g : innerFunctionList)
        g->init(stage, config);
    }

    int getArgSize() const override { return innerFunctionList[0]->getArgSize(); }
    std::pair<int, int> getRetSize() const override {
      return unaryOuterFunction ? unaryOuterFunction->getRetSize() : binaryOuterFunction->getRetSize();
    }

    Ret operator()(const Arg &x) override {
      if (unary)
        return (*unary)((*inner[0])(x));
      return (*binary)((*inner[0])(x), (*inner[1])(x));
    }

    // Chain rule; the outer derivative is always the left operand.
    DRet parDer(const Arg &x) override {
      Evaluated &g1 = *inner[0];
      if (unary)
        return DRet(unary->parDer(g1(x)) * g1.parDer(x));
      Evaluated &g2 = *inner[1];
      const Inner y1 = g1(x), y2 = g2(x);
      return sum(DRet(binary->parDer1(y1, y2) * g1.parDer(x)), DRet(binary->parDer2(y1, y2) * g2.parDer(x)));
    }

    DRet parDerDirDer(const Arg &d, const Arg &x) override {
      Evaluated &g1 = *inner[0];
      const Inner y1 = g1(x);
      const auto J1 = g1.parDer(x);
      const Inner J1d = Inner(J1 * d);
      if (unary)
        return sum(DRet(unary->parDerDirDer(J1d, y1) * J1), DRet(unary->parDer(y1) * g1.parDerDirDer(d, x)));
      Evaluated &g2 = *inner[1];
      const Inner y2 = g2(x);
      const auto J2 = g2.parDer(x);
      const Inner J2d = Inner(J2 * d);
      talvix::Function<Ret(Inner, Inner)> &F = *binary;
      DRet r = sum(DRet(F.parDer1DirDer1(J1d, y1, y2) * J1), DRet(F.parDer1DirDer2(J2d, y1, y2) * J1));
      r = sum(r, DRet(F.parDer2DirDer1(J1d, y1, y2) * J2));
      r = sum(r, DRet(F.parDer2DirDer2(J2d, y1, y2) * J2));
      r = sum(r, DRet(F.parDer1(y1, y2) * g1.parDerDirDer(d, x)));
      return sum(r, DRet(F.parDer2(y1, y2) * g2.parDerDirDer(d, x)));
    }

  private:
    static DRet sum(const DRet &a, const DRet &b) {
      if constexpr (std::is_arithmetic_v<DRet>)
        return a + b;
      else {
        DRet r(a);
        r += b;
        return r;
      }
    }

    UnaryOuter *unaryOuterFunction{nullptr};
    BinaryOuter *binaryOuterFunction{nullptr};
    std::vector<InnerFunction *> innerFunctionList;

    // The same children as numeric functions: calls through these need no conversion to
    // the virtual base on every evaluation.
    using Evaluated = talvix::Function<Inner(Arg)>;
    talvix::Function<Ret(Inner)> *unary{nullptr};
    talvix::Function<Ret(Inner, Inner)> *binary{nullptr};
    Evaluated *inner[2]{nullptr, nullptr};
};

}

#endif
