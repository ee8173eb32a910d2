// The reader of FlexibleFfrBody and its damping set-up.
#include "modules/flexiblebody/ffr/flexible_ffr_body.h"

#include <algorithm>
#include <cmath>

#include "kernel/core/admissible.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/xml_util.h"
#include "matrix/linear_algebra.h"
#include "modules/flexiblebody/ffr/model_data_readers.h"
#include "modules/flexiblebody/namespace.h"
#include "visualisation/flexible_body.h"
#include "visualisation/object_factory.h"

using namespace std;
using namespace talvix;

namespace JorvakFlexibleBody {

JORVAK_OBJECTFACTORY_REGISTERCLASS(flexibleBodyNamespace, FlexibleFfrBody)

FlexibleFfrBody::~FlexibleFfrBody() = default;

void FlexibleFfrBody::setGlimraFlexibleBody(const shared_ptr<Glimra::FlexibleBody> &body) { glimraBody = body; }

namespace {

using namespace ModelDataReaders;

// Yields null when the element has no such child, which is how the callers tell an optional entry
// that is absent.
xercesc::DOMElement *child(xercesc::DOMElement *element, const char *name) {
  return Plexary::wrapElement(element)->getFirstElementChildNamed(flexibleBodyNamespace % name);
}

// The list form `name` + "Array" when present, else the single-matrix form `name` cut by
// `cut`; neither: the member stays.
template <class T, class Cut>
void readEither(xercesc::DOMElement *element, const string &name, T &member, Cut cut) {
  // The list form is looked up first, so it wins when both forms are present. The value type of
  // the member decides which matrix type is read for each list entry.
  if (auto *e = child(element, (name + "Array").c_str()))
    member = readList<typename T::value_type>(e);
  else if (auto *e = child(element, name.c_str()))
    member = cut(e);
}

template <class T, class Cut>
void readEither2D(xercesc::DOMElement *element, const string &name, T &member, Cut cut) {
  // As readEither, but for a list of rows of matrices, so the matrix type sits one level deeper in
  // the member's type.
  if (auto *e = child(element, (name + "Array").c_str()))
    member = readRows<typename T::value_type::value_type>(e);
  else if (auto *e = child(element, name.c_str()))
    member = cut(e);
}

// The integrals of one body's mass: ∫r·rᵀdm has no negative ∫x²dm, and by Cauchy–Schwarz
// (∫x·y dm)² ≤ ∫x²dm·∫y²dm and (∫x dm)² ≤ m·∫x²dm. A relative margin lets the equality of a point
// mass, rounded, pass.
void requireMassIntegrals(const xercesc::DOMElement *pi, double m, const Vec3 &c, const xercesc::DOMElement *pp,
                          const SymMat3 &P) {
  constexpr double margin = 1 + 1e-9;
  const char *axis = "xyz";
  // The diagonal is checked first because the next test multiplies two diagonal entries: two
  // negative ones would give a positive product and slip through.
  for (int a = 0; a < 3; ++a)
    Jorvak::requireAtLeast(pp, P(a, a), 0,
                           string("positionPositionIntegral: ∫") + axis[a] + "²dm (diagonal entry " +
                               to_string(a + 1) + ") must be ≥ 0");
  // Written as a negated ≤ so that a NaN, for which every comparison is false, is refused as well.
  // With ∫x²dm = 4 and ∫y²dm = 9 the mixed integral may be at most 6 in magnitude, apart from the
  // margin.
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < a; ++b)
      if (!(P(a, b) * P(a, b) <= P(a, a) * P(b, b) * margin))
        Jorvak::refuseAt(pp, string("has ∫") + axis[b] + axis[a] + "dm = " + Jorvak::admissibleText(P(a, b)) +
                                 ", larger in magnitude than √(∫" + axis[b] + "²dm·∫" + axis[a] +
                                 "²dm): no body has such integrals");
  // The bound ties the first moment to the mass: with m = 2 and ∫x²dm = 8, ∫x dm may reach 4 in
  // magnitude. Where ∫x²dm is zero, the first moment must be zero too.
  for (int a = 0; a < 3; ++a)
    if (!(c(a) * c(a) <= m * P(a, a) * margin))
      Jorvak::refuseAt(pi, string("has ∫") + axis[a] + "dm = " + Jorvak::admissibleText(c(a)) +
                               ", larger in magnitude than √(mass·∫" + axis[a] + "²dm): no body has such integrals");
}

// A stiffness with a negative eigenvalue lets its mode grow without bound: the mass matrix is
// positive definite, so M⁻¹K has as many negative eigenvalues as K. The body runs as given, with a
// warning at the matrix; a zero eigenvalue (a mode without stiffness) is no fault.
void warnOfUnstableModes(const xercesc::DOMElement *e, const SymMatV &K) {
  const int n = K.size();
  if (n == 0) return;
  // Copied into the dense symmetric type that eigval is called with. Each entry is tested on the
  // way, before the solver sees the matrix.
  SymMat A(n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) {
      if (!std::isfinite(K(i, j))) return;  // no eigenvalues to speak of
      A(i, j) = K(i, j);
    }
  const Vec lambda = eigval(A);
  // The eigenvalues are used as sorted in ascending order, so the largest magnitude is at one of
  // the two ends.
  const double scale = std::max(std::fabs(lambda(0)), std::fabs(lambda(n - 1)));
  // The limit is relative to the largest magnitude, so that a zero eigenvalue spoilt by rounding
  // raises no warning. With a scale of 1e9, values down to −1e-3 pass. For a zero matrix the scale
  // is 0 and the test is false.
  if (lambda(0) < -1e-12 * scale)
    Jorvak::warnAt(e, "has the negative eigenvalue " + Jorvak::admissibleText(lambda(0)) +
                          ": the mode it belongs to is unstable and grows without bound (a stiffness matrix has no "
                          "negative eigenvalue)");
}

} // namespace

