// Floating-frame-of-reference body set-up: construction, the reference motion and its XML,
// sizes, the initialisation stages and the assembly of the constant blocks.
#include "modules/flexiblebody/ffr/generic_flexible_ffr_body.h"

#include <cmath>
#include <memory>

#include "kernel/bodies/constant_jacobians.h"
#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/bodies/function_adaptors.h"
#include "kernel/contours/contour.h"
#include "kernel/contours/rigid_contour.h"
#include "kernel/core/dynamic_system.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/owned.h"
#include "kernel/core/plot_feature.h"
#include "kernel/core/xml_util.h"
#include "kernel/functions/kinematic/in_place_forms.h"
#include "kernel/functions/kinematic/rotation_about_three_axes.h"
#include "kernel/utils/glimra_settings.h"
#include "matrix/linear_algebra.h"
#include "modules/flexiblebody/namespace.h"
#include "modules/flexiblebody/plot_features.h"
#include "visualisation/flexible_body.h"

using namespace std;
using namespace talvix;

namespace JorvakFlexibleBody {

// Creates the frame K and fills the table of twelve member function pointers. The position in the
// table is the selector value: index 0 evaluates nothing, 1 to 4 give displacements, 5 to 10
// stress components and 11 the equivalent stress. Reordering the list changes what a stored
// selector draws.
GenericFlexibleFfrBody::GenericFlexibleFfrBody(const string &name) : NodeBasedBody(name) {
  K = new Jorvak::Frame("K");
  Body::addFrame(K);
  double (GenericFlexibleFfrBody::*colors[12])(int) = {
      &GenericFlexibleFfrBody::evalNone,           &GenericFlexibleFfrBody::evalXDisplacement,
      &GenericFlexibleFfrBody::evalYDisplacement,  &GenericFlexibleFfrBody::evalZDisplacement,
      &GenericFlexibleFfrBody::evalTotalDisplacement, &GenericFlexibleFfrBody::evalXXStress,
      &GenericFlexibleFfrBody::evalYYStress,       &GenericFlexibleFfrBody::evalZZStress,
      &GenericFlexibleFfrBody::evalXYStress,       &GenericFlexibleFfrBody::evalYZStress,
      &GenericFlexibleFfrBody::evalZXStress,       &GenericFlexibleFfrBody::evalEquivalentStress};
  for (int i = 0; i < 12; ++i) evalColorRepresentation[i] = colors[i];
}

// The body owns both motion functions and the velocity mapping fTR, which init creates only for
// some rotations. Those not set are null, and deleting null does nothing.
GenericFlexibleFfrBody::~GenericFlexibleFfrBody() {
  delete fPrPK;
  delete fAPK;
  delete fTR;
}

// A function set earlier is owned here too: it goes, not to leak.
void GenericFlexibleFfrBody::setGeneralTranslation(Jorvak::Function<Vec3(VecV, double)> *f) {
  // The translation has a single slot, fPrPK, which the time- and state-dependent setters fill too
  // by way of an adaptor, so the last accepted setter call decides the motion.
  Jorvak::install(fPrPK, f, this, "GeneralTranslation", "function");
}

// Same scheme for the rotation, with fAPK as the single slot behind all three rotation setters.
void GenericFlexibleFfrBody::setGeneralRotation(Jorvak::Function<RotMat3(VecV, double)> *f) {
  Jorvak::install(fAPK, f, this, "GeneralRotation", "function");
}

// The wrapping setters: the adaptor is the body's, the function the adaptor's.
void GenericFlexibleFfrBody::setTimeDependentTranslation(Jorvak::Function<Vec3(double)> *f) {
  // shouldWrap is asked before the adaptor is allocated. If it declines, nothing is created and
  // the setter leaves the slot to whatever shouldWrap made of it.
  if (Jorvak::shouldWrap<Jorvak::TimeDependentFunction<Vec3>>(*this, fPrPK, f))
    setGeneralTranslation(new Jorvak::TimeDependentFunction<Vec3>(f));
}
void GenericFlexibleFfrBody::setStateDependentTranslation(Jorvak::Function<Vec3(VecV)> *f) {
  if (Jorvak::shouldWrap<Jorvak::StateDependentFunction<Vec3>>(*this, fPrPK, f))
    setGeneralTranslation(new Jorvak::StateDependentFunction<Vec3>(f));
}
void GenericFlexibleFfrBody::setTimeDependentRotation(Jorvak::Function<RotMat3(double)> *f) {
  if (Jorvak::shouldWrap<Jorvak::TimeDependentFunction<RotMat3>>(*this, fAPK, f))
    setGeneralRotation(new Jorvak::TimeDependentFunction<RotMat3>(f));
}
void GenericFlexibleFfrBody::setStateDependentRotation(Jorvak::Function<RotMat3(VecV)> *f) {
  // The adaptor type matters later: init looks for StateDependentFunction in fAPK to find the
  // inner rotation, its mapping function and its in-place forms. A rotation installed directly
  // through setGeneralRotation is found there only if it is itself of that type.
  if (Jorvak::shouldWrap<Jorvak::StateDependentFunction<RotMat3>>(*this, fAPK, f))
    setGeneralRotation(new Jorvak::StateDependentFunction<RotMat3>(f));
}

void GenericFlexibleFfrBody::setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) {
  NodeBasedBody::setDynamicSystemSolver(sys);
  // fTR is null until init creates it in the unknownStage branch, where it is handed the solver
  // separately. This line covers a solver set after that.
  if (fTR) fTR->setDynamicSystemSolver(sys);
  if (fPrPK) fPrPK->setDynamicSystemSolver(sys);
  if (fAPK) fAPK->setDynamicSystemSolver(sys);
}

