#ifndef JORVAK_FLEXIBLEBODY_FFR_GENERIC_FLEXIBLE_FFR_BODY_H
#define JORVAK_FLEXIBLEBODY_FFR_GENERIC_FLEXIBLE_FFR_BODY_H

// GenericFlexibleFfrBody: a reduced flexible body in a floating frame of reference. Every
// material point moves with the body frame K (moved relative to the frame of reference R by
// a translation and a rotation function, as a rigid body) plus a small displacement Φ·q_E,
// a combination of ne shape functions. The equations of motion are formed in K's axes over
// (velocity of K, angular velocity of K, elastic velocities) as Mb and hb from the mass and
// shape-function integrals, assembled once, and projected onto the body's velocities by KJ.
//
// The derived bodies fill the model data (from XML or from an input data file) before
// preInit; this class checks, sizes and assembles them, and serves the node frames through
// the node-indexed updates. The generalized positions are [qT; qR; qE], the velocities
// [uT; uR; uE]: the last ne of both are the elastic coordinates in mode order.

#include <string>
#include <vector>

#include "kernel/bodies/frame.h"
#include "kernel/core/function.h"
#include "matrix/matrices.h"
#include "modules/flexiblebody/node_based_body.h"
#include "xmlhelper/dom.h"

namespace Jorvak {
class InPlaceJacobians;
class InPlaceMatrixValue;
}

namespace JorvakFlexibleBody {

class JORVAK_FLEXIBLEBODY_EXPORT GenericFlexibleFfrBody : public NodeBasedBody {
 public:
  enum GeneralizedVelocityOfRotation {
    derivativeOfGeneralizedPositionOfRotation = 0,
    coordinatesOfAngularVelocityWrtFrameOfReference,
    coordinatesOfAngularVelocityWrtFrameForKinematics,
    unknown
  };

  explicit GenericFlexibleFfrBody(const std::string &name = "");
  ~GenericFlexibleFfrBody() override;

  void setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  // The reference motion, frames and contours (what every FFR body reads first).
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void plot() override;

  // Frame K's quantities, written into the frame passed (K).
  void updatePositions(Jorvak::Frame *frame) override;
  void updateVelocities(Jorvak::Frame *frame) override;
  void updateAccelerations(Jorvak::Frame *frame) override;
  void updateJacobians(Jorvak::Frame *frame, int j = 0) override;
  void updateGyroscopicAccelerations(Jorvak::Frame *frame) override;

  // The nodal quantities of node index i.
  void updatePositions(int i) override;
  void updateVelocities(int i) override;
  void updateAccelerations(int i) override;
  void updateJacobians(int i, int j) override;
  void updateGyroscopicAccelerations(int i) override;
  void updateStresses(int i) override;

  void resetUpToDate() override;
  void calcSize() override;
  void calcqSize() override;
  void calcuSize(int j = 0) override;
  void updateT() override;
  void updateh(int j = 0) override;
  void updateM() override;
  void updateqd() override;
  void setUpInverseKinetics() override;
  void updateGeneralizedPositions() override;
  void updateGeneralizedVelocities() override;
  void updateGeneralizedAccelerations() override;
  void updateDerivativeOfGeneralizedPositions() override;
  void updateJacobians() override;

  // The relative motion of K.
  void updatePositions();
  void updateVelocities();
  void updateGyroscopicAccelerations();

  // The body takes ownership.
  void setGeneralTranslation(Jorvak::Function<talvix::Vec3(talvix::VecV, double)> *f);
  void setGeneralRotation(Jorvak::Function<talvix::RotMat3(talvix::VecV, double)> *f);
  void setTimeDependentTranslation(Jorvak::Function<talvix::Vec3(double)> *f);
  void setStateDependentTranslation(Jorvak::Function<talvix::Vec3(talvix::VecV)> *f);
  void setTimeDependentRotation(Jorvak::Function<talvix::RotMat3(double)> *f);
  void setStateDependentRotation(Jorvak::Function<talvix::RotMat3(talvix::VecV)> *f);
  void setTranslationDependentRotation(bool b) { translationDependentRotation = b; }
  void setGeneralizedVelocityOfRotation(GeneralizedVelocityOfRotation g) { generalizedVelocityOfRotation = g; }
  GeneralizedVelocityOfRotation getGeneralizedVelocityOfRotation() const { return generalizedVelocityOfRotation; }

