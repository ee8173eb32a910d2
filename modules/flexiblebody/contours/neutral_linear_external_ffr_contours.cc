/*
 * Ties frames on a curve or surface through the nodes of a floating-frame body to that body's
 * motion, in world coordinates. Initialisation checks the node numbers, builds position,
 * local-position and velocity interpolants over the same parameters and fits one further
 * interpolant per mode. After that, each update reads the frame's parameter, evaluates the
 * matching interpolant and writes the result into the frame. Curve and surface run the same
 * sequence and share the helpers in the unnamed namespace, so a change to the Jacobians or the
 * error checks reaches both. The node list must be set before the unknownStage step, and a reset
 * must follow each change of state, because the fits are cached.
 */
#include "modules/flexiblebody/contours/neutral_linear_external_ffr_contours.h"

#include <fstream>
#include <sstream>

#include "kernel/bodies/contour_frame.h"
#include "matrix/matrix_reader.h"
#include "modules/flexiblebody/contours/frame_columns.h"
#include "modules/flexiblebody/contours/neutral_frame_steps.h"
#include "modules/flexiblebody/contours/neutral_nurbs_curves.h"
#include "modules/flexiblebody/contours/neutral_nurbs_surfaces.h"
#include "modules/flexiblebody/ffr/flexible_body_linear_external_ffr.h"

using std::string;
using talvix::Mat3xV;
using talvix::MatVI;
using talvix::SqrMat3;
using talvix::Vec2;
using talvix::Vec3;