namespace {

// Looks among the direct children for a name in this module's namespace. The callers take a null
// result as "element not given" and keep the current setting.
xercesc::DOMElement *child(xercesc::DOMElement *element, const char *name) {
  return Plexary::wrapElement(element)->getFirstElementChildNamed(flexibleBodyNamespace % name);
}

// The function element inside e (its first element child).
template <class F>
F *createFunction(xercesc::DOMElement *e) {
  // Whitespace and comments inside the wrapper are skipped because only element children count. An
  // empty wrapper raises an error located at that element instead of handing a null element to the
  // factory.
  xercesc::DOMElement *f = e->getFirstElementChild();
  if (!f) throw Plexary::DOMEvalException("A function element is expected here.", e);
  return Jorvak::ObjectFactory::createAndInit<F>(f);
}

} // namespace

// Reads the base data first, then frames, contours, the motion functions, the meaning of the
// rotational velocities and the settings of K. Consistency is not judged here but in init, when
// all model data are present.
void GenericFlexibleFfrBody::initializeUsingXML(xercesc::DOMElement *element) {
  NodeBasedBody::initializeUsingXML(element);

  if (auto *e = child(element, "frames"))
    for (auto *f = e->getFirstElementChild(); f; f = f->getNextElementSibling()) {
      // The unique_ptr holds the frame until addFrame has returned: if that call throws, the frame
      // is freed. After it the body is the owner, so release must follow, or the frame would be
      // deleted twice.
      std::unique_ptr<Jorvak::Frame> frm(Jorvak::ObjectFactory::createAndInit<Jorvak::Frame>(f));
      addFrame(frm.get());
      frm.release();
    }
  if (auto *e = child(element, "contours"))
    for (auto *c = e->getFirstElementChild(); c; c = c->getNextElementSibling()) {
      // Same hand-over of ownership as for the frames.
      std::unique_ptr<Jorvak::Contour> con(Jorvak::ObjectFactory::createAndInit<Jorvak::Contour>(c));
      addContour(con.get());
      con.release();
    }

  // The three spellings exclude each other, and the first one found in this order wins: with both
  // a general and a time-dependent translation given, the second is not read.
  if (auto *e = child(element, "generalTranslation"))
    setGeneralTranslation(createFunction<Jorvak::Function<Vec3(VecV, double)>>(e));
  else if (auto *e = child(element, "timeDependentTranslation"))
    setTimeDependentTranslation(createFunction<Jorvak::Function<Vec3(double)>>(e));
  else if (auto *e = child(element, "stateDependentTranslation"))
    setStateDependentTranslation(createFunction<Jorvak::Function<Vec3(VecV)>>(e));
  // The rotation is chosen the same way, independently of the translation, so a time-dependent
  // translation can go with a state-dependent rotation.
  if (auto *e = child(element, "generalRotation"))
    setGeneralRotation(createFunction<Jorvak::Function<RotMat3(VecV, double)>>(e));
  else if (auto *e = child(element, "timeDependentRotation"))
    setTimeDependentRotation(createFunction<Jorvak::Function<RotMat3(double)>>(e));
  else if (auto *e = child(element, "stateDependentRotation"))
    setStateDependentRotation(createFunction<Jorvak::Function<RotMat3(VecV)>>(e));

  if (auto *e = child(element, "translationDependentRotation"))
    translationDependentRotation = Plexary::wrapElement(e)->getText<bool>();
  if (auto *e = child(element, "generalizedVelocityOfRotation")) {
    // Too short for quotes: taken as the empty word, refused at preInit as unknown.
    const string s = Jorvak::getUnquotedTextOrEmpty(e);
    // An unrecognised word does not fail here. It is stored as unknown, which keeps the reading
    // going and leaves the error to init.
    if (s == "derivativeOfGeneralizedPositionOfRotation")
      generalizedVelocityOfRotation = derivativeOfGeneralizedPositionOfRotation;
    else if (s == "coordinatesOfAngularVelocityWrtFrameOfReference")
      generalizedVelocityOfRotation = coordinatesOfAngularVelocityWrtFrameOfReference;
    else if (s == "coordinatesOfAngularVelocityWrtFrameForKinematics")
      generalizedVelocityOfRotation = coordinatesOfAngularVelocityWrtFrameForKinematics;
    else
      generalizedVelocityOfRotation = unknown;
  }

  if (auto *e = child(element, "enableGlimraFrameK")) {
    Jorvak::GlimraFrame settings(1, 1, Vec3({-1, 1, 1}));
    // The constructor values are defaults that the element may override, so they must be set
    // before the XML is read.
    settings.initializeUsingXML(e);
    K->setGlimraFrame(settings.createGlimra());
  }
  const Plexary::FQN plotFeatureFrameK = flexibleBodyNamespace % "plotFeatureFrameK";
  // Takes a run of adjacent siblings with this tag. The loop ends at the first element of another
  // name, so entries placed after such an element would not be read.
  for (auto *e = child(element, "plotFeatureFrameK");
       e && Plexary::wrapElement(e)->getTagName() == plotFeatureFrameK; e = e->getNextElementSibling()) {
    auto [feature, value] = Jorvak::getPlotFeatureFromXML(e);
    K->setPlotFeature(feature, value);
  }
}

// Lays out the coordinates as translation, rotation, elastic. A missing motion function
// contributes no coordinates: its range ends before it starts, as in 0 to -1. The number of
// elastic coordinates ne is the column count of shapeFunctionIntegral, the same count
// checkModelData compares the matrices with.
void GenericFlexibleFfrBody::calcSize() {
  ne = shapeFunctionIntegral.cols();
  const int nqT = fPrPK ? fPrPK->getArg1Size() : 0;
  const int nqR = fAPK ? fAPK->getArg1Size() : 0;
  if (translationDependentRotation && fAPK) {
    // The rotation shares the translation's coordinates, so they are counted once. With nqT = 3
    // and ne = 4 the shared range is 0 to 2, the elastic one 3 to 6, and nq = 7.
    iqT = iqR = iuT = iuR = RangeV(0, nqT - 1);
    iqE = iuE = RangeV(nqT, nqT + ne - 1);
    nq = nu = nqT + ne;
  } else {
    // Separate blocks: with nqT = 3, nqR = 3 and ne = 4, translation takes 0 to 2, rotation 3 to
    // 5, elastic 6 to 9, and nq = 10.
    iqT = iuT = RangeV(0, nqT - 1);
    iqR = iuR = RangeV(nqT, nqT + nqR - 1);
    iqE = iuE = RangeV(nqT + nqR, nqT + nqR + ne - 1);
    nq = nu = nqT + nqR + ne;
  }
  numberOfNodes = static_cast<int>(nodalRelativePositionArray.size());
  updSize = false;
}

