#ifndef KERNEL_FUNCTIONS_FORCE_INFLUENCE_FUNCTIONS_H
#define KERNEL_FUNCTIONS_FORCE_INFLUENCE_FUNCTIONS_H

// Influence functions: the coupling coefficient of two contact points of a Maxwell contact,
// each point a contour with a contour frame on it.

#include <utility>
#include "kernel/core/function.h"
#include "kernel/export.h"
#include "matrix/matrices.h"

namespace Jorvak {

class Contour;
class ContourFrame;

using InfluencePoint = std::pair<Contour *, ContourFrame *>;

//! The base: supplies the contour parameters of a contact point.
class JORVAK_EXPORT InfluenceFunction : public Function<double(InfluencePoint, InfluencePoint)> {
  public:
    ~InfluenceFunction() override;
    //! The contour's parameters at the frame's world position.
    talvix::Vec2 evalZeta(const InfluencePoint &point);
};

//! One constant for any two points; the points are not looked at.
class JORVAK_EXPORT ConstantInfluenceFunction : public InfluenceFunction {
  public:
    ConstantInfluenceFunction() = default;
    explicit ConstantInfluenceFunction(double value) : couplingValue(value) {}
    ~ConstantInfluenceFunction() override;
    double operator()(const InfluencePoint &, const InfluencePoint &) override { return couplingValue; }
    //! CouplingValue (required).
    void initializeUsingXML(xercesc::DOMElement *element) override;

  private:
    double couplingValue{0};
};

//! The flexibility where the two points have the same contour parameters (closer than
//! 2^-52), else 0: a pure self-compliance.
class JORVAK_EXPORT FlexibilityInfluenceFunction : public InfluenceFunction {
  public:
    FlexibilityInfluenceFunction() = default;
    explicit FlexibilityInfluenceFunction(double value) : flexibility(value) {}
    ~FlexibilityInfluenceFunction() override;
    double operator()(const InfluencePoint &first, const InfluencePoint &second) override;
    //! Flexibility (required).
    void initializeUsingXML(xercesc::DOMElement *element) override;

  private:
    double flexibility{0};
};

}

#endif