namespace JorvakFlexibleBody {

using contour_detail::cross;

namespace {

// The integer matrix on the first line of a node-list file.
MatVI firstLineMatrix(const string &file, const Jorvak::Element &who) {
  // Only the first line is parsed; whatever follows it in the file is ignored. Errors are raised
  // through the contour, so they carry its location as well as the file name.
  std::ifstream in(file);
  if (!in) who.throwError("Can not open file " + file);
  string line;
  std::getline(in, line);
  MatVI nodes;
  // A parse failure in the reader and the leftover-text check below end in the same located error.
  try {
    std::istringstream stream(line);
    stream >> nodes;
    // Trailing blanks are skipped before the end test, so a matrix followed by spaces passes,
    // while a matrix followed by further text is refused rather than silently cut short.
    stream >> std::ws;
    if (!stream.eof()) throw std::runtime_error("Input not fully read.");
  } catch (const std::exception &e) {
    who.throwError(file + ":1: the node list is no integer matrix: " + e.what());
  }
  return nodes;
}

// The parent is looked up and checked at each call, so nothing is cached that could go stale when
// the contour is added to a body later. A null parent fails the cast too and gives the same error.
FlexibleBodyLinearExternalFFR &ffrBody(Jorvak::Element &contour) {
  auto *b = dynamic_cast<FlexibleBodyLinearExternalFFR *>(contour.getParent());
  if (!b) contour.throwError("This neutral contour needs a FlexibleBodyLinearExternalFFR as its body.");
  return *b;
}

// The text in where locates the bad number in the list, for example "entry 2" for the curve or
// "row 0, column 1" for the surface.
void requireNode(FlexibleBodyLinearExternalFFR &body, int number, const string &where, const Jorvak::Element &who) {
  if (!body.hasNode(number))
    who.throwError("The node list names node " + std::to_string(number) + " (" + where +
                   "), which the body does not have.");
}

// The parameter at which the interpolants are evaluated is read from a contour frame, so a plain
// frame cannot be served.
Jorvak::ContourFrame &asContourFrame(Jorvak::Frame *frame, const Jorvak::Element &who, const char *what) {
  auto *f = dynamic_cast<Jorvak::ContourFrame *>(frame);
  if (!f) who.throwError(string("(") + what + "): frame \"" + frame->getName() + "\" is not a contour frame.");
  return *f;
}

// J_T = A_R·[ I | −A·s̃·Ḡ | A·Φ ] and J_R = A_R·[ 0 | A·Ḡ | 0 ] into the last 6 + m columns
// of the frame's Jacobians of index j.
void writeFfrJacobians(FlexibleBodyLinearExternalFFR &body, const Vec3 &s, const Mat3xV &Phi, Jorvak::Frame &frame,
                       int j, const Jorvak::Element &who) {
  // A and Ḡ belong to the floating frame relative to R; AR turns each finished column from R into
  // world coordinates.
  const SqrMat3 &A = body.evalA(), &G = body.evalG_bar();
  const SqrMat3 &AR = body.getFrameOfReference()->evalOrientation();
  Mat3xV &WJP = frame.getJacobianOfTranslation(j, false), &WJR = frame.getJacobianOfRotation(j, false);
  // The body's columns are right-aligned, so a wider Jacobian keeps its leading columns for other
  // velocities. With m = 4 and 16 columns, width is 10 and off is 6: translation goes to columns
  // 6–8, rotation to 9–11, the modes to 12–15. A negative off would write outside the matrix,
  // hence the refusal.
  const int width = 6 + Phi.cols(), off = WJP.cols() - width;
  if (off < 0 || WJR.cols() != WJP.cols())
    who.throwError("The frame's Jacobians have " + std::to_string(WJP.cols()) + " and " + std::to_string(WJR.cols()) +
                   " columns, not the body's " + std::to_string(width) + " generalized velocities (or more).");
  // Both matrices are cleared because the loops fill only part of them: the leading columns, and
  // in J_R the translation and modal columns, must read zero.
  WJP.init(0);
  WJR.init(0);
  for (int c = 0; c < 3; ++c) {
    // Column c of Ḡ is the angular velocity, in the floating frame, per unit rate of Cardan angle
    // c. For g = (0, 0, 1) and s = (2, 0, 0), g × s = (0, 2, 0): the point on the x axis moves
    // along y.
    const Vec3 g({G(0, c), G(1, c), G(2, c)});
    // −A·s̃·g = A·(g × s)
    const Vec3 t = AR * (A * cross(g, s)), r = AR * (A * g);
    for (int a = 0; a < 3; ++a) {
      WJP(a, off + c) = AR(a, c);
      WJP(a, off + 3 + c) = t(a);
      WJR(a, off + 3 + c) = r(a);
    }
  }
  // Modal rates move the point only; they add nothing to J_R.
  for (int k = 0; k < Phi.cols(); ++k) {
    const Vec3 phi = AR * (A * Vec3({Phi(0, k), Phi(1, k), Phi(2, k)}));
    for (int a = 0; a < 3; ++a) WJP(a, off + 6 + k) = phi(a);
  }
}

// The velocity from the velocity curve or surface, the angular velocity the floating frame's.
template <class Velocity>
void moveWithFloatingFrame(Velocity &velocity, Jorvak::ContourFrame &frame, FlexibleBodyLinearExternalFFR &body) {
  // The rotation caused by deformation is left out of the angular velocity, which agrees with the
  // zero modal columns of J_R. Changing one without the other would make J_R·u differ from the
  // frame's angular velocity.
  velocity.update(&frame);
  frame.setAngularVelocity(body.getFloatingFrame()->evalAngularVelocity());
}

} // namespace

// ---- the curve ----

Contour1sNeutralLinearExternalFFR::Contour1sNeutralLinearExternalFFR(const string &name)
    : Contour1sNeutralFactory(name) {}

Contour1sNeutralLinearExternalFFR::~Contour1sNeutralLinearExternalFFR() { deleteCurves(); }

// The contour owns the three curves through raw pointers. They are set to null after deletion, so
// init can call this on a first run as well as on a repeated one.
void Contour1sNeutralLinearExternalFFR::deleteCurves() {
  deleteNeutrals(neutralPosition, neutralLocalPosition, neutralVelocity);
}

FlexibleBodyLinearExternalFFR &Contour1sNeutralLinearExternalFFR::body() { return ffrBody(*this); }

void Contour1sNeutralLinearExternalFFR::readTransNodes(const string &file) {
  const MatVI nodes = firstLineMatrix(file, *this);
  // For rows (4, 9), (5, 9), (6, 9) the nodes become 4, 5, 6. The list is built aside and assigned
  // last.
  talvix::VecInt first(nodes.rows());
  for (int i = 0; i < nodes.rows(); ++i) first(i) = nodes(i, 0);
  transNodes <<= first;
}

// The three creators pass identical nodes, parameter range, degree and openness. An override that
// alters one of these has to alter it in the others and in the mode shapes, or the same eta would
// mean different points.
NeutralNurbsVelocity1s *Contour1sNeutralLinearExternalFFR::createNeutralVelocity() {
  return new NeutralNurbsVelocity1s(getParent(), transNodes, 0.0, uMin, uMax, degU, openStructure);
}
NeutralNurbsPosition1s *Contour1sNeutralLinearExternalFFR::createNeutralPosition() {
  return new NeutralNurbsPosition1s(getParent(), transNodes, 0.0, uMin, uMax, degU, openStructure);
}
NeutralNurbsLocalPosition1s *Contour1sNeutralLinearExternalFFR::createNeutralLocalPosition() {
  return new NeutralNurbsLocalPosition1s(getParent(), transNodes, 0.0, uMin, uMax, degU, openStructure);
}

void Contour1sNeutralLinearExternalFFR::createNeutralModeShape() {
  auto &b = body();
  // The first six coordinates are the reference motion, the rest are modal. A body with exactly
  // six gets an empty list, and the loop below does not run.
  const int m = qSize - 6, n = transNodes.size();
  neutralModeShape.assign(m > 0 ? m : 0, Jorvak::NurbsCurve());
  talvix::MatVx3 Q(n);
  for (int k = 0; k < m; ++k) {
    // Q is reused: each pass overwrites all n rows with mode k's displacement at the listed nodes.
    // The fits do not depend on the state, so they are made once and no reset touches them.
    for (int i = 0; i < n; ++i) setRow(Q, i, b.getModeShapeVector(transNodes(i), k));
    if (openStructure)
      neutralModeShape.at(k).globalInterp(Q, uMin, uMax, degU, false);
    else
      neutralModeShape.at(k).globalInterpClosed(Q, uMin, uMax, degU, false);
  }
}

void Contour1sNeutralLinearExternalFFR::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == unknownStage) {
    auto &b = body();
    if (!frameOfReference) throwError("The neutral contour has no frame of reference (setFrameOfReference).");
    // Node numbers are checked before the old curves are deleted or new ones built, so a bad list
    // stops here with its position named.
    for (int i = 0; i < transNodes.size(); ++i) requireNode(b, transNodes(i), "entry " + std::to_string(i), *this);
    // The mode count is derived from qSize, so it has to be set before the mode shapes and Phi.
    qSize = b.getqSize();
    deleteCurves();
    neutralPosition = createNeutralPosition();
    // The third column of the orientation is the z axis in world coordinates. The direction has to
    // be set before the interpolation below and is not read again by later updates.
    const SqrMat3 &AWF = frameOfReference->evalOrientation();
    neutralPosition->setBinormalDir(Vec3({-AWF(0, 2), -AWF(1, 2), -AWF(2, 2)}));
    neutralLocalPosition = createNeutralLocalPosition();
    neutralVelocity = createNeutralVelocity();
    createNeutralModeShape();
    // One column per mode: updateJacobians loops over Phi's columns and indexes the mode shapes
    // with the same k, so the two sizes must agree.
    Phi.resize(qSize - 6);
    interpolateNeutrals(neutralPosition, neutralLocalPosition, neutralVelocity);
    // Interpolation ran on the state at initialisation. Marking curves and body out of date makes
    // later evaluations start from the state valid then.
    resetUpToDate();
    b.resetUpToDate();
  }
  Contour1sNeutralFactory::init(stage, config);
}

