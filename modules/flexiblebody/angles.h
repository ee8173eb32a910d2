#ifndef JORVAK_FLEXIBLEBODY_ANGLES_H
#define JORVAK_FLEXIBLEBODY_ANGLES_H

// Angle parametrisations of a beam cross-section's orientation, q = (α, β, γ): the columns
// t, n, b of the rotation matrix, the "tilde" vectors ñ, b̃ a parametrisation may define,
// their first derivatives X_q (column k: ∂x/∂q_k) and second derivatives X_q2 (columns
// ∂²/∂α², ∂²/∂α∂β, ∂²/∂α∂γ, ∂²/∂β², ∂²/∂β∂γ, ∂²/∂γ²), their time derivatives for rates q̇,
// the angular velocity and T with ω = T·q̇. Cardan: A = R_x(α)·R_y(β)·R_z(γ); RevCardan:
// A = R_z(γ)·R_y(β)·R_x(α). All exact closed forms on fixed-size types: nothing allocates,
// the objects hold no state.

#include "kernel/core/function.h"
#include "matrix/matrices.h"
#include "modules/flexiblebody/export.h"

namespace JorvakFlexibleBody {

using Mat3x6 = talvix::Matrix<talvix::General, talvix::Fixed<3>, talvix::Fixed<6>, double>;

class JORVAK_FLEXIBLEBODY_EXPORT Angles : public Jorvak::Function<talvix::RotMat3(talvix::VecV, double)> {
 public:
  ~Angles() override;
  // The rotation matrix (columns t, n, b); the time is not used.
  talvix::RotMat3 operator()(const talvix::VecV &q, const double &t) override;

  virtual talvix::Vec3 computet(const talvix::Vec3 &q) const = 0;
  virtual talvix::Vec3 computen(const talvix::Vec3 &q) const = 0;
  virtual talvix::Vec3 computeb(const talvix::Vec3 &q) const = 0;
  virtual talvix::Vec3 computentil(const talvix::Vec3 &q) const = 0;
  virtual talvix::Vec3 computebtil(const talvix::Vec3 &q) const = 0;
  virtual talvix::SqrMat3 computetq(const talvix::Vec3 &q) const = 0;
  virtual talvix::SqrMat3 computenq(const talvix::Vec3 &q) const = 0;
  virtual talvix::SqrMat3 computebq(const talvix::Vec3 &q) const = 0;
  virtual talvix::SqrMat3 computentilq(const talvix::Vec3 &q) const = 0;
  virtual talvix::SqrMat3 computebtilq(const talvix::Vec3 &q) const = 0;
  virtual Mat3x6 computetq2(const talvix::Vec3 &q) const = 0;
  virtual Mat3x6 computenq2(const talvix::Vec3 &q) const = 0;
  virtual Mat3x6 computebq2(const talvix::Vec3 &q) const = 0;
  virtual Mat3x6 computentilq2(const talvix::Vec3 &q) const = 0;
  virtual Mat3x6 computebtilq2(const talvix::Vec3 &q) const = 0;
  // ω from Ȧ·Aᵀ (entries (2,1), (0,2), (1,0)), in the frame A is given in.
  virtual talvix::Vec3 computeOmega(const talvix::Vec3 &q, const talvix::Vec3 &qd) const;
  virtual talvix::SqrMat3 computeT(const talvix::Vec3 &q) const;

  // ẋ = X_q·q̇.
  talvix::Vec3 computett(const talvix::Vec3 &q, const talvix::Vec3 &qd) const;
  talvix::Vec3 computent(const talvix::Vec3 &q, const talvix::Vec3 &qd) const;
  talvix::Vec3 computebt(const talvix::Vec3 &q, const talvix::Vec3 &qd) const;
  talvix::Vec3 computentilt(const talvix::Vec3 &q, const talvix::Vec3 &qd) const;
  talvix::Vec3 computebtilt(const talvix::Vec3 &q, const talvix::Vec3 &qd) const;
  // d(X_q)/dt: column j = Σ_k ∂²x/∂q_j∂q_k · q̇_k.
  talvix::SqrMat3 computetqt(const talvix::Vec3 &q, const talvix::Vec3 &qd) const;
  talvix::SqrMat3 computenqt(const talvix::Vec3 &q, const talvix::Vec3 &qd) const;
  talvix::SqrMat3 computebqt(const talvix::Vec3 &q, const talvix::Vec3 &qd) const;
  talvix::SqrMat3 computentilqt(const talvix::Vec3 &q, const talvix::Vec3 &qd) const;
  talvix::SqrMat3 computebtilqt(const talvix::Vec3 &q, const talvix::Vec3 &qd) const;

