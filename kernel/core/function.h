#ifndef KERNEL_CORE_FUNCTION_H
#define KERNEL_CORE_FUNCTION_H

// Kernel function objects: elements (named, parented, initialised through their owner) that
// are also differentiable functions of the matrix library.

#include "kernel/core/element.h"
#include "kernel/export.h"
#include "matrix/function.h"

namespace Jorvak {

//! Base of every kernel function object. Born with the name "Function_<address>" and with
//! its own plotRecursive off, so that it plots nothing unless switched on.
class JORVAK_EXPORT FunctionBase : public Element {
  public:
    FunctionBase();
    ~FunctionBase() override;
    //! The element whose state the function reads (its owner is evaluated after it), or null.
    virtual Element *getDependency() const { return nullptr; }

  private:
    std::string getPathKind() const override { return "Function"; }
};

//! A kernel function of signature Sig, e.g. Function<double(double)>, Function<VecV(VecV)>.
template<class Sig>
class JORVAK_EXPORT Function : public FunctionBase, virtual public talvix::Function<Sig> {
  public:
    //! The element part; a name attribute is refused: an owner names its functions.
    void initializeUsingXML(xercesc::DOMElement *element) override {
      Element::initializeUsingXML(element);
      if (Plexary::wrapElement(element)->hasAttribute("name"))
        throw Plexary::DOMEvalException("No 'name' attribute allowed for Function's.", element);
    }
};

}

#endif