void Contour1sNeutralLinearExternalFFR::resetUpToDate() {
  // Null curves are skipped, so a reset before initialisation does nothing.
  resetNeutrals(neutralPosition, neutralLocalPosition, neutralVelocity);
}

Jorvak::ContourFrame &Contour1sNeutralLinearExternalFFR::contourFrame(Jorvak::Frame *frame, const char *who) {
  // Checking the position curve is enough, since init creates all three curves together and
  // deleteCurves removes them together.
  initialised(neutralPosition, *this, who);
  return asContourFrame(frame, *this, who);
}

void Contour1sNeutralLinearExternalFFR::updatePositions(Jorvak::Frame *frame) {
  placeFrameOn(*neutralPosition, contourFrame(frame, "Contour1sNeutralLinearExternalFFR::updatePositions"));
}

void Contour1sNeutralLinearExternalFFR::updateVelocities(Jorvak::Frame *frame) {
  moveWithFloatingFrame(*neutralVelocity, contourFrame(frame, "Contour1sNeutralLinearExternalFFR::updateVelocities"),
                        body());
}

void Contour1sNeutralLinearExternalFFR::updateJacobians(Jorvak::Frame *frame, int j) {
  auto &f = contourFrame(frame, "Contour1sNeutralLinearExternalFFR::updateJacobians");
  const double eta = f.evalEta();
  // The arm of the rotation is the point's current place in the floating frame.
  if (!neutralLocalPosition->isUpToDate()) neutralLocalPosition->computeCurve(true);
  const Vec3 s = neutralLocalPosition->evalLocalPosition(eta);
  // Phi is a scratch member, refilled at each call for this frame's eta.
  for (int k = 0; k < Phi.cols(); ++k) {
    const Vec3 phi = neutralModeShape.at(k).pointAt(eta);
    for (int a = 0; a < 3; ++a) Phi(a, k) = phi(a);
  }
  writeFfrJacobians(body(), s, Phi, f, j, *this);
}