  // What contours and frames on the body read.
  Jorvak::Frame *getFrameK() { return K; }
  int getNumberOfModeShapes() {
    if (updSize) calcSize();
    return ne;
  }
  const talvix::Vec3 &getNodalRelativePosition(int i) const { return nodalRelativePositionArray[i]; }
  const talvix::Mat3xV &getNodalShapeMatrixOfTranslation(int i) const { return nodalShapeMatrixOfTranslationArray[i]; }
  const talvix::SqrMat3 &getNodalRelativeOrientation(int i) const { return nodalRelativeOrientationArray[i]; }
  const talvix::Mat3xV &getNodalShapeMatrixOfRotation(int i) const { return nodalShapeMatrixOfRotationArray[i]; }
  const talvix::VecV &evalElasticCoordinates() {
    if (updq) updateGeneralizedPositions();
    return qERel;
  }
  const talvix::VecV &evalElasticCoordinatesDerivative() {
    if (updqd) updateDerivativeOfGeneralizedPositions();
    return qdERel;
  }
  const talvix::VecV &evalElasticAccelerations() {
    if (updud) updateGeneralizedAccelerations();
    return udERel;
  }
  // The node's position relative to K's origin, in world coordinates.
  const talvix::Vec3 &evalGlobalRelativePosition(int i) {
    if (updNodalPos[i]) updatePositions(i);
    return nodalWorldRelativePosition[i];
  }
  // Mb and hb of the current state (body coordinates: translation, rotation, elastic).
  const talvix::SymMatV &evalMb() {
    if (updMb) updateMb();
    return Mb;
  }
  const talvix::VecV &evalhb() {
    if (updMb) updateMb();
    return hb;
  }

  // The model data (filled by the derived bodies before preInit).
  void setMass(double m) { mass = m; }
  void setPositionIntegral(const talvix::Vec3 &d) { positionIntegral = d; }
  void setPositionPositionIntegral(const talvix::SymMat3 &P) { positionPositionIntegral = P; }
  void setShapeFunctionIntegral(const talvix::Mat3xV &C) { shapeFunctionIntegral <<= C; }
  void setPositionShapeFunctionIntegralArray(const std::vector<talvix::Mat3xV> &R) { positionShapeFunctionIntegralArray = std::vector(R); }
  void setShapeFunctionShapeFunctionIntegralArray(const std::vector<std::vector<talvix::SqrMatV>> &S) { shapeFunctionShapeFunctionIntegralArray = std::vector(S); }
  void setStiffnessMatrix(const talvix::SymMatV &K_) { stiffnessMatrix <<= K_; }
  void setDampingMatrix(const talvix::SymMatV &D) { dampingMatrix <<= D; }
  void setNonlinearStiffnessMatrixOfFirstOrderArray(const std::vector<talvix::SqrMatV> &K1) { nonlinearStiffnessMatrixOfFirstOrderArray = std::vector(K1); }
  void setNonlinearStiffnessMatrixOfSecondOrderArray(const std::vector<std::vector<talvix::SqrMatV>> &K2) { nonlinearStiffnessMatrixOfSecondOrderArray = std::vector(K2); }
  void setInitialStressIntegral(const talvix::VecV &v) { initialStressIntegral <<= v; }
  void setNonlinearInitialStressIntegral(const talvix::MatV &A) { nonlinearInitialStressIntegral <<= A; }
  void setGeometricStiffnessMatrixDueToAccelerationArray(const std::vector<talvix::SqrMatV> &a) { geometricStiffnessMatrixDueToAccelerationArray = std::vector(a); }
  void setGeometricStiffnessMatrixDueToAngularAccelerationArray(const std::vector<talvix::SqrMatV> &a) { geometricStiffnessMatrixDueToAngularAccelerationArray = std::vector(a); }
  void setGeometricStiffnessMatrixDueToAngularVelocityArray(const std::vector<talvix::SqrMatV> &a) { geometricStiffnessMatrixDueToAngularVelocityArray = std::vector(a); }
  void setNodalRelativePositionArray(const std::vector<talvix::Vec3> &r) { nodalRelativePositionArray = std::vector(r); }
  void setNodalRelativeOrientationArray(const std::vector<talvix::SqrMat3> &A) { nodalRelativeOrientationArray = std::vector(A); }
  void setNodalShapeMatrixOfTranslationArray(const std::vector<talvix::Mat3xV> &P) { nodalShapeMatrixOfTranslationArray = std::vector(P); }
  void setNodalShapeMatrixOfRotationArray(const std::vector<talvix::Mat3xV> &P) { nodalShapeMatrixOfRotationArray = std::vector(P); }
  void setNodalStressMatrixArray(const std::vector<talvix::Mat6xV> &S) { nodalStressMatrixArray = std::vector(S); }
  void setNodalNonlinearStressMatrixArray(const std::vector<std::vector<talvix::Mat6xV>> &S) { nodalNonlinearStressMatrixArray = std::vector(S); }
  void setNodalInitialStressArray(const std::vector<talvix::Vec6> &s) { nodalInitialStressArray = std::vector(s); }
  void setNodalGeometricStiffnessMatrixDueToForceArray(const std::vector<std::vector<talvix::SqrMatV>> &K_) { nodalGeometricStiffnessMatrixDueToForceArray = std::vector(K_); }
  void setNodalGeometricStiffnessMatrixDueToMomentArray(const std::vector<std::vector<talvix::SqrMatV>> &K_) { nodalGeometricStiffnessMatrixDueToMomentArray = std::vector(K_); }
  void setPlotNodeNumbers(const std::vector<int> &n) { plotNodeNumbers = n; }
  void setGlimraNodeNumbers(const std::vector<int> &n) { glimraNodeNumbers = n; }
  void setGlimraColorRepresentation(int c) { glimraColorRepresentation = c; }
  const std::vector<int> &getPlotNodeNumbers() const { return plotNodeNumbers; }
  const talvix::SymMatV &getDampingMatrix() const { return dampingMatrix; }
  const talvix::SymMatV &getStiffnessMatrix() const { return stiffnessMatrix; }
  const talvix::SymMatV &getElasticMassMatrix() const { return elasticMassMatrix; }

