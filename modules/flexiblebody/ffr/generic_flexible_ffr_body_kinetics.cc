// Floating-frame-of-reference body kinetics: Mb and hb in K's axes, their projection onto
// the body's velocities, the nodal stresses, the plot step and the inverse-kinetics joint.
#include "modules/flexiblebody/ffr/generic_flexible_ffr_body.h"

#include <cmath>

#include "kernel/core/dynamic_system.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/environment.h"
#include "kernel/core/plot_feature.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "kernel/links/joint.h"
#include "modules/flexiblebody/plot_features.h"
#include "visualisation/flexible_body.h"

using namespace std;
using namespace talvix;

namespace JorvakFlexibleBody {

// Sizes Mb and hb and writes the blocks of Mb that do not change with the state. Rows 0 to 2 are
// translation, 3 to 5 rotation and 6 onwards the elastic coordinates; hb, Kj and the rows of KJ
// follow the same order. Entries go into the lower triangle of the symmetric storage. updateMb
// leaves the mass diagonal and the elastic block alone, so this has to run before it.
void GenericFlexibleFfrBody::prefillMassMatrix() {
  Mb = SymMatV(ne + 6);
  hb = VecV(ne + 6);
  for (int i = 0; i < 3; ++i) Mb(i, i) = mass;
  for (int i = 0; i < ne; ++i) {
    // These values stay in force when there is no first-order translational coupling, because
    // updateMb rewrites the block just when that array is filled.
    for (int a = 0; a < 3; ++a) Mb(6 + i, a) = translationalCouplingMatrixOfZerothOrder(i, a);
    for (int k = 0; k <= i; ++k) Mb(6 + i, 6 + k) = elasticMassMatrix(i, k);
  }
}

// Evaluates Mb and hb for the current state in one pass. The order matters: the terms of hb reuse
// c, I_K and the coupling blocks written to Mb further up, so those have to be current before hb
// is assembled.
void GenericFlexibleFfrBody::updateMb() {
  const VecV &qE = evalElasticCoordinates();
  // uERel is read directly, not through an eval method, so it has to be refreshed here first.
  if (updu) updateGeneralizedVelocities();
  const VecV &uE = uERel;
  const VecV &qdE = evalElasticCoordinatesDerivative();
  const int n = ne;

  // Static moment c = d + C·q_E and inertia tensor I_K.
  Vec3 c = positionIntegral;
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < 3; ++a) c(a) += shapeFunctionIntegral(a, i) * qE(i);
  SqrMat3 IK;
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) IK(a, b) = inertiaTensorOfZerothOrder(a, b);
  // Adds the terms linear and quadratic in q_E. With qE = (2, 0), the pass i = 0 adds 2 times the
  // first-order tensor 0 and 4 times the second-order tensor [0][0]; the pass i = 1 is skipped,
  // since each of its terms carries the factor qi. The second-order part goes into the upper
  // triangle alone, which is why the mirroring afterwards is needed.
  for (int i = 0; i < n; ++i) {
    const double qi = qE(i);
    if (qi == 0) continue;
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) IK(a, b) += inertiaTensorOfFirstOrderArray[i](a, b) * qi;
    for (int j = 0; j < n; ++j) {
      const double qij = qi * qE(j);
      const SqrMat3 &J2 = inertiaTensorOfSecondOrderArray[i][j];
      for (int a = 0; a < 3; ++a)
        for (int b = a; b < 3; ++b) IK(a, b) += J2(a, b) * qij;
    }
  }
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < a; ++b) IK(a, b) = IK(b, a);  // the upper triangle's sum, mirrored

  // Mb(R, T) = c̃, Mb(R, R) = I_K.
  Mb(3, 0) = 0;
  // The block is the matrix of the cross product with c: for c = (1, 2, 3) its rows are (0, -3,
  // 2), (3, 0, -1) and (-2, 1, 0).
  Mb(3, 1) = -c(2);
  Mb(3, 2) = c(1);
  Mb(4, 0) = c(2);
  Mb(4, 1) = 0;
  Mb(4, 2) = -c(0);
  Mb(5, 0) = -c(1);
  Mb(5, 1) = c(0);
  Mb(5, 2) = 0;
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b <= a; ++b) Mb(3 + a, 3 + b) = IK(a, b);

  // Couplings Cr (ne x 3) and Ct.
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) {
      double s = rotationalCouplingMatrixOfZerothOrder(i, k);
      const SqrMatV &Cr1 = rotationalCouplingMatrixOfFirstOrderArray[k];
      for (int j = 0; j < n; ++j) s += Cr1(i, j) * qE(j);
      Mb(6 + i, 3 + k) = s;
    }
  const bool firstOrderCt = !translationalCouplingMatrixOfFirstOrderArray.empty();
  if (firstOrderCt)
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < 3; ++k) {
        double s = translationalCouplingMatrixOfZerothOrder(i, k);
        const SqrMatV &Ct1 = translationalCouplingMatrixOfFirstOrderArray[k];
        for (int j = 0; j < n; ++j) s += Ct1(i, j) * qE(j);
        Mb(6 + i, k) = s;
      }

  // ω of K in K's axes and its quadratic terms.
  const SqrMat3 &AWK = K->evalOrientation();
  const Vec3 &WomK = K->evalAngularVelocity();
  Vec3 om;
  for (int a = 0; a < 3; ++a) om(a) = AWK(0, a) * WomK(0) + AWK(1, a) * WomK(1) + AWK(2, a) * WomK(2);
  // The products are ordered 11, 22, 33, 12, 23, 13, and the columns of the centrifugal matrices
  // have to follow the same order. For om = (1, 2, 3) this gives 1, 4, 9, 2, 6, 3.
  const double omq[6] = {om(0) * om(0), om(1) * om(1), om(2) * om(2), om(0) * om(1), om(1) * om(2), om(0) * om(2)};

  // hω(T) = −ω̃ω̃c − 2ω̃(Ctᵀ·u_E).
  Vec3 Ctu;
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < 3; ++a) Ctu(a) += Mb(6 + i, a) * uE(i);
  const auto crossOm = [&](const Vec3 &x) {
    Vec3 y(NONINIT);
    y(0) = om(1) * x(2) - om(2) * x(1);
    y(1) = om(2) * x(0) - om(0) * x(2);
    y(2) = om(0) * x(1) - om(1) * x(0);
    return y;
  };
  const Vec3 oc = crossOm(c);
  const Vec3 ooc = crossOm(oc);
  const Vec3 oCtu = crossOm(Ctu);
  // Gravity in K's axes.
  if (!gravity) gravity = &dynamicSystemSolver->getJorvakEnvironment()->getAccelerationOfGravity();
  Vec3 gK;
  for (int a = 0; a < 3; ++a) gK(a) = AWK(0, a) * (*gravity)(0) + AWK(1, a) * (*gravity)(1) + AWK(2, a) * (*gravity)(2);
  // With om = (0, 0, 2) and c = (1, 0, 0), oc is (0, 2, 0) and ooc is (-4, 0, 0), so the first
  // term is +4 along x, pointing outwards from the axis of rotation.
  for (int a = 0; a < 3; ++a) hb(a) = -ooc(a) - 2 * oCtu(a) + mass * gK(a);

  // hω(R) = −ω̃(I_K·ω) − G·ω, G = Σ_i (Gr₀,i + Σ_j Gr₁,ji q_j) u_i; hg(R) = c × g_K.
  Vec3 Iom;
  for (int a = 0; a < 3; ++a) Iom(a) = IK(a, 0) * om(0) + IK(a, 1) * om(1) + IK(a, 2) * om(2);
  const Vec3 oIom = crossOm(Iom);
  SqrMat3 G;
  for (int i = 0; i < n; ++i) {
    const double ui = uE(i);
    if (ui == 0) continue;
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) G(a, b) += gyroscopicMatrixOfZerothOrderArray[i](a, b) * ui;
    for (int j = 0; j < n; ++j) {
      const double s = qE(j) * ui;
      if (s == 0) continue;
      // The first index belongs to the coordinate q_j and the second to the velocity u_i; swapping
      // them would pair the matrices with the wrong factors.
      const SqrMat3 &G1 = gyroscopicMatrixOfFirstOrderArray[j][i];
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) G(a, b) += G1(a, b) * s;
    }
  }
  Vec3 cg(NONINIT);
  cg(0) = c(1) * gK(2) - c(2) * gK(1);
  cg(1) = c(2) * gK(0) - c(0) * gK(2);
  cg(2) = c(0) * gK(1) - c(1) * gK(0);
  for (int a = 0; a < 3; ++a)
    hb(3 + a) = -oIom(a) - (G(a, 0) * om(0) + G(a, 1) * om(1) + G(a, 2) * om(2)) + cg(a);

  // hω(E) = −Gu·ω − Oe·ω̂, hg(E) = Ct·g_K, minus the elastic and damping forces.
  updateElasticForces(qE, qdE);
  for (int i = 0; i < n; ++i) {
    double s = 0;
    for (int k = 0; k < 3; ++k) {
      double Gu = 0;
      const SqrMatV &Ge = elasticGyroscopicMatrixArray[k];
      for (int j = 0; j < n; ++j) Gu += Ge(i, j) * uE(j);
      s -= Gu * om(k);
      s += Mb(6 + i, k) * gK(k);
    }
    // The elastic rows get one centrifugal term for each of the six products in omq, with a
    // coefficient that is itself linear in q_E.
    for (int k = 0; k < 6; ++k) {
      double Oe = centrifugalMatrixOfZerothOrder(i, k);
      const SqrMatV &O1 = centrifugalMatrixOfFirstOrderArray[k];
      for (int j = 0; j < n; ++j) Oe += O1(i, j) * qE(j);
      s -= Oe * omq[k];
    }
    hb(6 + i) = s - elastic(i);
  }
  // updateM and updateh both test this flag, so whichever runs first pays for the evaluation and
  // the other reuses Mb and hb.
  updMb = false;
}