void GenericFlexibleFfrBody::calcqSize() { qSize = nq; }

// Index 0 counts the body's own velocities. Index 1 describes K by six free velocities, three of
// translation and three of rotation, followed by the ne elastic ones, and so does not depend on
// the motion functions.
void GenericFlexibleFfrBody::calcuSize(int j) { uSize[j] = j == 0 ? nu : ne + 6; }

void GenericFlexibleFfrBody::resetUpToDate() {
  // Besides the base flags, the body's own cached results are marked stale. A new cached quantity
  // needs its flag raised here, or it would keep the value of an earlier state.
  NodeBasedBody::resetUpToDate();
  updPjb = updMb = true;
  updKJ[0] = updKJ[1] = true;
}

namespace {

string count(size_t n) { return to_string(n); }

} // namespace

// Validates the integrals and matrices against one number, the columns of shapeFunctionIntegral,
// and fills in absent ones. It runs before calcSize, hence it works with c and not with ne. It
// assumes throwError does not return, since later checks index lists whose size was tested
// earlier.
void GenericFlexibleFfrBody::checkModelData() {
  // An absent list becomes three default-constructed matrices. Their widths are still compared
  // with c below, exactly like given ones.
  if (positionShapeFunctionIntegralArray.empty())
    positionShapeFunctionIntegralArray.assign(3, Mat3xV());
  else if (positionShapeFunctionIntegralArray.size() != 3)
    throwError("(GenericFlexibleFfrBody::init): size of positionShapeFunctionIntegralArray does not match, is " +
               count(positionShapeFunctionIntegralArray.size()) + " must be 3");
  if (shapeFunctionShapeFunctionIntegralArray.empty())
    shapeFunctionShapeFunctionIntegralArray.assign(3, vector<SqrMatV>(3));
  else {
    if (shapeFunctionShapeFunctionIntegralArray.size() != 3)
      throwError(
          "(GenericFlexibleFfrBody::init): first size of shapeFunctionShapeFunctionIntegralArray does not match, is " +
          count(shapeFunctionShapeFunctionIntegralArray.size()) + " must be 3");
    // Every row, not only the first: the assembly reads all nine entries.
    for (const auto &row : shapeFunctionShapeFunctionIntegralArray)
      if (row.size() != 3)
        throwError("(GenericFlexibleFfrBody::init): second size of shapeFunctionShapeFunctionIntegralArray does not "
                   "match, is " +
                   count(row.size()) + " must be 3");
  }
  // c is the number of elastic coordinates, and each matrix tied to them must agree with it.
  const int c = shapeFunctionIntegral.cols();
  for (const auto &R : positionShapeFunctionIntegralArray)
    if (R.cols() != c)
      throwError("(GenericFlexibleFfrBody::init): number of columns in element of positionShapeFunctionIntegralArray "
                 "does not match, is " +
                 to_string(R.cols()) + " must be " + to_string(c));
  for (const auto &row : shapeFunctionShapeFunctionIntegralArray)
    for (const auto &S : row)
      if (S.size() != c)
        throwError("(GenericFlexibleFfrBody::init): number of columns in element of "
                   "shapeFunctionShapeFunctionIntegralArray does not match, is " +
                   to_string(S.size()) + " must be " + to_string(c));
  // The equations of motion read these at every step: a wrong size would read past them.
  if (stiffnessMatrix.size() == 0) stiffnessMatrix = SymMatV(c);  // not given: no stiffness
  if (stiffnessMatrix.size() != c)
    throwError("(GenericFlexibleFfrBody::init): size of stiffnessMatrix does not match, is " +
               to_string(stiffnessMatrix.size()) + " must be " + to_string(c));
  // Damping may be absent, and then size 0 is left as it is. The unknownStage branch of init tests
  // for that before it reads an entry.
  if (dampingMatrix.size() != 0 && dampingMatrix.size() != c)
    throwError("(GenericFlexibleFfrBody::init): size of dampingMatrix does not match, is " +
               to_string(dampingMatrix.size()) + " must be " + to_string(c));
  if (initialStressIntegral.size() != 0 && initialStressIntegral.size() != c)
    throwError("(GenericFlexibleFfrBody::init): size of initialStressIntegral does not match, is " +
               to_string(initialStressIntegral.size()) + " must be " + to_string(c));
  if (nonlinearInitialStressIntegral.rows() != 0 &&
      (nonlinearInitialStressIntegral.rows() != c || nonlinearInitialStressIntegral.cols() != c))
    throwError("(GenericFlexibleFfrBody::init): nonlinearInitialStressIntegral must be " + to_string(c) + " x " +
               to_string(c));
  // Accepts an empty or short list and refuses only one that is too long or holds a matrix of the
  // wrong size. With most = 6, a list of 4 entries passes and one of 7 is refused.
  auto checkList = [&](const vector<SqrMatV> &list, size_t most, const char *what) {
    if (list.size() > most)
      throwError(string("(GenericFlexibleFfrBody::init): ") + what + " has " + count(list.size()) +
                 " entries, at most " + count(most) + " are allowed");
    for (const auto &A : list)
      if (A.size() != c)
        throwError(string("(GenericFlexibleFfrBody::init): an entry of ") + what + " is " + to_string(A.size()) +
                   " x " + to_string(A.size()) + ", must be " + to_string(c) + " x " + to_string(c));
  };
  checkList(geometricStiffnessMatrixDueToAccelerationArray, 3, "geometricStiffnessMatrixDueToAccelerationArray");
  checkList(geometricStiffnessMatrixDueToAngularAccelerationArray, 3,
            "geometricStiffnessMatrixDueToAngularAccelerationArray");
  // Up to six entries, in the order assemble adds them to the centrifugal matrices: xx, yy, zz,
  // xy, yz, zx. A shorter list stiffens only the leading products.
  checkList(geometricStiffnessMatrixDueToAngularVelocityArray, 6, "geometricStiffnessMatrixDueToAngularVelocityArray");
  checkList(nonlinearStiffnessMatrixOfFirstOrderArray, c, "nonlinearStiffnessMatrixOfFirstOrderArray");
  // Here the choice is all or nothing, unlike for the two angular lists: assemble takes this list
  // over whole as the first-order translational coupling, one matrix per axis, and adds it to
  // nothing.
  if (!geometricStiffnessMatrixDueToAccelerationArray.empty() && geometricStiffnessMatrixDueToAccelerationArray.size() != 3)
    throwError("(GenericFlexibleFfrBody::init): geometricStiffnessMatrixDueToAccelerationArray must have 3 entries");
  if (!nonlinearStiffnessMatrixOfSecondOrderArray.empty()) {
    // assemble walks both lists with the same index i, so they must have equal length. This also
    // refuses second-order terms given without first-order ones.
    if (nonlinearStiffnessMatrixOfSecondOrderArray.size() != nonlinearStiffnessMatrixOfFirstOrderArray.size())
      throwError("(GenericFlexibleFfrBody::init): nonlinearStiffnessMatrixOfSecondOrderArray has " +
                 count(nonlinearStiffnessMatrixOfSecondOrderArray.size()) + " rows, must have as many as "
                 "nonlinearStiffnessMatrixOfFirstOrderArray has entries (" +
                 count(nonlinearStiffnessMatrixOfFirstOrderArray.size()) + ")");
    for (const auto &row : nonlinearStiffnessMatrixOfSecondOrderArray)
      checkList(row, nonlinearStiffnessMatrixOfSecondOrderArray.size(), "a row of nonlinearStiffnessMatrixOfSecondOrderArray");
  }
}

