#ifndef JORVAK_FLEXIBLEBODY_CONTOURS_NEUTRAL_NURBS_CURVES_H
#define JORVAK_FLEXIBLEBODY_CONTOURS_NEUTRAL_NURBS_CURVES_H

// The neutral curves: each interpolates one nodal quantity of a body (world positions,
// world velocities, positions relative to a floating frame, angles, angle rates) over a list
// of the body's node numbers by a kernel NURBS curve, and evaluates it at a contour parameter.
// They are plain objects owned by a neutral contour, never model elements.
//
// Protocol: construct; computeCurve(false) once, when the body's initial state is known (the
// full interpolation, which keeps the collocation factor); then per state resetUpToDate and
// any number of evaluations, of which the first refits the control points from the kept
// factor (one back substitution, knots and parameters unchanged). evalLocalPosition never
// refreshes.
//
// Node numbers are the body's numbers, not indices; a number the body does not have is an
// error naming the number and the body (at the first interpolation). Interpolation failures
// are the kernel curve's ("Degree is too small!", "The degree specified should be smaller or
// equal than Q.rows()-1\n"); a tangent asked where the curve's derivative vanishes or is not
// finite is an error naming the parameter.

#include <memory>

#include "kernel/numerics/nurbs_curve.h"
#include "matrix/atom.h"
#include "matrix/matrices.h"
#include "modules/flexiblebody/export.h"

namespace Jorvak {
class ContourFrame;
class Element;
} // namespace Jorvak

namespace JorvakFlexibleBody {

class Cardan;

class JORVAK_FLEXIBLEBODY_EXPORT NeutralNurbs1s : virtual public talvix::Atom {
 public:
  NeutralNurbs1s(Jorvak::Element *element, const talvix::VecInt &nodes, double nodeOffset, double uMin, double uMax,
                 int degU, bool openStructure);
  ~NeutralNurbs1s() override;

  // Rebuilds the node list from the body and refits (refitOnly, after a full interpolation)
  // or interpolates anew, open or closed by openStructure.
  virtual void computeCurve(bool refitOnly);
  // Writes the evaluated quantity into the frame (position and velocity curves only).
  virtual void update(Jorvak::ContourFrame *frame) = 0;
  // The parameters of the interpolated rows (n open, n + degU closed).
  virtual talvix::Vec getuVec();
  virtual void buildNodelist() = 0;
  void resetUpToDate() { updateCurve = true; }

  const talvix::MatVx3 &getNodelist() const { return nodelist; }
  const Jorvak::NurbsCurve &getCurve() const { return curve; }
  bool isUpToDate() const { return !updateCurve; }

 protected:
  // buildNodelist, then a refit or a full interpolation, open or closed.
  void interpolate(bool refitOnly, bool open);
  void refresh() {
    if (updateCurve) computeCurve(true);
  }
  // The rounding level of a derivative by the parameter: below it the nodes coincide.
  double derivativeNoise() const;
  // The body's index of the i-th node number (a located error for a number it lacks).
  int nodeIndex(int i) const;
  [[noreturn]] void notSupported(const char *who) const;

  Jorvak::NurbsCurve curve;
  Jorvak::Element *element;
  talvix::VecInt nodes;
  double nodeOffset;
  talvix::MatVx3 nodelist;
  double uMin, uMax;
  int degU;
  bool openStructure;
  bool updateCurve{true};
};

// World positions of the nodes. The frame's columns: normal Ws × b, tangent Ws, second
// tangent (Ws × b) × Ws, b the binormal direction set by the owner (zero until set).
class JORVAK_FLEXIBLEBODY_EXPORT NeutralNurbsPosition1s : public NeutralNurbs1s {
 public:
  using NeutralNurbs1s::NeutralNurbs1s;
  ~NeutralNurbsPosition1s() override;

