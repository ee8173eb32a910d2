#ifndef KERNEL_FUNCTIONS_VECTOR_VALUED_FUNCTION_H
#define KERNEL_FUNCTIONS_VECTOR_VALUED_FUNCTION_H

#include <vector>
#include "kernel/core/owned.h"
#include "kernel/functions/function_utils.h"

namespace Jorvak {

//! h(x) = (c1(x), …, cm(x)) of scalar components of the same argument; derivatives stack
//! the components' derivatives (one row per component for a vector argument). Owns and
//! parents its components without renaming them. XML: components (required), every
//! element child one component.
template<class Sig> class VectorValuedFunction;

template<class Ret, class Arg>
class JORVAK_EXPORT VectorValuedFunction<Ret(Arg)> : public Function<Ret(Arg)> {
    using DRet = typename talvix::Function<Ret(Arg)>::DRetDArg;

  public:
    using Component = Function<double(Arg)>;
    using ComponentDer = typename talvix::Function<double(Arg)>::DRetDArg;

    //! Takes every component over; when one is refused (owned already, or given twice) the
    //! ones taken before go back unchanged.
    explicit VectorValuedFunction(const std::vector<Component *> &components = {}) {
      try {
        for (auto *c : components)
          addComponent(c);
      } catch (...) {
        for (auto *c : componentList)
          c->setParent(nullptr);
        throw;
      }
    }
    ~VectorValuedFunction() override {
      for (auto *c : componentList)
        delete c;
    }
    void addComponent(Component *c) { installAppended(componentList, c, this, nullptr, "function"); }

    void initializeUsingXML(xercesc::DOMElement *element) override {
      for (xercesc::DOMElement *e = requiredChild(element, "components")->getFirstElementChild(); e;
           e = e->getNextElementSibling())
        addComponent(ObjectFactory::createAndInit<Component>(e));
    }

    void init(Element::InitStage stage, const InitConfigSet &config) override {
      Function<Ret(Arg)>::init(stage, config);
      for (auto *c : componentList)
        c->init(stage, config);
      if (stage == Element::preInit) {
        valueBuffer.resize(componentList.size());
        parDerBuffer.resize(componentList.size());
        parDerDirDerBuffer.resize(componentList.size());
      }
    }

    int getArgSize() const override { return 1; }
    std::pair<int, int> getRetSize() const override { return {static_cast<int>(componentList.size()), 1}; }

    Ret operator()(const Arg &x) override {
      fitBuffer(valueBuffer);
      for (size_t i = 0; i < componentList.size(); ++i)
        valueBuffer[i] = (*componentList[i])(x);
      return assembleValue(valueBuffer);
    }
    DRet parDer(const Arg &x) override {
      fitBuffer(parDerBuffer);
      for (size_t i = 0; i < componentList.size(); ++i)
        store(parDerBuffer[i], componentList[i]->parDer(x));
      return assembleDerivative(parDerBuffer);
    }
    DRet parDerDirDer(const Arg &d, const Arg &x) override {
      fitBuffer(parDerDirDerBuffer);
      for (size_t i = 0; i < componentList.size(); ++i)
        store(parDerDirDerBuffer[i], componentList[i]->parDerDirDer(d, x));
      return assembleDerivative(parDerDirDerBuffer);
    }

  private:
    // The buffers are sized at preInit; components added later (or an evaluation before
    // preInit) resize them here instead of writing past their end.
    template<class B>
    void fitBuffer(B &b) {
      if (b.size() != componentList.size())
        b.resize(componentList.size());
    }
    static void store(double &dst, double src) { dst = src; }
    template<class T>
    static void store(T &dst, const T &src) { dst <<= src; }

    // A VecV of all entries, a Vec3 of the first three (missing ones 0).
    template<class V>
    static V columnOf(const std::vector<double> &b) {
      if constexpr (std::is_same_v<V, talvix::Vec3>) {
        V r(talvix::INIT, 0.0);
        for (size_t i = 0; i < std::min<size_t>(3, b.size()); ++i)
          r(static_cast<int>(i)) = b[i];
        return r;
      } else {
        V r(static_cast<int>(b.size()), talvix::NONINIT);
        for (size_t i = 0; i < b.size(); ++i)
          r(static_cast<int>(i)) = b[i];
        return r;
      }
    }
    Ret assembleValue(const std::vector<double> &b) const { return columnOf<Ret>(b); }
    DRet assembleDerivative(const std::vector<ComponentDer> &b) const {
      if constexpr (std::is_same_v<ComponentDer, double>)
        return columnOf<DRet>(b);
      else {
        const int cols = b.empty() ? 0 : b[0].size();
        DRet r(static_cast<int>(b.size()), cols, talvix::NONINIT);
        for (size_t i = 0; i < b.size(); ++i)
          for (int j = 0; j < cols; ++j)
            r(static_cast<int>(i), j) = j < b[i].size() ? b[i](j) : 0.0;
        return r;
      }
    }

    std::vector<Component *> componentList;
    std::vector<double> valueBuffer;
    std::vector<ComponentDer> parDerBuffer, parDerDirDerBuffer;
};

}

#endif