// K_q·q_E + De·q̇_E (+ De₀ + De₁·q_E) into `elastic`, the nonlinear stiffness contracted on
// q_E first: Σ_l q_l·(K1_l·q_E) + Σ_l Σ_m q_l·q_m·(K2_lm·q_E), matrix-vector products only.
void GenericFlexibleFfrBody::updateElasticForces(const VecV &qE, const VecV &qdE) {
  const int n = ne;
  const double *q_ = qE.begin(), *qd_ = qdE.begin();
  for (int i = 0; i < n; ++i) {
    // The dense matrices are stored row by row, so row i starts at entry i·n. The cast makes the
    // product a size_t and keeps it from overflowing int.
    const double *k = &denseStiffness[static_cast<size_t>(i) * n];
    double e = initialStressIntegral.size() ? initialStressIntegral(i) : 0;
    for (int j = 0; j < n; ++j) e += k[j] * q_[j];
    if (!denseDamping.empty()) {
      const double *d = &denseDamping[static_cast<size_t>(i) * n];
      for (int j = 0; j < n; ++j) e += d[j] * qd_[j];
    }
    if (nonlinearInitialStressIntegral.rows())
      for (int j = 0; j < n; ++j) e += nonlinearInitialStressIntegral(i, j) * q_[j];
    // Assigned, not added: this drops the values of the previous call. The nonlinear terms are
    // added on top, so this loop has to come first.
    elastic(i) = e;
  }
  const auto addTimesq = [&](const SqrMatV &A, double c) {
    if (c == 0) return;
    for (int i = 0; i < n; ++i) {
      double s = 0;
      for (int j = 0; j < n; ++j) s += A(i, j) * q_[j];
      elastic(i) += c * s;
    }
  };
  // For one coordinate with K = 10, K1 = 2, K2 = 1 and q = 3, the linear part is 30, the
  // first-order part 3·(2·3) = 18 and the second-order part 9·(1·3) = 27, together 75.
  for (size_t l = 0; l < stiffnessMatrixOfFirstOrderArray.size(); ++l) {
    const double ql = q_[l];
    addTimesq(stiffnessMatrixOfFirstOrderArray[l], ql);
    if (!stiffnessMatrixOfSecondOrderArray.empty())
      for (size_t m = 0; m < stiffnessMatrixOfSecondOrderArray[l].size(); ++m)
        addTimesq(stiffnessMatrixOfSecondOrderArray[l][m], ql * q_[m]);
  }
}