// Checks the per-node lists against the number of nodes and ne. It must run after calcSize has set
// both, and after init has replaced the absent orientation, rotation shape and initial stress
// lists by defaults, because those three are compared for the exact count.
void GenericFlexibleFfrBody::checkNodalData() {
  const int n = numberOfNodes;
  auto nodeName = [&](int i) {
    // Errors give the user's node number as well as the index. Without given numbers the nodes
    // count from 1, so index 4 is reported as node 5.
    return "node " + to_string(nodeNumbers.empty() ? i + 1 : nodeNumbers[i]) + " (index " + to_string(i) + ")";
  };
  // The list's size is also the index of the first node left without an entry: with 3 entries for
  // 5 nodes, index 3 is named.
  if (static_cast<int>(nodalShapeMatrixOfTranslationArray.size()) < n)
    throwError("(GenericFlexibleFfrBody::init): " + nodeName(static_cast<int>(nodalShapeMatrixOfTranslationArray.size())) +
               " has no entry in nodalShapeMatrixOfTranslationArray (" +
               count(nodalShapeMatrixOfTranslationArray.size()) + " entries for " + to_string(n) + " nodes)");
  for (int i = 0; i < n; ++i)
    if (nodalShapeMatrixOfTranslationArray[i].cols() != ne)
      throwError("(GenericFlexibleFfrBody::init): the entry of " + nodeName(i) +
                 " in nodalShapeMatrixOfTranslationArray has " + to_string(nodalShapeMatrixOfTranslationArray[i].cols()) +
                 " columns, must have " + to_string(ne));
  auto checkSized = [&](size_t size, const char *what) {
    if (static_cast<int>(size) != n)
      throwError(string("(GenericFlexibleFfrBody::init): ") + what + " has " + count(size) + " entries for " +
                 to_string(n) + " nodes");
  };
  checkSized(nodalRelativeOrientationArray.size(), "nodalRelativeOrientationArray");
  checkSized(nodalShapeMatrixOfRotationArray.size(), "nodalShapeMatrixOfRotationArray");
  for (int i = 0; i < n; ++i)
    if (nodalShapeMatrixOfRotationArray[i].cols() != ne)
      throwError("(GenericFlexibleFfrBody::init): the entry of " + nodeName(i) +
                 " in nodalShapeMatrixOfRotationArray has " + to_string(nodalShapeMatrixOfRotationArray[i].cols()) +
                 " columns, must have " + to_string(ne));
  checkSized(nodalInitialStressArray.size(), "nodalInitialStressArray");
  if (!nodalStressMatrixArray.empty()) {
    checkSized(nodalStressMatrixArray.size(), "nodalStressMatrixArray");
    for (int i = 0; i < n; ++i)
      if (nodalStressMatrixArray[i].cols() != 0 && nodalStressMatrixArray[i].cols() != ne)
        throwError("(GenericFlexibleFfrBody::init): the entry of " + nodeName(i) + " in nodalStressMatrixArray has " +
                   to_string(nodalStressMatrixArray[i].cols()) + " columns, must have " + to_string(ne));
  }
  if (!nodalNonlinearStressMatrixArray.empty()) checkSized(nodalNonlinearStressMatrixArray.size(), "nodalNonlinearStressMatrixArray");
  // Both lists are optional, and so is each node's entry within them. An entry that is given must
  // hold three matrices, one per component of the force or moment.
  for (auto *list : {&nodalGeometricStiffnessMatrixDueToForceArray, &nodalGeometricStiffnessMatrixDueToMomentArray}) {
    const char *what = list == &nodalGeometricStiffnessMatrixDueToForceArray ? "nodalGeometricStiffnessMatrixDueToForceArray"
                                                                              : "nodalGeometricStiffnessMatrixDueToMomentArray";
    if (list->empty()) continue;
    checkSized(list->size(), what);
    for (int i = 0; i < n; ++i)
      if (!(*list)[i].empty() && (*list)[i].size() != 3)
        throwError(string("(GenericFlexibleFfrBody::init): ") + nodeName(i) + " has " + count((*list)[i].size()) +
                   " entries in " + what + ", must have 3");
  }
}