  // The nodal values that colour the drawing (index 0 … 11, see evalColorRepresentation).
  double evalColor(int representation, int i) { return (this->*evalColorRepresentation[representation])(i); }
  static double equivalentStress(const talvix::Vec6 &s);

 protected:
  // Refuses a drawing vertex count that is not the number of drawn nodes, at its XML line.
  [[noreturn]] void refuseVertexCount(int count, int drawn) const;
  void assemble();
  void prefillMassMatrix();
  void updateMb();
  // fTR's value at qRRel into TR.
  void evaluateTR();
  void updateElasticForces(const talvix::VecV &qE, const talvix::VecV &qdE);
  void updatehOfDeformation();
  void updateKJ0();
  void updateKJ1();
  void updateJacobians0(Jorvak::Frame *frame);
  void updateJacobians1(Jorvak::Frame *frame);
  // The preInit checks of the model data's shapes.
  void checkModelData();
  // A node that the nodal operations need data for: an error naming the list and the node.
  void checkNodalData();

  double evalNone(int) { return 0; }
  double evalXDisplacement(int i) { return evalNodalDisplacement(i)(0); }
  double evalYDisplacement(int i) { return evalNodalDisplacement(i)(1); }
  double evalZDisplacement(int i) { return evalNodalDisplacement(i)(2); }
  double evalTotalDisplacement(int i);
  double evalXXStress(int i) { return evalNodalStress(i)(0); }
  double evalYYStress(int i) { return evalNodalStress(i)(1); }
  double evalZZStress(int i) { return evalNodalStress(i)(2); }
  double evalXYStress(int i) { return evalNodalStress(i)(3); }
  double evalYZStress(int i) { return evalNodalStress(i)(4); }
  double evalZXStress(int i) { return evalNodalStress(i)(5); }
  double evalEquivalentStress(int i) { return equivalentStress(evalNodalStress(i)); }

  int ne{0};

  // Model data.
  double mass{0};
  talvix::Vec3 positionIntegral;
  talvix::SymMat3 positionPositionIntegral;
  talvix::Mat3xV shapeFunctionIntegral;
  std::vector<talvix::Mat3xV> positionShapeFunctionIntegralArray;
  std::vector<std::vector<talvix::SqrMatV>> shapeFunctionShapeFunctionIntegralArray;
  talvix::SymMatV stiffnessMatrix, dampingMatrix;
  std::vector<talvix::SqrMatV> nonlinearStiffnessMatrixOfFirstOrderArray;
  std::vector<std::vector<talvix::SqrMatV>> nonlinearStiffnessMatrixOfSecondOrderArray;
  talvix::VecV initialStressIntegral;
  talvix::MatV nonlinearInitialStressIntegral;
  std::vector<talvix::SqrMatV> geometricStiffnessMatrixDueToAccelerationArray;
  std::vector<talvix::SqrMatV> geometricStiffnessMatrixDueToAngularAccelerationArray;
  std::vector<talvix::SqrMatV> geometricStiffnessMatrixDueToAngularVelocityArray;
  std::vector<talvix::Vec3> nodalRelativePositionArray;
  std::vector<talvix::SqrMat3> nodalRelativeOrientationArray;
  std::vector<talvix::Mat3xV> nodalShapeMatrixOfTranslationArray;
  std::vector<talvix::Mat3xV> nodalShapeMatrixOfRotationArray;
  std::vector<talvix::Mat6xV> nodalStressMatrixArray;
  std::vector<std::vector<talvix::Mat6xV>> nodalNonlinearStressMatrixArray;
  std::vector<talvix::Vec6> nodalInitialStressArray;
  std::vector<std::vector<talvix::SqrMatV>> nodalGeometricStiffnessMatrixDueToForceArray;
  std::vector<std::vector<talvix::SqrMatV>> nodalGeometricStiffnessMatrixDueToMomentArray;
  std::vector<int> plotNodeNumbers, glimraNodeNumbers;
  int glimraColorRepresentation{0};
  // Where the drawing's vertex count was given in XML (no location when it was not): a count
  // other than the number of drawn nodes is refused there at the plotting stage.
  Plexary::DOMEvalException glimraVertexCountLocation;