// A body that only deforms has K = R, a frame that does not move: ω, Kj and K's Jacobians
// vanish, so h[0] takes only the elastic rows, Ct·g_K minus the elastic forces.
void GenericFlexibleFfrBody::updatehOfDeformation() {
  const VecV &qE = evalElasticCoordinates();
  const VecV &qdE = evalElasticCoordinatesDerivative();
  updateElasticForces(qE, qdE);
  // The pointer is fetched once and kept, while the vector behind it is read anew at each
  // evaluation.
  if (!gravity) gravity = &dynamicSystemSolver->getJorvakEnvironment()->getAccelerationOfGravity();
  const SqrMat3 &AWK = K->evalOrientation();
  Vec3 gK;
  for (int a = 0; a < 3; ++a) gK(a) = AWK(0, a) * (*gravity)(0) + AWK(1, a) * (*gravity)(1) + AWK(2, a) * (*gravity)(2);
  // The elastic rows are the last ne entries of h[0], so the offset skips whatever precedes them.
  const int off = hSize[0] - ne;
  for (int i = 0; i < ne; ++i) {
    double s = -elastic(i);
    for (int a = 0; a < 3; ++a) s += translationalCouplingMatrixOfZerothOrder(i, a) * gK(a);
    h[0](off + i) += s;
  }
  requireFinite(h[0], "generalized force vector h");
}

