#ifndef KERNEL_FUNCTIONS_KINEMATIC_TRANSLATION_ALONG_FIXED_AXIS_H
#define KERNEL_FUNCTIONS_KINEMATIC_TRANSLATION_ALONG_FIXED_AXIS_H

// The translation a·x along a fixed axis a (not normalised): x the first entry of a
// generalized-position vector (VecV variant) or the scalar argument (double variant).

#include "kernel/core/function.h"
#include "kernel/core/xml_util.h"
#include "kernel/export.h"
#include "kernel/functions/function_utils.h"
#include "kernel/functions/kinematic/kinematic_argument.h"

namespace Jorvak {

template<class Arg>
class JORVAK_EXPORT TranslationAlongFixedAxis : public Function<talvix::Vec3(Arg)> {
  public:
    using DRetDArg = typename talvix::Function<talvix::Vec3(Arg)>::DRetDArg;

    explicit TranslationAlongFixedAxis(const talvix::Vec3 &a_ = talvix::Vec3()) : a(a_) {}

    void setAxisOfTranslation(const talvix::Vec3 &a_) { a = a_; }

    int getArgSize() const override { return 1; }
    talvix::Vec3 operator()(const Arg &arg) override {
      double x;
      if constexpr (std::is_same_v<Arg, double>)
        x = arg;
      else {
        if (arg.size() == 0)
          return zero;
        x = arg(0);
      }
      talvix::Vec3 r(talvix::NONINIT);
      for (int i = 0; i < 3; ++i)
        r(i) = a(i) * x;
      return r;
    }
    DRetDArg parDer(const Arg &arg) override { return kinematic::asDerivative(a, arg); }
    DRetDArg parDerDirDer(const Arg &, const Arg &arg) override { return kinematic::asDerivative(zero, arg); }
    bool constParDer() const override { return true; }

    //! axisOfTranslation (required 3-vector).
    void initializeUsingXML(xercesc::DOMElement *element) override {
      // Not the common function reading: the axis only.
      talvix::Vec3 axis;
      xercesc::DOMElement *e = requiredChild(element, "axisOfTranslation");
      readMatrixText(e, axis);
      requireFiniteEntries(e, axis);
      setAxisOfTranslation(axis);
    }

  private:
    talvix::Vec3 a, zero;
};

}

#endif