Vec3 Contour1sNeutralLinearExternalFFR::evalPosition(const Vec2 &zeta) {
  // A curve has one parameter, so the second entry of zeta is ignored here and in the two tangents
  // below.
  return initialised(neutralPosition, *this, "Contour1sNeutralLinearExternalFFR::evalPosition").evalPosition(zeta(0));
}
Vec3 Contour1sNeutralLinearExternalFFR::evalWs(const Vec2 &zeta) {
  return initialised(neutralPosition, *this, "Contour1sNeutralLinearExternalFFR::evalWs").evalWs(zeta(0));
}
Vec3 Contour1sNeutralLinearExternalFFR::evalWt(const Vec2 &zeta) {
  return initialised(neutralPosition, *this, "Contour1sNeutralLinearExternalFFR::evalWt").evalWt(zeta(0));
}

// ---- the surface ----

Contour2sNeutralLinearExternalFFR::Contour2sNeutralLinearExternalFFR(const string &name)
    : Contour2sNeutralFactory(name) {}

Contour2sNeutralLinearExternalFFR::~Contour2sNeutralLinearExternalFFR() { deleteSurfaces(); }

void Contour2sNeutralLinearExternalFFR::deleteSurfaces() {
  deleteNeutrals(neutralPosition, neutralLocalPosition, neutralVelocity);
}

FlexibleBodyLinearExternalFFR &Contour2sNeutralLinearExternalFFR::body() { return ffrBody(*this); }

void Contour2sNeutralLinearExternalFFR::readTransNodes(const string &file) {
  setTransNodes(firstLineMatrix(file, *this));
}

NeutralNurbsVelocity2s *Contour2sNeutralLinearExternalFFR::createNeutralVelocity() {
  return new NeutralNurbsVelocity2s(getParent(), transNodes, nodeOffset, degU, degV, openStructure);
}
NeutralNurbsPosition2s *Contour2sNeutralLinearExternalFFR::createNeutralPosition() {
  return new NeutralNurbsPosition2s(getParent(), transNodes, nodeOffset, degU, degV, openStructure);
}
NeutralNurbsLocalPosition2s *Contour2sNeutralLinearExternalFFR::createNeutralLocalPosition() {
  return new NeutralNurbsLocalPosition2s(getParent(), transNodes, nodeOffset, degU, degV, openStructure);
}

void Contour2sNeutralLinearExternalFFR::createNeutralModeShape() {
  auto &b = body();
  // The grid's rows and columns set the number of nodes along u and v; mode k's displacement at
  // node (i, j) lands in Q(i, j).
  const int m = qSize - 6, nU = getNumberOfTransNodesU(), nV = getNumberOfTransNodesV();
  neutralModeShape.assign(m > 0 ? m : 0, Jorvak::NurbsSurface());
  talvix::GeneralMatrix<Vec3> Q(nU, nV);
  for (int k = 0; k < m; ++k) {
    for (int i = 0; i < nU; ++i)
      for (int j = 0; j < nV; ++j) Q(i, j) = b.getModeShapeVector(transNodes(i, j), k);
    // Closing applies to u only; along v the surface is open in both cases. The parameters must
    // already have been computed by init.
    if (openStructure)
      neutralModeShape.at(k).globalInterp(Q, uParameters, vParameters, degU, degV);
    else
      neutralModeShape.at(k).globalInterpClosedU(Q, uParameters, vParameters, degU, degV);
  }
}