void GenericFlexibleFfrBody::refuseVertexCount(int count, int drawn) const {
  // Each plotted row holds one vertex per drawn node: any other count fails at the first row.
  const std::string what = "numberOfVertexPositions " + to_string(count) + " does not match the " + to_string(drawn) +
                           " drawn nodes (glimraNodeNumbers, or all nodes when it is absent): give " +
                           to_string(drawn) + ", or 0 to take their number";
  // If no XML position was recorded for the count, the body's own error is thrown. Otherwise the
  // message is attached to that position, so the user is led to the element.
  if (glimraVertexCountLocation.getLocationStack().empty()) throwError(what);
  Plexary::DOMEvalException located(glimraVertexCountLocation);
  located.setMessage(what);
  throw located;
}

// Does the body's share of each stage and then passes the stage to the base class and the
// functions. The order across stages matters: preInit fixes sizes and allocates, plotting turns
// node numbers into indices, and unknownStage assembles constant data and picks the evaluation
// paths.
void GenericFlexibleFfrBody::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == preInit) {
    if (generalizedVelocityOfRotation == unknown) throwError("Generalized velocity of rotation unknown");
    for (size_t i = 1; i < frame.size(); ++i)
      if (auto *f = dynamic_cast<Jorvak::FixedRelativeFrame *>(frame[i]))
        if (!f->getFrameOfReference()) f->setFrameOfReference(K);
    for (Jorvak::Contour *c : contour)
      if (auto *rc = dynamic_cast<Jorvak::RigidContour *>(c))
        if (!rc->getFrameOfReference()) rc->setFrameOfReference(K);
    checkModelData();
    if (updSize) calcSize();
    // Both functions are evaluated with the same coordinates in this case, so their argument sizes
    // must agree. With a translation of 3 and a rotation of 2 arguments, the single shared range
    // would fit only one of them.
    if (translationDependentRotation && fAPK && fPrPK && fAPK->getArg1Size() != fPrPK->getArg1Size())
      throwError("(GenericFlexibleFfrBody::init): a rotation that depends on the translation's coordinates must take "
                 "as many (" + to_string(fPrPK->getArg1Size()) + ") as the translation, not " +
                 to_string(fAPK->getArg1Size()));
    PJT[0] = Mat3xV(nu);
    PJR[0] = Mat3xV(nu);
    Kj = VecV(ne + 6);
    PJT[1] = Mat3xV(ne + 6);
    PJR[1] = Mat3xV(ne + 6);
    // For index 1 the velocities of K are the unknowns themselves: columns 0 to 2 are its
    // translation, 3 to 5 its rotation, and the rest elastic. The Jacobians are thus constant
    // identity blocks and are filled once.
    for (int i = 0; i < 3; ++i) {
      PJT[1](i, i) = 1;
      PJR[1](i, i + 3) = 1;
    }
    qRel <<= VecV(nq);
    qdRel <<= VecV(nq);
    uRel <<= VecV(nu);
    udRel <<= VecV(nu);
    const int n = numberOfNodes;
    nodalWorldRelativePosition.assign(n, Vec3());
    nodalWorldRelativeAngularVelocity.assign(n, Vec3());
    nodalWorldRelativeVelocity.assign(n, Vec3());
    // Nodes without data of their own get neutral values: no relative rotation, no rotation by
    // deformation and no initial stress. The entry count is n, so these defaults pass
    // checkNodalData.
    if (nodalRelativeOrientationArray.empty()) nodalRelativeOrientationArray.assign(n, SqrMat3(EYE));
    if (nodalShapeMatrixOfRotationArray.empty()) nodalShapeMatrixOfRotationArray.assign(n, Mat3xV(ne));
    if (nodalInitialStressArray.empty()) nodalInitialStressArray.assign(n, Vec6());
    checkNodalData();
    if (fPrPK) {
      const int s = fPrPK->getArg1Size();
      // NONINIT leaves the contents undefined. These vectors and Jacobians must be written before
      // they are first read.
      qTRel.resize(s, NONINIT);
      uTRel.resize(s, NONINIT);
      qdTRel.resize(s, NONINIT);
      PJTT.resize(s, NONINIT);
    }
    if (fAPK) {
      const int s = fAPK->getArg1Size();
      qRRel.resize(s, NONINIT);
      uRRel.resize(s, NONINIT);
      qdRRel.resize(s, NONINIT);
      PJRR.resize(s, NONINIT);
    }
    qERel <<= VecV(ne);
    uERel <<= VecV(ne);
    qdERel <<= VecV(ne);
    udERel <<= VecV(ne);
    // The rotational Jacobian is expressed in K only if the velocities are the angular velocity's
    // coordinates in K. For the other two choices it refers to R.
    frameForJacobianOfRotation = generalizedVelocityOfRotation == coordinatesOfAngularVelocityWrtFrameForKinematics ? K : R;
    work <<= VecV(ne + 6);
    elastic <<= VecV(ne);
    acc <<= VecV(ne + 6);
    NodeBasedBody::init(stage, config);
  } else if (stage == plotting) {
    if (getPlotFeature(Jorvak::plotRecursive)) {
      if (plotNodeNumbers.empty()) plotNodeNumbers = nodeNumbers;
      // Looks up every number before a column is added, so a wrong number fails before any plot
      // columns for nodes are set up.
      for (int n : plotNodeNumbers) getNodeIndex(n, this);  // unknown numbers: a located error
      if (getPlotFeature(nodalDisplacement))
        for (int n : plotNodeNumbers) addToPlot("nodal displacement " + to_string(n), {"x", "y", "z"});
      if (getPlotFeature(nodalStress))
        for (int n : plotNodeNumbers) addToPlot("nodal stress " + to_string(n), {"xx", "yy", "zz", "xy", "yz", "xz"});
      if (getPlotFeature(nodalEquivalentStress))
        for (int n : plotNodeNumbers) addToPlot("nodal equivalent stress " + to_string(n));
    }
    if (getPlotFeature(Jorvak::glimra) && glimraBody) {
      if (glimraNodeNumbers.empty()) glimraNodeNumbers = nodeNumbers;
      if (auto *flexible = dynamic_cast<Glimra::FlexibleBody *>(glimraBody.get())) {
        const int drawn = static_cast<int>(glimraNodeNumbers.size());
        // A count of 0 means "take the number of drawn nodes". Any other value must equal it: 8
        // given for 10 drawn nodes is refused.
        if (flexible->getNumberOfVertexPositions() == 0)
          flexible->setNumberOfVertexPositions(drawn);
        else if (flexible->getNumberOfVertexPositions() != drawn)
          refuseVertexCount(flexible->getNumberOfVertexPositions(), drawn);
      }
    }
    // From here on both lists hold indices instead of node numbers: number 12 stored at position 3
    // becomes 3. The column names above contain the numbers, so they have to be built before this
    // step.
    for (int &n : plotNodeNumbers) n = getNodeIndex(n, this);
    for (int &n : glimraNodeNumbers) n = getNodeIndex(n, this);
    NodeBasedBody::init(stage, config);
  } else if (stage == unknownStage) {
    for (int j = 0; j < 2; ++j) {
      // The lower ne rows of KJ pick out the elastic velocities, which sit in the last ne columns
      // of h. With hSize = 10 and ne = 4, rows 6 to 9 get their ones in columns 6 to 9. Counting
      // from the end keeps this right when more columns stand in front.
      KJ[j] = MatV(ne + 6, hSize[j]);
      for (int i = 0; i < ne; ++i) KJ[j](6 + i, hSize[j] - ne + i) = 1;
    }
    MbKJ = MatV(ne + 6, hSize[0]);
    for (int i = 0; i < T.rows(); ++i)
      for (int k = 0; k < T.cols(); ++k) T(i, k) = i == k ? 1 : 0;
    // An elastic mass matrix that is already there means the constant blocks are taken as present,
    // and they are not built again.
    if (elasticMassMatrix.size() == 0) assemble();
    // Plain row-major copies: entry (i, j) lies at i * ne + j, so with ne = 4 entry (2, 1) is at
    // 9. The cast makes the product be formed in size_t and not in int.
    denseStiffness.assign(static_cast<size_t>(ne) * ne, 0.0);
    denseDamping.clear();
    bool damped = false;
    for (int i = 0; i < ne; ++i)
      for (int j = 0; j < ne; ++j) {
        denseStiffness[static_cast<size_t>(i) * ne + j] = stiffnessMatrix(i, j);
        // The size test comes first because an absent damping matrix has no entries to read. If
        // all entries are zero, denseDamping stays empty, as if no damping had been given.
        damped = damped || (dampingMatrix.size() && dampingMatrix(i, j) != 0);
      }
    if (damped) {
      denseDamping.assign(static_cast<size_t>(ne) * ne, 0.0);
      for (int i = 0; i < ne; ++i)
        for (int j = 0; j < ne; ++j) denseDamping[static_cast<size_t>(i) * ne + j] = dampingMatrix(i, j);
    }
    prefillMassMatrix();
    auto *state = dynamic_cast<Jorvak::StateDependentFunction<RotMat3> *>(fAPK);
    // If the rotational velocities are the derivatives of the coordinates, no mapping between the
    // two is needed. Otherwise fTR has to supply it, which works only for a rotation about three
    // axes with a mapping for the chosen frame.
    if (state && generalizedVelocityOfRotation != derivativeOfGeneralizedPositionOfRotation) {
      auto *three = dynamic_cast<Jorvak::RotationAboutThreeAxes<VecV> *>(state->getFunction());
      if (!three) throwError("(GenericFlexibleFfrBody::init): coordinate transformation only valid for spatial rotations");
      fTR = generalizedVelocityOfRotation == coordinatesOfAngularVelocityWrtFrameOfReference
                ? three->getMappingFunction()
                : three->getTransformedMappingFunction();
      if (!fTR)
        throwError("(GenericFlexibleFfrBody::init): coordinate transformation not yet available for current rotation");
      fTR->setParent(this);
      fTR->setDynamicSystemSolver(dynamicSystemSolver);
      // The stages up to here, which the mapping was not there for.
      for (InitStage s : {resolveStringRef, preInit, plotting}) fTR->init(s, config);
      // With angular velocity coordinates as unknowns, the rotational Jacobian is the 3 x 3
      // identity and never changes, so it is placed in its columns once and marked constant.
      constJR = constjR = true;
      PJRR = Mat3xV(3, EYE);
      Jorvak::placeJacobian(PJRR, iuR, PJR[0]);
    }
    if (fPrPK) Jorvak::takeConstantJacobians(*fPrPK, qTRel, iuT, PJT[0], constJT, PJTT, constjT, PjhT);
    // Left out when fTR exists: the branch above has already set PJRR and its flags for the mapped
    // velocities, and the function's own derivatives would refer to the coordinates instead.
    if (fAPK && !fTR) Jorvak::takeConstantJacobians(*fAPK, qRRel, iuR, PJR[0], constJR, PJRR, constjR, PjhR);
    // One row per rotation coordinate and one column per rotational velocity, as TR turns the
    // velocities into coordinate derivatives.
    if (fTR) TR = MatV(qRRel.size(), uRRel.size());
    dPJTT = Mat3xV(qTRel.size());
    dPJRR = Mat3xV(qRRel.size());
    auto *stateTranslation = dynamic_cast<Jorvak::StateDependentFunction<Vec3> *>(fPrPK);
    auto *stateRotation = dynamic_cast<Jorvak::StateDependentFunction<RotMat3> *>(fAPK);
    // The in-place forms are optional. A null pointer records that the function does not offer
    // them, and a cast of a null pointer is null again, so a missing function needs no separate
    // test.
    inPlaceT = stateTranslation ? dynamic_cast<Jorvak::InPlaceJacobians *>(stateTranslation->getFunction()) : nullptr;
    inPlaceR = stateRotation ? dynamic_cast<Jorvak::InPlaceJacobians *>(stateRotation->getFunction()) : nullptr;
    inPlaceTR = dynamic_cast<Jorvak::InPlaceMatrixValue *>(fTR);
    for (int i = 0; i < T.rows(); ++i)
      for (int k = 0; k < T.cols(); ++k) T(i, k) = i == k ? 1 : 0;
    // Holds only if the frame of reference belongs to a dynamic system itself, no motion function
    // is set and h has no columns beyond the body's own. Then nu equals ne, and no position enters
    // the mass matrix.
    if (R && dynamic_cast<Jorvak::DynamicSystem *>(R->getParent()) && !fPrPK && !fAPK && hSize[0] == nu) {
      // The body only deforms: M = Me for ever, factorised once.
      nonConstantMassMatrix = false;
      massMatrixConstant = true;
      // Only the lower triangle, k up to i, is written.
      for (int i = 0; i < ne; ++i)
        for (int k = 0; k <= i; ++k) M(i, k) = elasticMassMatrix(i, k);
      requireFinite(M, "mass matrix M");
      try {
        LLM = facLL(M);
      } catch (const std::exception &e) {
        throwMassMatrixNotPositiveDefinite(e);
      }
    }
    NodeBasedBody::init(stage, config);
    // Follows the base class's init for this stage and gives K the constant Jacobians for index 1
    // that preInit filled.
    K->setJacobianOfTranslation(PJT[1], 1);
    K->setJacobianOfRotation(PJR[1], 1);
  } else
    NodeBasedBody::init(stage, config);
  // A mapping created in this very call receives the current stage here. Its earlier stages were
  // made up for at its creation.
  if (fTR) fTR->init(stage, config);
  if (fPrPK) fPrPK->init(stage, config);
  if (fAPK) fAPK->init(stage, config);
}