// The mass and its first two position integrals are required. The other children are optional and
// leave their member as it was when absent. The sizes the damping depends on are compared later,
// in setUpDamping, when all members have been read.
void FlexibleFfrBody::initializeUsingXML(xercesc::DOMElement *element) {
  GenericFlexibleFfrBody::initializeUsingXML(element);

  mass = Jorvak::readAbove(Jorvak::getRequiredChild(element, flexibleBodyNamespace % "mass"), 0);
  auto *pi = Jorvak::getRequiredChild(element, flexibleBodyNamespace % "positionIntegral");
  Jorvak::readMatrixText(pi, positionIntegral);
  auto *pp = Jorvak::getRequiredChild(element, flexibleBodyNamespace % "positionPositionIntegral");
  Jorvak::readMatrixText(pp, positionPositionIntegral);
  // Needs all three values at once, so it runs after both integrals are read. Both elements are
  // passed so that an error points at the one that breaks the bound.
  requireMassIntegrals(pi, mass, positionIntegral, pp, positionPositionIntegral);
  if (auto *e = child(element, "shapeFunctionIntegral")) Jorvak::readMatrixText(e, shapeFunctionIntegral);

  readEither(element, "positionShapeFunctionIntegral", positionShapeFunctionIntegralArray,
             [](xercesc::DOMElement *e) { return cutBlocks<Mat3xV>(readMatrix(e), 3); });
  // In the single-matrix form the square blocks lie below one another, three to a row of the
  // result. With 4 elastic coordinates the nine 4 × 4 blocks make a matrix of 36 rows and 4
  // columns.
  readEither2D(element, "shapeFunctionShapeFunctionIntegral", shapeFunctionShapeFunctionIntegralArray,
               [](xercesc::DOMElement *e) {
                 const MatV A = readMatrix(e);
                 return cutRows<SqrMatV>(A, A.cols(), 3);
               });
  if (auto *e = child(element, "stiffnessMatrix")) {
    stiffnessMatrix = readSymmetric(e);
    // This only warns; the matrix is kept as given.
    warnOfUnstableModes(e, stiffnessMatrix);
  }
  if (auto *e = child(element, "dampingMatrix")) dampingMatrix = readSymmetric(e);
  // A negative damping ratio would feed energy into its mode.
  if (auto *e = child(element, "modalDamping")) {
    // Only the sign of the entries is checked here. Their number is compared with the columns of
    // shapeFunctionIntegral in setUpDamping.
    Jorvak::readMatrixText(e, modalDamping);
    Jorvak::requireEntriesAtLeast(e, modalDamping, 0);
  }
  if (auto *e = child(element, "proportionalDamping")) {
    VecV d;
    Jorvak::readMatrixText(e, d);
    if (d.size() < 2)
      throw Plexary::DOMEvalException("The proportional damping takes two coefficients (alpha, beta), not " +
                                          to_string(d.size()) + ".",
                                      e);
    // A coefficient that is not positive takes no part: with neither positive the given
    // damping matrix stays.
    proportionalDamping(0) = d(0);
    proportionalDamping(1) = d(1);
  }
  // Cuts a tall matrix into square blocks as high as it is wide. It is shared by the first-order
  // stiffness and the geometric stiffness lists, which have the same layout.
  const auto squareBlocks = [](xercesc::DOMElement *e) {
    const MatV A = readMatrix(e);
    return cutBlocks<SqrMatV>(A, A.cols());
  };
  readEither(element, "nonlinearStiffnessMatrixOfFirstOrder", nonlinearStiffnessMatrixOfFirstOrderArray, squareBlocks);
  readEither2D(element, "nonlinearStiffnessMatrixOfSecondOrder", nonlinearStiffnessMatrixOfSecondOrderArray,
               [](xercesc::DOMElement *e) {
                 // The number of blocks in each row equals the number of columns here, not three:
                 // with 2 columns there are 2 × 2 blocks of size 2 × 2, that is 8 rows.
                 const MatV A = readMatrix(e);
                 return cutRows<SqrMatV>(A, A.cols(), A.cols());
               });
  if (auto *e = child(element, "initialStressIntegral")) Jorvak::readMatrixText(e, initialStressIntegral);
  if (auto *e = child(element, "nonlinearInitialStressIntegral")) nonlinearInitialStressIntegral = readMatrix(e);
  readEither(element, "geometricStiffnessMatrixDueToAcceleration", geometricStiffnessMatrixDueToAccelerationArray,
             squareBlocks);
  readEither(element, "geometricStiffnessMatrixDueToAngularAcceleration",
             geometricStiffnessMatrixDueToAngularAccelerationArray, squareBlocks);
  readEither(element, "geometricStiffnessMatrixDueToAngularVelocity", geometricStiffnessMatrixDueToAngularVelocityArray,
             squareBlocks);
  if (auto *e = child(element, "nodeNumbers")) nodeNumbers = readIntegers(e);
  readEither(element, "nodalRelativePosition", nodalRelativePositionArray,
             [](xercesc::DOMElement *e) { return cutVectors<Vec3>(readVector(e), 3); });
  readEither(element, "nodalRelativeOrientation", nodalRelativeOrientationArray, [](xercesc::DOMElement *e) {
    const MatV A = readMatrix(e);
    // The blocks are cut into matrices of the fixed size 3 × 3, so the width is checked before the
    // cut, while the error can still point at the element.
    if (A.cols() != 3)
      throw Plexary::DOMEvalException("The nodal relative orientations are a matrix of 3 columns, not " +
                                          to_string(A.cols()) + ".",
                                      e);
    return cutBlocks<SqrMat3>(A, 3);
  });
  readEither(element, "nodalShapeMatrixOfTranslation", nodalShapeMatrixOfTranslationArray,
             [](xercesc::DOMElement *e) { return cutBlocks<Mat3xV>(readMatrix(e), 3); });
  readEither(element, "nodalShapeMatrixOfRotation", nodalShapeMatrixOfRotationArray,
             [](xercesc::DOMElement *e) { return cutBlocks<Mat3xV>(readMatrix(e), 3); });
  readEither(element, "nodalStressMatrix", nodalStressMatrixArray,
             [](xercesc::DOMElement *e) { return cutBlocks<Mat6xV>(readMatrix(e), 6); });
  readEither2D(element, "nodalNonlinearStressMatrix", nodalNonlinearStressMatrixArray, [](xercesc::DOMElement *e) {
    const MatV A = readMatrix(e);
    return cutRows<Mat6xV>(A, 6, A.cols());
  });
  readEither(element, "nodalInitialStress", nodalInitialStressArray,
             [](xercesc::DOMElement *e) { return cutVectors<Vec6>(readVector(e), 6); });
  // Three square blocks for each node, used for both the force and the moment variant below.
  const auto nodalGeometric = [](xercesc::DOMElement *e) {
    const MatV A = readMatrix(e);
    return cutRows<SqrMatV>(A, A.cols(), 3);
  };
  readEither2D(element, "nodalGeometricStiffnessMatrixDueToForce", nodalGeometricStiffnessMatrixDueToForceArray,
               nodalGeometric);
  readEither2D(element, "nodalGeometricStiffnessMatrixDueToMoment", nodalGeometricStiffnessMatrixDueToMomentArray,
               nodalGeometric);

  if (auto *e = child(element, "glimraFlexibleBody")) {
    // The visualisation body is the first child element whatever its name; the object factory
    // picks the class from it. An empty wrapper is refused before the factory is called with a
    // null pointer.
    xercesc::DOMElement *shape = e->getFirstElementChild();
    if (!shape) throw Plexary::DOMEvalException("A flexible visualisation body is expected here.", e);
    auto body = Glimra::ObjectFactory::create<Glimra::FlexibleBody>(shape);
    setGlimraFlexibleBody(body);
    body->initializeUsingXML(shape);
    // The exception object is only stored here, not thrown. It keeps the place of the vertex count
    // in the file, so that a later message can refer to it.
    if (auto *n = Plexary::wrapElement(shape)->getFirstElementChildNamed(Glimra::GLIMRA % "numberOfVertexPositions"))
      glimraVertexCountLocation = Plexary::DOMEvalException("", n);
  }
  if (auto *e = child(element, "glimraNodeNumbers")) glimraNodeNumbers = readIntegers(e);
  if (auto *e = child(element, "glimraColorRepresentation")) {
    static const char *const names[12] = {"none",     "xDisplacement", "yDisplacement", "zDisplacement",
                                          "totalDisplacement", "xxStress", "yyStress", "zzStress",
                                          "xyStress", "yzStress", "zxStress", "equivalentStress"};
    // A text too short for its quotes is refused with its place in the file.
    const string s = Jorvak::getQuotedText(e);
    // The stored value is the position in the table, so the order of the names carries meaning:
    // "none" is 0 and "zzStress" is 7. Reordering the table would change the colouring of existing
    // models.
    for (int i = 0; i < 12; ++i)
      if (s == names[i]) glimraColorRepresentation = i;
  }
  if (auto *e = child(element, "plotNodeNumbers")) plotNodeNumbers = readIntegers(e);
}

