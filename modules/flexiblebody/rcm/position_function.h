#ifndef JORVAK_FLEXIBLEBODY_RCM_POSITION_FUNCTION_H
#define JORVAK_FLEXIBLEBODY_RCM_POSITION_FUNCTION_H

// The bending correction of the spatial beam element in redundant coordinates: eleven
// equations r(x) = 0 in x = (θ0, θ1, θ2, w1(−h/2), w1(h/2), w1'(−h/2), w1'(h/2), w2(−h/2),
// w2(h/2), w2'(−h/2), w2'(h/2)), the reversed Cardan angles of the element frame and the end
// values and slopes of the two bending polynomials, for an element of length h with node
// angles A and B, bending coordinates c1 … c4 (the quarter-point deflections) and chord
// d = r2 − r1. Rows 0 … 4: the frame angles and the end slopes against the node angles; 5, 6:
// the chord across the frame (along n and b); 7 … 10: the quarter-point deflections.
// PositionJacobian is dr/dx (exact with the angle selection M = [I3 0]). Both keep no state;
// evaluate writes into caller storage and allocates nothing (the bending correction's Newton
// steps run at every force evaluation).

#include <memory>

#include "kernel/core/function.h"
#include "matrix/matrices.h"
#include "modules/flexiblebody/angles.h"
#include "modules/flexiblebody/export.h"

namespace JorvakFlexibleBody {

class JORVAK_FLEXIBLEBODY_EXPORT PositionFunction : public Jorvak::Function<talvix::Vec(talvix::Vec)> {
 public:
  PositionFunction(std::shared_ptr<RevCardan> angles, double h, const talvix::Vec3 &A, const talvix::Vec3 &B, double c1,
                   double c2, double c3, double c4, const talvix::RowVec3 &d);
  ~PositionFunction() override;
  talvix::Vec operator()(const talvix::Vec &x) override;
  // r = r(x), 11 values each.
  void evaluate(const double *x, double *r) const;
  // The node angles, bending coordinates and chord of another state (a Function is costly
  // to construct: the transformation keeps one and resets it).
  void setState(const talvix::Vec3 &A, const talvix::Vec3 &B, double c1, double c2, double c3, double c4,
                const talvix::RowVec3 &d);

 private:
  std::shared_ptr<RevCardan> angleParametrisation;
  double elementLength;
  talvix::Vec3 firstNodeAngles, secondNodeAngles;
  double bendingCoordinates[4];
  talvix::RowVec3 chord;
};

class JORVAK_FLEXIBLEBODY_EXPORT PositionJacobian : public Jorvak::Function<talvix::SqrMat(talvix::Vec)> {
 public:
  PositionJacobian(std::shared_ptr<RevCardan> angles, double h, const talvix::RowVec3 &d, const talvix::Mat3x11 &M);
  ~PositionJacobian() override;
  talvix::SqrMat operator()(const talvix::Vec &x) override;
  // J = dr/dx at x (11 values) into J, column-major with leading dimension 11 (every entry
  // written).
  void evaluate(const double *x, double *J) const;
  void setChord(const talvix::RowVec3 &d) { chord = d; }

 private:
  std::shared_ptr<RevCardan> angleParametrisation;
  double elementLength;
  talvix::RowVec3 chord;
  talvix::Mat3x11 angleSelection;
};

} // namespace JorvakFlexibleBody

#endif
