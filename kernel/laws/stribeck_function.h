#ifndef JORVAK_LAWS_STRIBECK_FUNCTION_H
#define JORVAK_LAWS_STRIBECK_FUNCTION_H

// The owned friction-coefficient function of the Stribeck laws: installed with the law as
// parent, read from the required frictionFunction child, initialised with the law, and
// required before any use.

#include "kernel/core/function.h"
#include "kernel/export.h"

namespace Jorvak {

class JORVAK_EXPORT StribeckFunction {
  public:
    explicit StribeckFunction(Element *law_, Function<double(double)> *f = nullptr) : law(law_) { set(f); }
    ~StribeckFunction() { delete fmu; }
    StribeckFunction(const StribeckFunction &) = delete;
    StribeckFunction &operator=(const StribeckFunction &) = delete;

    void set(Function<double(double)> *f);
    Function<double(double)> *get() const { return fmu; }
    //! The coefficient at speed v; a located error of the law without a function.
    double operator()(double v) const;
    void init(Element::InitStage stage, const InitConfigSet &config);
    void initializeUsingXML(xercesc::DOMElement *element);

  private:
    Element *law;
    Function<double(double)> *fmu{nullptr};
};

}

#endif