// Projects Mb onto the generalized velocities as KJ[0]ᵀ·Mb·KJ[0]. Forming MbKJ first avoids
// repeating the inner product with Mb for each entry of M. The result is added, so contributions
// already in M are kept.
void GenericFlexibleFfrBody::updateM() {
  if (updMb) updateMb();
  if (updKJ[0]) updateKJ0();
  const int h0 = hSize[0], n6 = ne + 6;
  // MbKJ = Mb·KJ[0], then M += KJ[0]ᵀ·MbKJ over the lower triangle.
  for (int k = 0; k < h0; ++k)
    for (int r = 0; r < n6; ++r) {
      double s = 0;
      for (int l = 0; l < n6; ++l) s += Mb(r, l) * KJ[0](l, k);
      MbKJ(r, k) = s;
    }
  for (int k = 0; k < h0; ++k)
    for (int i = k; i < h0; ++i) {
      double s = 0;
      for (int r = 0; r < n6; ++r) s += KJ[0](r, i) * MbKJ(r, k);
      M(i, k) += s;
    }
  requireFinite(M, "mass matrix M");
}

// Projects hb minus Mb times an acceleration onto the columns of KJ[j]. For j = 0 the acceleration
// is just Kj, the part free of the unknown generalized accelerations, whose share is carried by M.
// For any other j those accelerations are taken as known from evaludall, so the full inertia force
// enters h[j]. The shortcut for a constant mass matrix applies to j = 0 alone.
void GenericFlexibleFfrBody::updateh(int j) {
  if (j == 0 && massMatrixConstant) {
    updatehOfDeformation();
    return;
  }
  if (updMb) updateMb();
  if (updKJ[0]) updateKJ0();
  const int n6 = ne + 6;
  if (j == 0) {
    for (int r = 0; r < n6; ++r) acc(r) = Kj(r);
  } else {
    if (updKJ[1]) updateKJ1();
    const Vec &a = evaludall();
    for (int r = 0; r < n6; ++r) {
      double s = Kj(r);
      for (int k = 0; k < hSize[0]; ++k) s += KJ[0](r, k) * a(k);
      acc(r) = s;
    }
  }
  for (int r = 0; r < n6; ++r) {
    double s = hb(r);
    for (int l = 0; l < n6; ++l) s -= Mb(r, l) * acc(l);
    // The residual is completed for all rows before the projection, because each entry of h[j]
    // sums over the whole of it.
    work(r) = s;
  }
  const MatV &J = KJ[j];
  for (int k = 0; k < hSize[j]; ++k) {
    double s = 0;
    for (int r = 0; r < n6; ++r) s += J(r, k) * work(r);
    h[j](k) += s;
  }
  requireFinite(h[j], "generalized force vector h");
}

// Recomputes the cached stress of node i as the initial stress plus (S + Σ_j N_j·q_j)·q_E. With S
// = 100, N = 10 and q = 0.5 for a single coordinate, T is 105 and the added stress 52.5. A node
// whose stress matrix has no columns keeps its initial stress.
void GenericFlexibleFfrBody::updateStresses(int i) {
  Vec6 &s = nodalStresses[i];
  s = nodalInitialStressArray[i];
  if (!nodalStressMatrixArray.empty() && nodalStressMatrixArray[i].cols() > 0) {
    const VecV &qE = evalElasticCoordinates();
    const Mat6xV &S = nodalStressMatrixArray[i];
    const bool nonlinear = !nodalNonlinearStressMatrixArray.empty() && !nodalNonlinearStressMatrixArray[i].empty();
    for (int a = 0; a < 6; ++a)
      for (int k = 0; k < ne; ++k) {
        double T = S(a, k);
        if (nonlinear)
          for (size_t j = 0; j < nodalNonlinearStressMatrixArray[i].size() && static_cast<int>(j) < ne; ++j)
            T += nodalNonlinearStressMatrixArray[i][j](a, k) * qE(static_cast<int>(j));
        s(a) += T * qE(k);
      }
  }
  updNodalStress[i] = false;
}

