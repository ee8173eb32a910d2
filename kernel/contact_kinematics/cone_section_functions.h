#ifndef JORVAK_CONTACT_KINEMATICS_CONE_SECTION_FUNCTIONS_H
#define JORVAK_CONTACT_KINEMATICS_CONE_SECTION_FUNCTIONS_H

// The cone section (ellipse or hyperbola) in which a circle's plane cuts a frustum, seen
// from the circle's centre: the section point of parameter x is
//   Wd_SC + a cos x c1 + b sin x c2   (ellipse, x an angle)
//   Wd_SC + a cosh x c1 + b sinh x c2 (hyperbola, x the hyperbolic parameter)
//   Wd_SC + a x^2 c1 + b x c2          (parabola, x the coordinate across its axis)
// with Wd_SC running from the circle's centre to the section's centre. The root function is
// the negative derivative of the squared distance of the section point from the centre; its
// roots are the points of extremal distance. c1 and c2 are taken as orthonormal.

#include "kernel/core/function.h"
#include "matrix/matrices.h"

namespace Jorvak {

class JORVAK_EXPORT FuncPairConeSectionCircle : public Function<double(double)> {
 public:
  FuncPairConeSectionCircle(double R, double a, double b, bool sectionInside)
      : R(R), a(a), b(b), sectionInside(sectionInside) {}
  ~FuncPairConeSectionCircle() override;
  // From the circle's centre to the section point of parameter x.
  virtual talvix::Vec3 evalWrD(const double &x) = 0;
  // Signed distance of the section point from the circle: positive when clear of it.
  double operator[](const double &x);

  double R, a, b;
  bool sectionInside;
  talvix::Vec3 c1, c2, Wd_SC;
};

class JORVAK_EXPORT FuncPairEllipseCircle : public FuncPairConeSectionCircle {
 public:
  FuncPairEllipseCircle(double R, double a, double b, bool sectionInside)
      : FuncPairConeSectionCircle(R, a, b, sectionInside) {}
  ~FuncPairEllipseCircle() override;
  double operator()(const double &x) override;
  talvix::Vec3 evalWrD(const double &x) override;
};

class JORVAK_EXPORT FuncPairHyperbolaCircle : public FuncPairConeSectionCircle {
 public:
  FuncPairHyperbolaCircle(double R, double a, double b, bool sectionInside)
      : FuncPairConeSectionCircle(R, a, b, sectionInside) {}
  ~FuncPairHyperbolaCircle() override;
  double operator()(const double &x) override;
  talvix::Vec3 evalWrD(const double &x) override;
};

class JORVAK_EXPORT FuncPairParabolaCircle : public FuncPairConeSectionCircle {
 public:
  FuncPairParabolaCircle(double R, double a, double b, bool sectionInside)
      : FuncPairConeSectionCircle(R, a, b, sectionInside) {}
  ~FuncPairParabolaCircle() override;
  double operator()(const double &x) override;
  talvix::Vec3 evalWrD(const double &x) override;
};

// The derivatives of the root functions by x, for the Newton method.
class JORVAK_EXPORT JacobianPairConeSectionCircle : public Function<double(double)> {
 public:
  JacobianPairConeSectionCircle(double a, double b) : a(a), b(b) {}
  ~JacobianPairConeSectionCircle() override;

  double a, b;
  talvix::Vec3 c1, c2, Wd_SC;
};

class JORVAK_EXPORT JacobianPairEllipseCircle : public JacobianPairConeSectionCircle {
 public:
  JacobianPairEllipseCircle(double a, double b) : JacobianPairConeSectionCircle(a, b) {}
  ~JacobianPairEllipseCircle() override;
  double operator()(const double &x) override;
};

class JORVAK_EXPORT JacobianPairHyperbolaCircle : public JacobianPairConeSectionCircle {
 public:
  JacobianPairHyperbolaCircle(double a, double b) : JacobianPairConeSectionCircle(a, b) {}
  ~JacobianPairHyperbolaCircle() override;
  double operator()(const double &x) override;
};

class JORVAK_EXPORT JacobianPairParabolaCircle : public JacobianPairConeSectionCircle {
 public:
  JacobianPairParabolaCircle(double a, double b) : JacobianPairConeSectionCircle(a, b) {}
  ~JacobianPairParabolaCircle() override;
  double operator()(const double &x) override;
};

} // namespace Jorvak

#endif