// Builds the constant blocks of the equations of motion from the volume integrals. Rk[a](b, i)
// integrates coordinate a of the position times component b of shape function i, and S[a][b](i, j)
// component a of shape i times component b of shape j. Blocks of zeroth order are constant, those
// of first and second order are later multiplied by one or two elastic coordinates.
void GenericFlexibleFfrBody::assemble() {
  const int n = ne;
  const auto &S = shapeFunctionShapeFunctionIntegralArray;
  const auto &Rk = positionShapeFunctionIntegralArray;
  const SymMat3 &P = positionPositionIntegral;
  rotationalCouplingMatrixOfZerothOrder = MatVx3(n);
  gyroscopicMatrixOfZerothOrderArray.assign(n, SqrMat3());
  gyroscopicMatrixOfFirstOrderArray.assign(n, vector<SqrMat3>(n));
  centrifugalMatrixOfZerothOrder = MatV(n, 6);
  centrifugalMatrixOfFirstOrderArray.assign(6, SqrMatV(n));
  elasticMassMatrix = SymMatV(n);
  inertiaTensorOfFirstOrderArray.assign(n, SymMat3());
  inertiaTensorOfSecondOrderArray.assign(n, vector<SqrMat3>(n));

  // W[k][l] = S_kl off the diagonal; on it the negated sum of the other two.
  vector<vector<SqrMatV>> W(3, vector<SqrMatV>(3));
  for (int k = 0; k < 3; ++k)
    for (int l = 0; l < 3; ++l) {
      W[k][l] = SqrMatV(n);
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
          if (k != l)
            W[k][l](i, j) = S[k][l](i, j);
          else {
            // The modulo picks the two other axes. For k = 1 they are 2 and 0, hence W[1][1] =
            // -S[2][2] - S[0][0].
            const int a = (k + 1) % 3, b = (k + 2) % 3;
            W[k][l](i, j) = -S[a][a](i, j) - S[b][b](i, j);
          }
        }
    }

  // Inertia tensor of the undeformed body from the second moments of position. Diagonal moments of
  // 1, 2 and 3 give 5, 4 and 3. The products of inertia enter with a minus sign.
  SymMat3 &J0 = inertiaTensorOfZerothOrder;
  J0(0, 0) = P(1, 1) + P(2, 2);
  J0(1, 1) = P(0, 0) + P(2, 2);
  J0(2, 2) = P(0, 0) + P(1, 1);
  J0(0, 1) = -P(1, 0);
  J0(0, 2) = -P(2, 0);
  J0(1, 2) = -P(2, 1);

  for (int i = 0; i < n; ++i) {
    // t is the sum over the three axes, so t - Rk[a](a, i) leaves the two axes other than a. With
    // 1, 2 and 3 on the diagonal, t = 6 and entry (0, 0) becomes 2 * (6 - 1) = 10.
    const double t = Rk[0](0, i) + Rk[1](1, i) + Rk[2](2, i);
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) {
        if (a == b) {
          inertiaTensorOfFirstOrderArray[i](a, a) = 2 * (t - Rk[a](a, i));
          gyroscopicMatrixOfZerothOrderArray[i](a, a) = 2 * (t - Rk[a](a, i));
        } else {
          // The inertia tensor is symmetric, so its off-diagonal entries are set once, for b > a,
          // and mix both products. The gyroscopic matrix is not symmetric: each of its entries
          // takes a single product, doubled.
          if (b > a) inertiaTensorOfFirstOrderArray[i](a, b) = -(Rk[a](b, i) + Rk[b](a, i));
          gyroscopicMatrixOfZerothOrderArray[i](a, b) = -2 * Rk[b](a, i);
        }
      }
    // The six columns belong to the products of the angular velocity in the order xx, yy, zz, xy,
    // yz, zx. The first-order array and the stiffening list use the same order, and the three must
    // stay in step.
    centrifugalMatrixOfZerothOrder(i, 0) = -(Rk[1](1, i) + Rk[2](2, i));
    centrifugalMatrixOfZerothOrder(i, 1) = -(Rk[0](0, i) + Rk[2](2, i));
    centrifugalMatrixOfZerothOrder(i, 2) = -(Rk[0](0, i) + Rk[1](1, i));
    centrifugalMatrixOfZerothOrder(i, 3) = Rk[0](1, i) + Rk[1](0, i);
    centrifugalMatrixOfZerothOrder(i, 4) = Rk[1](2, i) + Rk[2](1, i);
    centrifugalMatrixOfZerothOrder(i, 5) = Rk[2](0, i) + Rk[0](2, i);
    // The components of the integrated cross product of position and shape function i, for example
    // y times z minus z times y in column 0.
    rotationalCouplingMatrixOfZerothOrder(i, 0) = Rk[1](2, i) - Rk[2](1, i);
    rotationalCouplingMatrixOfZerothOrder(i, 1) = Rk[2](0, i) - Rk[0](2, i);
    rotationalCouplingMatrixOfZerothOrder(i, 2) = Rk[0](1, i) - Rk[1](0, i);
  }

  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      // The trace over the three directions, written for j >= i only, which is one triangle of the
      // symmetric matrix.
      elasticMassMatrix(j, i) = S[0][0](i, j) + S[1][1](i, j) + S[2][2](i, j);
      SqrMat3 B;
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
          if (a == b) {
            const int c = (a + 1) % 3, d = (a + 2) % 3;
            B(a, a) = S[c][c](i, j) + S[d][d](i, j);
          } else
            B(a, b) = -S[b][a](i, j);
        }
      SqrMat3 BT;
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) BT(a, b) = B(b, a);
      // B is computed for i <= j only. The block with swapped indices is its transpose, because
      // exchanging the two shape functions also exchanges their components.
      if (i < j) {
        inertiaTensorOfSecondOrderArray[i][j] = B;
        inertiaTensorOfSecondOrderArray[j][i] = BT;
      } else
        inertiaTensorOfSecondOrderArray[i][i] = BT;
    }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
          gyroscopicMatrixOfFirstOrderArray[i][j](a, b) = 2 * inertiaTensorOfSecondOrderArray[i][j](a, b);

  translationalCouplingMatrixOfZerothOrder = MatVx3(n);
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < 3; ++a) translationalCouplingMatrixOfZerothOrder(i, a) = shapeFunctionIntegral(a, i);

  // There is no inertial part of first order here: the coupling consists of the stiffening due to
  // acceleration alone and stays empty if none was given.
  translationalCouplingMatrixOfFirstOrderArray = std::vector(geometricStiffnessMatrixDueToAccelerationArray);

  rotationalCouplingMatrixOfFirstOrderArray.assign(3, SqrMatV(n));
  elasticGyroscopicMatrixArray.assign(3, SqrMatV(n));
  // The cyclic axis pairs for rotation about x, y and z: k = 0 uses S[1][2], k = 1 uses S[2][0]
  // and k = 2 uses S[0][1].
  const int pairs[3][2] = {{1, 2}, {2, 0}, {0, 1}};
  for (int k = 0; k < 3; ++k) {
    const SqrMatV &Skl = S[pairs[k][0]][pairs[k][1]];
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        // G is skew-symmetric: Skl(j, i) = 5 and Skl(i, j) = 3 give 2 at (i, j) and -2 at (j, i),
        // with zeros on the diagonal.
        const double G = Skl(j, i) - Skl(i, j);
        rotationalCouplingMatrixOfFirstOrderArray[k](i, j) = G;
        elasticGyroscopicMatrixArray[k](i, j) = 2 * G;
      }
  }
  // Added only after the gyroscopic matrices were formed from G, so that the stiffening enters the
  // rotational coupling but not the gyroscopic terms. A short list leaves the remaining axes as
  // they are.
  for (size_t k = 0; k < geometricStiffnessMatrixDueToAngularAccelerationArray.size() && k < 3; ++k)
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        rotationalCouplingMatrixOfFirstOrderArray[k](i, j) += geometricStiffnessMatrixDueToAngularAccelerationArray[k](i, j);

  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      centrifugalMatrixOfFirstOrderArray[0](i, j) = W[0][0](i, j);
      centrifugalMatrixOfFirstOrderArray[1](i, j) = W[1][1](i, j);
      centrifugalMatrixOfFirstOrderArray[2](i, j) = W[2][2](i, j);
      // A mixed product such as xy collects both orders of the factors, hence the sum with the
      // transpose, which makes these three matrices symmetric.
      centrifugalMatrixOfFirstOrderArray[3](i, j) = W[0][1](i, j) + W[0][1](j, i);
      centrifugalMatrixOfFirstOrderArray[4](i, j) = W[1][2](i, j) + W[1][2](j, i);
      centrifugalMatrixOfFirstOrderArray[5](i, j) = W[2][0](i, j) + W[2][0](j, i);
    }
  // The geometric stiffening comes on top of the inertial part, so this loop has to follow the
  // assignments above, which would overwrite it.
  for (size_t k = 0; k < geometricStiffnessMatrixDueToAngularVelocityArray.size() && k < 6; ++k)
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        centrifugalMatrixOfFirstOrderArray[k](i, j) += geometricStiffnessMatrixDueToAngularVelocityArray[k](i, j);

  stiffnessMatrixOfFirstOrderArray.clear();
  stiffnessMatrixOfSecondOrderArray.clear();
  const auto &K1 = nonlinearStiffnessMatrixOfFirstOrderArray;
  const auto &K2 = nonlinearStiffnessMatrixOfSecondOrderArray;
  if (!K1.empty()) {
    stiffnessMatrixOfFirstOrderArray.assign(K1.size(), SqrMatV(n));
    if (!K2.empty()) stiffnessMatrixOfSecondOrderArray.assign(K2.size(), vector<SqrMatV>(K2.size()));
    for (size_t i = 0; i < K1.size(); ++i) {
      // Half of the matrix plus its full transpose, so the result is in general not symmetric:
      // entries 2 at (a, b) and 4 at (b, a) become 5 and 4. A symmetric K1 is simply scaled by
      // 1.5.
      for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) stiffnessMatrixOfFirstOrderArray[i](a, b) = 0.5 * K1[i](a, b) + K1[i](b, a);
      if (!K2.empty())
        for (size_t j = 0; j < K2.size(); ++j) {
          stiffnessMatrixOfSecondOrderArray[i][j] = SqrMatV(n);
          for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b) stiffnessMatrixOfSecondOrderArray[i][j](a, b) = 0.5 * K2[i][j](a, b);
        }
    }
  }
}

} // namespace JorvakFlexibleBody