  virtual int getqSize() const { return 3; }

 protected:
  // ∂^(a+b+c)A / ∂α^a ∂β^b ∂γ^c.
  virtual talvix::SqrMat3 partial(const talvix::Vec3 &q, int a, int b, int c) const = 0;
  // Column col of a derivative of A: the value (orders o), the first derivatives (orders
  // o + e_k), the second ones (orders o + e_j + e_k).
  talvix::Vec3 value(const talvix::Vec3 &q, int col, const int o[3]) const;
  talvix::SqrMat3 first(const talvix::Vec3 &q, int col, const int o[3]) const;
  Mat3x6 second(const talvix::Vec3 &q, int col, const int o[3]) const;
};

// The parametrisations by three elementary rotations: every vector and derivative is a
// column of a partial derivative of the product, exact. The tilde vectors are ∂t/∂β and ∂t/∂γ.
class JORVAK_FLEXIBLEBODY_EXPORT RotationSequenceAngles : public Angles {
 public:
  ~RotationSequenceAngles() override;
  talvix::Vec3 computet(const talvix::Vec3 &q) const override;
  talvix::Vec3 computen(const talvix::Vec3 &q) const override;
  talvix::Vec3 computeb(const talvix::Vec3 &q) const override;
  talvix::Vec3 computentil(const talvix::Vec3 &q) const override;
  talvix::Vec3 computebtil(const talvix::Vec3 &q) const override;
  talvix::SqrMat3 computetq(const talvix::Vec3 &q) const override;
  talvix::SqrMat3 computenq(const talvix::Vec3 &q) const override;
  talvix::SqrMat3 computebq(const talvix::Vec3 &q) const override;
  talvix::SqrMat3 computentilq(const talvix::Vec3 &q) const override;
  talvix::SqrMat3 computebtilq(const talvix::Vec3 &q) const override;
  Mat3x6 computetq2(const talvix::Vec3 &q) const override;
  Mat3x6 computenq2(const talvix::Vec3 &q) const override;
  Mat3x6 computebq2(const talvix::Vec3 &q) const override;
  Mat3x6 computentilq2(const talvix::Vec3 &q) const override;
  Mat3x6 computebtilq2(const talvix::Vec3 &q) const override;
};

// A = R_x(α)·R_y(β)·R_z(γ). No tilde vectors: zeros, each call with a warning.
class JORVAK_FLEXIBLEBODY_EXPORT Cardan : public RotationSequenceAngles {
 public:
  ~Cardan() override;
  talvix::Vec3 computentil(const talvix::Vec3 &q) const override;
  talvix::Vec3 computebtil(const talvix::Vec3 &q) const override;
  talvix::SqrMat3 computentilq(const talvix::Vec3 &q) const override;
  talvix::SqrMat3 computebtilq(const talvix::Vec3 &q) const override;
  Mat3x6 computentilq2(const talvix::Vec3 &q) const override;
  Mat3x6 computebtilq2(const talvix::Vec3 &q) const override;
  // ω = α̇ e_x + β̇ R_x(α) e_y + γ̇ R_x(α) R_y(β) e_z.
  talvix::Vec3 computeOmega(const talvix::Vec3 &q, const talvix::Vec3 &qd) const override;
  talvix::SqrMat3 computeT(const talvix::Vec3 &q) const override;

 protected:
  talvix::SqrMat3 partial(const talvix::Vec3 &q, int a, int b, int c) const override;

 private:
  void warnTilde() const;
};

// A = R_z(γ)·R_y(β)·R_x(α); ñ = ∂t/∂β, b̃ = ∂t/∂γ.
class JORVAK_FLEXIBLEBODY_EXPORT RevCardan : public RotationSequenceAngles {
 public:
  ~RevCardan() override;

 protected:
  talvix::SqrMat3 partial(const talvix::Vec3 &q, int a, int b, int c) const override;
};

} // namespace JorvakFlexibleBody

#endif