void FlexibleFfrBody::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  // Has to come before the base class handles this stage. With modal damping the integrals, the
  // stiffness and the nodal shape matrices are replaced by their modal forms, and the base class
  // must start from those together with the matching damping matrix.
  if (stage == preInit) setUpDamping();
  GenericFlexibleFfrBody::init(stage, config);
}

namespace {

// Me: the sum of the diagonal entries of the shape-function products.
SymMatV elasticMass(const vector<vector<SqrMatV>> &S, int n) {
  // Indexes the 3 × 3 list without checking it. setUpDamping verifies the sizes before either use.
  SymMatV Me(n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) Me(i, j) = S[0][0](i, j) + S[1][1](i, j) + S[2][2](i, j);
  return Me;
}

} // namespace

// Modal damping takes precedence over proportional damping, and both replace a dampingMatrix read
// from the file. With neither, the given matrix stays, or a zero matrix of the size of the
// stiffness is made when none was given.
void FlexibleFfrBody::setUpDamping() {
  const int c = shapeFunctionIntegral.cols();
  const bool modal = modalDamping.size() > 0;
  const bool proportional = proportionalDamping(0) > 0 || proportionalDamping(1) > 0;
  if (modal && modalDamping.size() != c)
    throwError("(GenericFlexibleFfrBody::init): size of modal damping does not match, must be " + to_string(c) +
               ", but is " + to_string(modalDamping.size()) + ".");
  if (modal || proportional) {
    // Both damping forms need Me and K of the elastic coordinates' size.
    const auto &S = shapeFunctionShapeFunctionIntegralArray;
    // The flag stands in each loop condition, so the search stops at the first mismatch and
    // S[k][l] is read only after the length of S[k] has been confirmed.
    bool shaped = S.size() == 3;
    for (size_t k = 0; shaped && k < 3; ++k) {
      shaped = S[k].size() == 3;
      for (size_t l = 0; shaped && l < 3; ++l) shaped = S[k][l].size() == c;
    }
    if (!shaped)
      throwError("(FlexibleFfrBody::init): the damping needs the elastic mass matrix: "
                 "shapeFunctionShapeFunctionIntegralArray must hold 3 x 3 matrices of " +
                 to_string(c) + " x " + to_string(c));
    if (stiffnessMatrix.size() != c)
      throwError("(FlexibleFfrBody::init): the damping needs a stiffnessMatrix of " + to_string(c) + " x " +
                 to_string(c) + ", not " + to_string(stiffnessMatrix.size()) + " x " +
                 to_string(stiffnessMatrix.size()));
  }
  if (modal) {
    // Checked only for modal damping, since the proportional form leaves the coordinates as they
    // are and does not touch this array.
    if (positionShapeFunctionIntegralArray.size() != 3)
      throwError("(FlexibleFfrBody::init): the modal damping transforms positionShapeFunctionIntegralArray, which must "
                 "have 3 entries, not " +
                 to_string(positionShapeFunctionIntegralArray.size()));
    transformToModalCoordinates();
  } else if (proportional) {
    // The damping is alpha·Me + beta·K. With alpha = 0.1, beta = 0.002, a mass entry of 2 and a
    // stiffness entry of 500 the result is 0.2 + 1 = 1.2.
    const SymMatV Me = elasticMass(shapeFunctionShapeFunctionIntegralArray, c);
    dampingMatrix = SymMatV(c);
    for (int i = 0; i < c; ++i)
      for (int j = 0; j <= i; ++j)
        dampingMatrix(i, j) = proportionalDamping(0) * Me(i, j) + proportionalDamping(1) * stiffnessMatrix(i, j);
  } else if (dampingMatrix.size() == 0)
    dampingMatrix = SymMatV(stiffnessMatrix.size());
}