  // Assembled constant blocks.
  talvix::SymMat3 inertiaTensorOfZerothOrder;
  std::vector<talvix::SymMat3> inertiaTensorOfFirstOrderArray;
  std::vector<std::vector<talvix::SqrMat3>> inertiaTensorOfSecondOrderArray;
  talvix::MatVx3 translationalCouplingMatrixOfZerothOrder, rotationalCouplingMatrixOfZerothOrder;
  std::vector<talvix::SqrMatV> translationalCouplingMatrixOfFirstOrderArray, rotationalCouplingMatrixOfFirstOrderArray;
  talvix::SymMatV elasticMassMatrix;
  std::vector<talvix::SqrMat3> gyroscopicMatrixOfZerothOrderArray;
  std::vector<std::vector<talvix::SqrMat3>> gyroscopicMatrixOfFirstOrderArray;
  std::vector<talvix::SqrMatV> elasticGyroscopicMatrixArray;
  talvix::MatV centrifugalMatrixOfZerothOrder;  // ne x 6
  std::vector<talvix::SqrMatV> centrifugalMatrixOfFirstOrderArray;
  std::vector<talvix::SqrMatV> stiffnessMatrixOfFirstOrderArray;
  std::vector<std::vector<talvix::SqrMatV>> stiffnessMatrixOfSecondOrderArray;

  // Reference motion.
  Jorvak::Frame *K;
  Jorvak::Function<talvix::Vec3(talvix::VecV, double)> *fPrPK{nullptr};
  Jorvak::Function<talvix::RotMat3(talvix::VecV, double)> *fAPK{nullptr};
  Jorvak::Function<talvix::MatV(talvix::VecV)> *fTR{nullptr};
  bool translationDependentRotation{false};
  GeneralizedVelocityOfRotation generalizedVelocityOfRotation{derivativeOfGeneralizedPositionOfRotation};
  Jorvak::Frame *frameForJacobianOfRotation{nullptr};

  talvix::VecV qTRel, uTRel, qdTRel, qRRel, uRRel, qdRRel, qERel, uERel, qdERel, udERel;
  talvix::RangeV iqT, iqR, iqE, iuT, iuR, iuE;

  talvix::Vec3 PrPK, WrPK, WvPKrel, WomPK;
  talvix::SqrMat3 APK{talvix::EYE};
  talvix::Mat3xV PJTT, PJRR;
  talvix::Vec3 PjhT, PjhR, PjbT, PjbR;
  bool constJT{false}, constJR{false}, constjT{false}, constjR{false};

  std::vector<talvix::Vec3> nodalWorldRelativePosition, nodalWorldRelativeVelocity, nodalWorldRelativeAngularVelocity;

  talvix::SymMatV Mb;
  talvix::VecV hb;
  talvix::MatV KJ[2];
  talvix::VecV Kj;
  bool updPjb{true}, updMb{true}, updKJ[2]{true, true};

  // Work space of the evaluations, sized once: the hot path allocates nothing.
  talvix::VecV work, acc;  // 6 + ne
  talvix::VecV elastic;    // ne: the elastic and damping forces
  // The stiffness and damping matrices as full row-major squares (no damping: empty), for
  // contiguous products in every evaluation.
  std::vector<double> denseStiffness, denseDamping;
  talvix::MatV MbKJ;       // (6 + ne) x hSize[0]
  talvix::MatV TR;         // fTR's value
  talvix::Mat3xV dPJTT, dPJRR;  // derivatives of PJTT and PJRR along q̇
  // The forms of the functions of the state alone that write into the storage above (null:
  // the forms that return new matrices are used).
  Jorvak::InPlaceJacobians *inPlaceT{nullptr}, *inPlaceR{nullptr};
  Jorvak::InPlaceMatrixValue *inPlaceTR{nullptr};
  const talvix::Vec3 *gravity{nullptr};
  bool massMatrixConstant{false};

  double (GenericFlexibleFfrBody::*evalColorRepresentation[12])(int);
};

} // namespace JorvakFlexibleBody

#endif