void Contour2sNeutralLinearExternalFFR::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == unknownStage) {
    auto &b = body();
    // Unlike the curve, the surface sets no binormal direction and therefore asks for no frame of
    // reference.
    for (int i = 0; i < transNodes.rows(); ++i)
      for (int j = 0; j < transNodes.cols(); ++j)
        requireNode(b, transNodes(i, j), "row " + std::to_string(i) + ", column " + std::to_string(j), *this);
    qSize = b.getqSize();
    deleteSurfaces();
    neutralPosition = createNeutralPosition();
    neutralLocalPosition = createNeutralLocalPosition();
    neutralVelocity = createNeutralVelocity();
    // One surface computes the mesh parameters, and all the others, mode shapes included, take
    // them over. Parameters computed separately could differ from surface to surface, and a given
    // zeta would then no longer mark the same material point in each.
    if (openStructure)
      neutralLocalPosition->surfMeshParams(uParameters, vParameters);
    else
      neutralLocalPosition->surfMeshParamsClosedU(uParameters, vParameters);
    for (NeutralNurbs2s *s :
         {static_cast<NeutralNurbs2s *>(neutralPosition), static_cast<NeutralNurbs2s *>(neutralLocalPosition),
          static_cast<NeutralNurbs2s *>(neutralVelocity)}) {
      s->setuParameters(uParameters);
      s->setvParameters(vParameters);
    }
    // Has to follow the parameter computation, since the fits read uParameters and vParameters.
    createNeutralModeShape();
    Phi.resize(qSize - 6);
    interpolateNeutrals(neutralPosition, neutralLocalPosition, neutralVelocity);
    resetUpToDate();
    b.resetUpToDate();
  }
  Contour2sNeutralFactory::init(stage, config);
}

void Contour2sNeutralLinearExternalFFR::resetUpToDate() {
  resetNeutrals(neutralPosition, neutralLocalPosition, neutralVelocity);
}

Jorvak::ContourFrame &Contour2sNeutralLinearExternalFFR::contourFrame(Jorvak::Frame *frame, const char *who) {
  initialised(neutralPosition, *this, who);
  return asContourFrame(frame, *this, who);
}

void Contour2sNeutralLinearExternalFFR::updatePositions(Jorvak::Frame *frame) {
  placeFrameOn(*neutralPosition, contourFrame(frame, "Contour2sNeutralLinearExternalFFR::updatePositions"));
}

void Contour2sNeutralLinearExternalFFR::updateVelocities(Jorvak::Frame *frame) {
  moveWithFloatingFrame(*neutralVelocity, contourFrame(frame, "Contour2sNeutralLinearExternalFFR::updateVelocities"),
                        body());
}

void Contour2sNeutralLinearExternalFFR::updateJacobians(Jorvak::Frame *frame, int j) {
  auto &f = contourFrame(frame, "Contour2sNeutralLinearExternalFFR::updateJacobians");
  const Vec2 zeta = f.evalZeta();
  // The arm s changes with the modal coordinates, so the local surface is refitted if it was reset
  // since its last fit; otherwise the existing fit serves further frames and Jacobian indices.
  if (!neutralLocalPosition->isUpToDate()) neutralLocalPosition->computeCurve(true);
  const Vec3 s = neutralLocalPosition->evalLocalPosition(zeta);
  for (int k = 0; k < Phi.cols(); ++k) {
    const Vec3 phi = neutralModeShape.at(k).pointAt(zeta(0), zeta(1));
    for (int a = 0; a < 3; ++a) Phi(a, k) = phi(a);
  }
  writeFfrJacobians(body(), s, Phi, f, j, *this);
}

Vec3 Contour2sNeutralLinearExternalFFR::evalPosition(const Vec2 &zeta) {
  // Both entries of zeta are used here, and a call before initialisation raises a located error.
  return initialised(neutralPosition, *this, "Contour2sNeutralLinearExternalFFR::evalPosition").evalPosition(zeta);
}
Vec3 Contour2sNeutralLinearExternalFFR::evalWs(const Vec2 &zeta) {
  return initialised(neutralPosition, *this, "Contour2sNeutralLinearExternalFFR::evalWs").evalWs(zeta);
}
Vec3 Contour2sNeutralLinearExternalFFR::evalWt(const Vec2 &zeta) {
  return initialised(neutralPosition, *this, "Contour2sNeutralLinearExternalFFR::evalWt").evalWt(zeta);
}
Vec3 Contour2sNeutralLinearExternalFFR::evalWn(const Vec2 &zeta) {
  return initialised(neutralPosition, *this, "Contour2sNeutralLinearExternalFFR::evalWn").evalWn(zeta);
}

} // namespace JorvakFlexibleBody