// Changes the elastic coordinates from q to z with q = V·z, where the columns of V are the
// eigenvectors of K·v = λ·Me·v. Quantities with one shape-function index are multiplied by V on
// the right, those with two become Vᵀ·A·V. In the new coordinates Me and K are diagonal up to
// rounding, which is what lets each mode have its own damping ratio.
void FlexibleFfrBody::transformToModalCoordinates() {
  const int n = shapeFunctionIntegral.cols();
  auto &S = shapeFunctionShapeFunctionIntegralArray;
  SymMat Ke(n), Me(n);
  const SymMatV MeV = elasticMass(S, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) {
      Ke(i, j) = stiffnessMatrix(i, j);
      Me(i, j) = MeV(i, j);
    }
  SqrMat V;
  Vec w;
  // For this kind of problem LAPACK returns info > n when the factorisation of the mass matrix
  // fails: with n = 4, info = 6 means that its leading minor of order 2 is not positive definite.
  // A positive info up to n means that the iteration did not converge.
  const int info = eigvec(Ke, Me, V, w);
  if (info != 0)
    throwError("(FlexibleFfrBody::init): the eigenproblem of the modal damping (stiffness K·v = lambda·Me·v) failed, "
               "LAPACK's info " +
               to_string(info) + (info > n ? ": the elastic mass matrix is not positive definite" : "") + ".");
  // A·V for a matrix of r rows.
  const auto rightTimesV = [&](auto &A) {
    // The products go into a copy, because every new entry of a row needs all the old entries of
    // that row.
    auto B = A;
    for (int r = 0; r < A.rows(); ++r)
      for (int k = 0; k < n; ++k) {
        double s = 0;
        for (int l = 0; l < n; ++l) s += A(r, l) * V(l, k);
        B(r, k) = s;
      }
    A = B;
  };
  // Vᵀ·A·V of a square matrix.
  const auto congruent = [&](const auto &A) {
    // The result is a new matrix, so the caller may assign it to the very matrix that was passed
    // in.
    SqrMatV B(n);
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < n; ++k) {
        double s = 0;
        for (int a = 0; a < n; ++a)
          for (int b = 0; b < n; ++b) s += V(a, i) * A(a, b) * V(b, k);
        B(i, k) = s;
      }
    return B;
  };
  rightTimesV(shapeFunctionIntegral);
  for (int k = 0; k < 3; ++k) {
    rightTimesV(positionShapeFunctionIntegralArray[k]);
    // From here on S holds the modal products. V was computed from the old ones above, so this
    // must not move ahead of the eigenproblem.
    for (int l = 0; l < 3; ++l) S[k][l] = congruent(S[k][l]);
  }
  // congruent returns a full square matrix. One triangle of it is copied back, which makes the
  // stiffness exactly symmetric again despite rounding.
  const SqrMatV Kt = congruent(stiffnessMatrix);
  stiffnessMatrix = SymMatV(n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) stiffnessMatrix(i, j) = Kt(i, j);
  // Nodal matrices whose column count differs from n, such as empty ones, are left as they are,
  // since V does not fit them.
  for (auto &P : nodalShapeMatrixOfTranslationArray)
    if (P.cols() == n) rightTimesV(P);
  for (auto &P : nodalShapeMatrixOfRotationArray)
    if (P.cols() == n) rightTimesV(P);
  for (auto &P : nodalStressMatrixArray)
    if (P.cols() == n) rightTimesV(P);
  // The modal masses are computed again from the transformed S, so the damping does not depend on
  // how the eigenvectors are scaled.
  const SymMatV Mt = elasticMass(S, n);
  dampingMatrix = SymMatV(n);
  // The viscous damping of a single oscillator, 2·ζ·√(m·k), for each mode. A ratio of 0.02 with
  // modal mass 1 and stiffness 2500 gives 2·0.02·50 = 2. The off-diagonal entries stay zero, so
  // the damping does not couple the modes.
  for (int j = 0; j < n; ++j) dampingMatrix(j, j) = 2 * modalDamping(j) * std::sqrt(Mt(j, j) * stiffnessMatrix(j, j));
}

} // namespace JorvakFlexibleBody