  void update(Jorvak::ContourFrame *frame) override;
  void buildNodelist() override;
  virtual void updatePositionNormal(Jorvak::ContourFrame *frame);
  virtual void updatePositionFirstTangent(Jorvak::ContourFrame *frame);
  virtual void updatePositionSecondTangent(Jorvak::ContourFrame *frame);
  // Stores b / |b|.
  virtual void setBinormalDir(const talvix::Vec3 &b);

  talvix::Vec3 evalPosition(double s);
  // The unit tangent.
  talvix::Vec3 evalWs(double s);
  // (Ws × b) × Ws, not normalised.
  talvix::Vec3 evalWt(double s);
  const talvix::Vec3 &getBinormalDir() const { return binormalDir; }

 protected:
  talvix::Vec3 binormalDir;
};

// World velocities of the nodes; update sets the frame's velocity at evalEta (the frame's
// position brought up to date first).
class JORVAK_FLEXIBLEBODY_EXPORT NeutralNurbsVelocity1s : public NeutralNurbs1s {
 public:
  using NeutralNurbs1s::NeutralNurbs1s;
  ~NeutralNurbsVelocity1s() override;
  void update(Jorvak::ContourFrame *frame) override;
  void buildNodelist() override;
  talvix::Vec3 evalVelocity(double s);
};

// Node positions relative to the floating frame of a FlexibleBodyLinearExternalFFR; every
// rebuild of the node list is written to the Info stream.
class JORVAK_FLEXIBLEBODY_EXPORT NeutralNurbsLocalPosition1s : public NeutralNurbs1s {
 public:
  using NeutralNurbs1s::NeutralNurbs1s;
  ~NeutralNurbsLocalPosition1s() override;
  // Refused: this curve places no frame.
  void update(Jorvak::ContourFrame *frame) override;
  void buildNodelist() override;
  // The curve's point, without refresh.
  talvix::Vec3 evalLocalPosition(double s) const;
};

// Node angles of a FlexibleBody (getAngles), one closing row more: the last node's angles
// with 2π off the third. Always an open curve over [uMin, uMax]; read staggered by
// nodeOffset.
class JORVAK_FLEXIBLEBODY_EXPORT NeutralNurbsAngle1s : public NeutralNurbs1s {
 public:
  NeutralNurbsAngle1s(Jorvak::Element *element, const talvix::VecInt &nodes, double nodeOffset, double uMin,
                      double uMax, int degU, bool openStructure);
  ~NeutralNurbsAngle1s() override;
  void computeCurve(bool refitOnly) override;
  // Refused: this curve places no frame.
  void update(Jorvak::ContourFrame *frame) override;
  void buildNodelist() override;
  virtual void updateAngleNormal(Jorvak::ContourFrame *frame);
  virtual void updateAngleFirstTangent(Jorvak::ContourFrame *frame);
  virtual void updateAngleSecondTangent(Jorvak::ContourFrame *frame);
  // The angles at s: the curve at s − nodeOffset, or s + uMax − nodeOffset below the offset.
  talvix::Vec3 calculateStaggeredAngle(double s);

 protected:
  std::shared_ptr<Cardan> angleParametrisation;
};

// Node angle rates of a FlexibleBody (getDerivativeOfAngles); always open.
class JORVAK_FLEXIBLEBODY_EXPORT NeutralNurbsDotangle1s : public NeutralNurbs1s {
 public:
  using NeutralNurbs1s::NeutralNurbs1s;
  ~NeutralNurbsDotangle1s() override;
  void computeCurve(bool refitOnly) override;
  // Refused: this curve places no frame.
  void update(Jorvak::ContourFrame *frame) override;
  void buildNodelist() override;
  talvix::Vec3 evalAngleRates(double s);
};

// Whether d has a direction, a length above `noise` (the rounding level of the quantity
// it derives from); then unit = d / |d|.
bool unitVector(const talvix::Vec3 &d, talvix::Vec3 &unit, double noise = 0);

} // namespace JorvakFlexibleBody

#endif