// The von Mises stress, with the normal components in entries 0 to 2 and the shear components in 3
// to 5. Pure tension (100, 0, 0, 0, 0, 0) gives sqrt(0.5·20000) = 100.
double GenericFlexibleFfrBody::equivalentStress(const Vec6 &s) {
  const double a = s(0) - s(1), b = s(1) - s(2), c = s(2) - s(0);
  return std::sqrt(0.5 * (a * a + b * b + c * c) + 3 * (s(3) * s(3) + s(4) * s(4) + s(5) * s(5)));
}

double GenericFlexibleFfrBody::evalTotalDisplacement(int i) {
  const Vec3 &u_ = evalNodalDisplacement(i);
  return std::sqrt(u_(0) * u_(0) + u_(1) * u_(1) + u_(2) * u_(2));
}

// Values are grouped by quantity and then by node: all displacements, all stresses, then all
// equivalent stresses. Any list of column names has to keep this order and the same feature tests,
// or the columns shift.
void GenericFlexibleFfrBody::plot() {
  if (getPlotFeature(Jorvak::plotRecursive)) {
    if (getPlotFeature(nodalDisplacement))
      for (int i : plotNodeNumbers) {
        const Vec3 &d = evalNodalDisplacement(i);
        for (int a = 0; a < 3; ++a) plotVector.push_back(d(a));
      }
    if (getPlotFeature(nodalStress))
      for (int i : plotNodeNumbers) {
        const Vec6 &s = evalNodalStress(i);
        for (int a = 0; a < 6; ++a) plotVector.push_back(s(a));
      }
    if (getPlotFeature(nodalEquivalentStress))
      for (int i : plotNodeNumbers) plotVector.push_back(equivalentStress(evalNodalStress(i)));
  }
  if (getPlotFeature(Jorvak::glimra) && glimraBody) {
    auto *body = dynamic_cast<Glimra::FlexibleBody *>(glimraBody.get());
    if (body) {
      vector<double> row;
      // A row is the time followed by x, y, z and a colour value per node, so two nodes give 1 +
      // 4·2 = 9 numbers.
      row.reserve(1 + 4 * glimraNodeNumbers.size());
      row.push_back(getTime());
      for (int i : glimraNodeNumbers) {
        const Vec3 &r = evalNodalPosition(i);
        row.push_back(r(0));
        row.push_back(r(1));
        row.push_back(r(2));
        row.push_back(evalColor(glimraColorRepresentation, i));
      }
      body->append(row);
    }
  }
  NodeBasedBody::plot();
}

// Creates a joint that ties K to R, so that the forces and moments between the two frames can be
// computed. The parent has to be a dynamic system, otherwise this throws before anything is
// allocated.
void GenericFlexibleFfrBody::setUpInverseKinetics() {
  auto *system = dynamic_cast<Jorvak::DynamicSystem *>(parent);
  if (!system) throwError("The body is not part of a system: no inverse-kinetics joint can be created.");
  const Element *owner = R ? R->getParent() : nullptr;
  auto *joint = new Jorvak::InverseKineticsJoint("Joint_" + (owner ? owner->getName() : string()) + "_" + name);
  system->addInverseKineticsLink(joint);
  const Mat3xV identity(3, EYE);
  // Three force and three moment directions, each with a bilateral law, cover all six relative
  // motions between R and K.
  joint->setForceDirection(identity);
  joint->setMomentDirection(identity);
  joint->setForceLaw(new Jorvak::BilateralConstraint);
  joint->setMomentLaw(new Jorvak::BilateralConstraint);
  joint->connect(R, K);
  joint->setBody(this);
  joint->setPlotFeature(Jorvak::generalizedRelativePosition, false);
  joint->setPlotFeature(Jorvak::generalizedRelativeVelocity, false);
}

} // namespace JorvakFlexibleBody
