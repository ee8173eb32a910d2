/*
 * Couples the flow balance of a node to moving bodies. Areas read from XML are held as frame paths
 * until resolveStringRef, and preInit gives them entries behind those of the lines. During the
 * run, updateQMec turns the frames' velocities into a swept flow, cached until resetUpToDate,
 * which feeds gd and xd, while updateh sends the node's pressure back to the same frames as
 * forces. forEachArea numbers the areas for forces, views and arrows alike, so its order has to
 * match the sizes set in init. The derived nodes mainly differ in where the pressure comes from: a
 * function of time, the environment or a state.
 */
#include "modules/hydraulics/mechanical_nodes.h"

#include <cmath>

#include "kernel/bodies/frame.h"
#include "kernel/core/owned.h"
#include "kernel/core/plot_feature.h"
#include "kernel/core/views.h"
#include "kernel/numerics/epsroot.h"
#include "modules/hydraulics/hydraulic_environment.h"
#include "modules/hydraulics/rigid_nodes.h"
#include "modules/hydraulics/xml_reading.h"
#include "visualisation/arrow.h"
#include "visualisation/group.h"
#include "visualisation/object_factory.h"

using namespace talvix;

namespace JorvakHydraulics {

JORVAK_OBJECTFACTORY_REGISTERCLASS(hydraulicsNamespace, ConstrainedNodeMec)
JORVAK_OBJECTFACTORY_REGISTERCLASS(hydraulicsNamespace, EnvironmentNodeMec)
JORVAK_OBJECTFACTORY_REGISTERCLASS(hydraulicsNamespace, ElasticNodeMec)
JORVAK_OBJECTFACTORY_REGISTERCLASS(hydraulicsNamespace, RigidNodeMec)

namespace {

double norm(const Vec3 &v) { return std::sqrt(v(0) * v(0) + v(1) * v(1) + v(2) * v(2)); }

// The caller must rule out a zero vector first, since the division would give NaN. Example: (0, 3,
// 4) has length 5 and becomes (0, 0.6, 0.8).
Vec3 normalised(const Vec3 &v) {
  Vec3 n;
  const double l = norm(v);
  for (int i = 0; i < 3; ++i) n(i) = v(i) / l;
  return n;
}

// A normal of three elements, finite and not zero; refused at the element otherwise.
Vec3 readNormal(xercesc::DOMElement *area) {
  // Read at free length first, so that a wrong number of elements is reported at the XML element.
  auto *e = Xml::required(area, "normal");
  const VecV v = Plexary::wrapElement(e)->getText<VecV>();
  if (v.size() != 3) throw Plexary::DOMEvalException("'normal' must have 3 elements.", e);
  Vec3 n;
  for (int i = 0; i < 3; ++i) n(i) = v(i);
  Jorvak::requireDirection(e, n);
  return n;
}

} // namespace

HNodeMec::HNodeMec(const std::string &name) : HNode(name) {}

HNodeMec::~HNodeMec() = default;

void HNodeMec::initializeUsingXML(xercesc::DOMElement *element) {
  HNode::initializeUsingXML(element);
  auto *v = Xml::required(element, "initialVolume");
  V0 = Jorvak::readAbove(v, 0);
  // The areas have to follow initialVolume directly. Both kinds may be mixed, and the first
  // element of another name ends the list.
  for (auto *e = v->getNextElementSibling();
       e && (Xml::isNamed(e, "translatorialBoundarySourface") || Xml::isNamed(e, "rotatorialBoundarySourface"));
       e = e->getNextElementSibling()) {
    const bool rot = Xml::isNamed(e, "rotatorialBoundarySourface");
    // The frames are kept as path strings here and looked up at resolveStringRef. The presence of
    // noVolumeChange is what counts, not its content.
    AreaPaths a{Plexary::wrapElement(Xml::required(e, "frameOfReference"))->getAttribute("ref"),
                rot ? Plexary::wrapElement(Xml::required(e, "frameOfRotationCenter"))->getAttribute("ref") : "",
                readNormal(e),
                Xml::requiredAbove(e, "area", 0),
                Xml::child(e, "noVolumeChange") == nullptr,
                e};
    (rot ? rotPaths : transPaths).push_back(a);
  }
  if (auto *e = Xml::child(element, "enableGlimraArrows")) enableGlimraArrows(Xml::requiredValue<double>(e, "size"));
}

// The returned index counts the translatorial areas alone; the area's entry in h, r, W and V is
// nLines plus that index. Areas have to be added by preInit, where those arrays are sized.
unsigned int HNodeMec::addTransMecArea(Jorvak::Frame *frame, const Vec3 &normal, double area,
                                       bool considerVolumeChange) {
  // Written as a negated comparison so that a NaN normal is refused along with a zero one.
  if (!(norm(normal) > 0)) throwError("The normal of an area must not be zero.");
  connectedTransFrames.push_back({frame, normalised(normal), area, considerVolumeChange});
  return static_cast<unsigned int>(connectedTransFrames.size() - 1);
}

// The index counts the rotatorial areas alone. Their entries come after the translatorial ones, at
// nLines + nTrans + index.
unsigned int HNodeMec::addRotMecArea(Jorvak::Frame *frame, const Vec3 &normal, double area,
                                     Jorvak::Frame *frameOfRotationCenter, bool considerVolumeChange) {
  if (!(norm(normal) > 0)) throwError("The normal of an area must not be zero.");
  connectedRotFrames.push_back({frame, normalised(normal), frameOfRotationCenter, area, considerVolumeChange});
  return static_cast<unsigned int>(connectedRotFrames.size() - 1);
}

// The node's own work comes before HNode::init, except for the sizing of the entries at preInit,
// which follows it. Derived classes that add plot columns do so before calling this, and their
// plot() pushes values in the same order.
void HNodeMec::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == resolveStringRef) {
    for (const auto &a : transPaths)
      addTransMecArea(getByPath<Jorvak::Frame>(a.frame), a.normal, a.area, a.considerVolumeChange);
    for (const auto &a : rotPaths) {
      auto *center = getByPath<Jorvak::Frame>(a.center);
      addRotMecArea(getByPath<Jorvak::Frame>(a.frame), a.normal, a.area, center, a.considerVolumeChange);
    }
    // Emptied so that running the stage again would not add the same areas twice.
    transPaths.clear();
    rotPaths.clear();
  } else if (stage == preInit) {
    // Checked here as well as in the XML reader, because setInitialVolume takes its value
    // unchecked.
    Jorvak::requireSettingAbove(*this, "initialVolume", V0, 0);
    // At least one entry is kept, since x0(0) is written next whatever xSize is.
    x0.resize(xSize > 0 ? xSize : 1);
    x0(0) = 0;
  } else if (stage == plotting && getPlotFeature(Jorvak::plotRecursive)) {
    plotColumns.emplace_back("Volume [mm^3]");
    if (getPlotFeature(Jorvak::debug)) {
      plotColumns.emplace_back("QTrans [mm^3/s]");
      plotColumns.emplace_back("QRot [mm^3/s]");
      plotColumns.emplace_back("Mechanical surface flow into and out the node [mm^3/s]");
      for (std::size_t i = 0; i < connectedTransFrames.size(); ++i)
        plotColumns.push_back("interface force on area " + std::to_string(i));
      for (std::size_t i = 0; i < connectedRotFrames.size(); ++i)
        plotColumns.push_back("interface force on area " + std::to_string(i));
    }
  } else if (stage == unknownStage) {
    // The volume is the first state in the derived nodes too: ElasticNodeMec resizes x0 and leaves
    // 0 here before calling this method, which then puts in V0.
    x0(0) = V0;
  }
  // Runs before HNode::init so that the group already exists when the base class handles this
  // stage.
  if (stage == plotting) initArrows();
  HNode::init(stage, config);
  if (stage == preInit) {
    // The lines' entries, then the areas'.
    nTrans = static_cast<unsigned int>(connectedTransFrames.size());
    nRot = static_cast<unsigned int>(connectedRotFrames.size());
    // With 2 lines, 1 translatorial and 1 rotatorial area, each array gets 4 entries: 0 and 1 for
    // the lines, 2 and 3 for the areas. These are the numbers forEachArea hands out.
    for (int j = 0; j < 2; ++j) {
      W[j].resize(nLines + nTrans + nRot);
      V[j].resize(nLines + nTrans + nRot);
      h[j].resize(nLines + nTrans + nRot);
      r[j].resize(nLines + nTrans + nRot);
    }
  }
}

// One arrow per area in a group of the node, which also takes the sphere (as "Node").
void HNodeMec::initArrows() {
  auto parentGroup = parent->getGlimraGrp();
  if (!getPlotFeature(Jorvak::glimra) || !sphere || !(arrowSize > 0) || !parentGroup) return;
  glimraGroup = Glimra::ObjectFactory::create<Glimra::Group>();
  glimraGroup->setName(getName());
  glimraGroup->setExpand(false);
  parentGroup->addObject(glimraGroup);
  // The running number keeps the names distinct when several areas sit on one frame.
  unsigned int i = 0;
  forEachArea([&](unsigned int, Jorvak::Frame *frame, const Vec3 &, double) {
    auto arrow = Glimra::ObjectFactory::create<Glimra::Arrow>();
    arrow->setArrowHead(0.25 * arrowSize, 0.25 * arrowSize);
    arrow->setDiameter(arrowSize / 10);
    arrow->setName("ForceOn_" + frame->getName() + "_" + std::to_string(i++));
    glimraGroup->addObject(arrow);
    arrows.push_back(arrow);
  });
  // Allocated once and then overwritten by plot() for each arrow.
  arrowRow.assign(Glimra::Arrow::columns, 0.);
}

// The swept flow depends on the frames' positions and velocities, so the cached value is dropped
// and computed again at the next evalQMec.
void HNodeMec::resetUpToDate() {
  HNode::resetUpToDate();
  updQMec = true;
}

Vec3 HNodeMec::worldNormal(Jorvak::Frame *frame, const Vec3 &normal) {
  const SqrMat3 &A = frame->evalOrientation();
  Vec3 n;
  for (int i = 0; i < 3; ++i) n(i) = A(i, 0) * normal(0) + A(i, 1) * normal(1) + A(i, 2) * normal(2);
  return n;
}

// Sums area·(n·v) over the translatorial areas, then the rotatorial share. An area of 1e-4 m²
// moving at 0.5 m/s along its normal sweeps 5e-5 m³/s. Areas with considerVolumeChange off are
// skipped here but still receive their pressure force in updateh.
void HNodeMec::updateQMec() {
  QMecTrans = 0;
  for (const auto &a : connectedTransFrames) {
    if (!a.considerVolumeChange) continue;
    const Vec3 n = worldNormal(a.frame, a.normal);
    const Vec3 &v = a.frame->evalVelocity();
    QMecTrans += a.area * (n(0) * v(0) + n(1) * v(1) + n(2) * v(2));
  }
  QMecRot = 0;
  for (const auto &a : connectedRotFrames) {
    if (!a.considerVolumeChange) continue;
    const Vec3 n = worldNormal(a.frame, a.normal);
    const Vec3 &pa = a.frame->evalPosition(), &pc = a.frameOfRotationCenter->evalPosition();
    const Vec3 &oa = a.frame->evalAngularVelocity(), &oc = a.frameOfRotationCenter->evalAngularVelocity();
    double rr[3], om[3];
    // Position and angular velocity are taken relative to the centre's frame, so an area that
    // turns together with its centre sweeps nothing.
    for (int i = 0; i < 3; ++i) {
      rr[i] = pa(i) - pc(i);
      om[i] = oa(i) - oc(i);
    }
    // area·|r|·((r/|r|) × n)·ω, written as area·(r × n)·ω: finite where the area's frame lies
    // at the centre (it sweeps nothing there).
    const double c[3] = {rr[1] * n(2) - rr[2] * n(1), rr[2] * n(0) - rr[0] * n(2), rr[0] * n(1) - rr[1] * n(0)};
    // Example: r = (0.1, 0, 0), n = (0, 1, 0) and ω = (0, 0, 2) give r × n = (0, 0, 0.1), whose
    // product with ω is 0.2; an area of 1e-3 m² then sweeps 2e-4 m³/s.
    QMecRot += a.area * (c[0] * om[0] + c[1] * om[1] + c[2] * om[2]);
  }
  QMec = QMecTrans + QMecRot;
  updQMec = false;
}

// The residual of the flow balance: 0 when the areas sweep just what the lines bring in.
void HNodeMec::updategd() { gd(0) = evalQMec() - evalQHyd(); }

void HNodeMec::updatexd() { xd(0) = evalQMec(); }

// Projects the force p·area·n onto each frame's coordinates through the transposed Jacobian of
// translation. At p = 2e5 Pa an area of 1e-4 m² is pushed with 20 N along its normal. A node
// without areas returns before the pressure is evaluated.
void HNodeMec::updateh(int j) {
  HNode::updateh(j);
  if (connectedTransFrames.empty() && connectedRotFrames.empty()) return;
  const double p = evalGeneralizedForce()(0);
  forEachArea([&](unsigned int e, Jorvak::Frame *frame, const Vec3 &normal, double area) {
    const Vec3 n = worldNormal(frame, normal);
    const Mat3xV &J = frame->evalJacobianOfTranslation(j);
    // The entry is a view into the parent's vector, so the force is added: areas on the same frame
    // share these rows, and assigning would drop the earlier ones.
    Vec &he = h[j][e];
    for (int c = 0; c < J.cols() && c < he.size(); ++c)
      he(c) += area * (J(0, c) * n(0) + J(1, c) * n(1) + J(2, c) * n(2)) * p;
  });
}

void HNodeMec::updatehRef(Vec &hParent, int j) {
  HNode::updatehRef(hParent, j);
  forEachArea([&](unsigned int e, Jorvak::Frame *frame, const Vec3 &, double) {
    Jorvak::bindView(h[j][e], hParent, frame->gethInd(j), frame->gethSize(j));
  });
}

void HNodeMec::updaterRef(Vec &rParent, int j) {
  HNode::updaterRef(rParent, j);
  forEachArea([&](unsigned int e, Jorvak::Frame *frame, const Vec3 &, double) {
    Jorvak::bindView(r[j][e], rParent, frame->gethInd(j), frame->gethSize(j));
  });
}

// Each area's view covers the rows of its frame and the single column laInd, as the node has one
// pressure.
void HNodeMec::updateWRef(Mat &WParent, int j) {
  HNode::updateWRef(WParent, j);
  forEachArea([&](unsigned int e, Jorvak::Frame *frame, const Vec3 &, double) {
    Jorvak::bindView(W[j][e], WParent, frame->gethInd(j), frame->gethSize(j), laInd, 1);
  });
}

void HNodeMec::updateVRef(Mat &VParent, int j) {
  HNode::updateVRef(VParent, j);
  forEachArea([&](unsigned int e, Jorvak::Frame *frame, const Vec3 &, double) {
    Jorvak::bindView(V[j][e], VParent, frame->gethInd(j), frame->gethSize(j), laInd, 1);
  });
}

// The values are pushed in the order in which init adds the columns; a change to one needs the
// same change in the other. The factor 1e9 turns m³ into mm³.
void HNodeMec::plot() {
  // The sphere sits at the mean of the areas' positions; without areas it keeps its own.
  if (sphere && nLines + nTrans + nRot > nLines) {
    Vec3 sum;
    forEachArea([&](unsigned int, Jorvak::Frame *frame, const Vec3 &, double) {
      const Vec3 &r = frame->evalPosition();
      for (int i = 0; i < 3; ++i) sum(i) += r(i);
    });
    for (int i = 0; i < 3; ++i) WrON(i) = sum(i) / (nTrans + nRot);
  }
  if (getPlotFeature(Jorvak::plotRecursive)) {
    plotVector.push_back(x(0) * 1e9);
    if (getPlotFeature(Jorvak::debug)) {
      // Called for its effect: it brings QMecTrans and QMecRot up to date, which have no flag of
      // their own.
      evalQMec();
      plotVector.push_back(QMecTrans * 1e9);
      plotVector.push_back(QMecRot * 1e9);
      plotVector.push_back(QMec * 1e9);
      const double p = evalGeneralizedForce()(0);
      forEachArea([&](unsigned int, Jorvak::Frame *, const Vec3 &, double area) { plotVector.push_back(area * p); });
    }
  }
  if (!arrows.empty()) {
    const double p = evalGeneralizedForce()(0);
    // Row layout: time at 0, the area's position at 1 to 3, the arrow's vector at 4 to 6. A
    // pressure of 1e5 Pa draws an arrow of length arrowSize, and a negative one turns it round.
    arrowRow[0] = getTime();
    arrowRow[7] = 1;
    forEachArea([&](unsigned int e, Jorvak::Frame *frame, const Vec3 &normal, double) {
      const Vec3 &r = frame->evalPosition();
      const Vec3 n = worldNormal(frame, normal);
      for (int i = 0; i < 3; ++i) {
        arrowRow[1 + i] = r(i);
        arrowRow[4 + i] = n(i) * arrowSize * p * 1e-5;
      }
      // Entries start at nLines but arrows at 0, both in the order of forEachArea.
      arrows[e - nLines]->append(arrowRow);
    });
  }
  HNode::plot();
}

// ---- ConstrainedNodeMec, EnvironmentNodeMec -----------------------------------------------

ConstrainedNodeMec::ConstrainedNodeMec(const std::string &name) : HNodeMec(name) {}

ConstrainedNodeMec::~ConstrainedNodeMec() { delete pFunction; }

void ConstrainedNodeMec::setpFunction(Jorvak::Function<double(double)> *f) { Jorvak::install(pFunction, f, this, "p"); }

void ConstrainedNodeMec::setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) {
  HNodeMec::setDynamicSystemSolver(sys);
  Jorvak::handOn(pFunction, sys);
}

void ConstrainedNodeMec::initializeUsingXML(xercesc::DOMElement *element) {
  HNodeMec::initializeUsingXML(element);
  setpFunction(Xml::createRequired<Jorvak::Function<double(double)>>(element, "function"));
}

void ConstrainedNodeMec::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  // XML input requires the function, but a node set up in code may lack it. The check has to come
  // before getDependency is called on it.
  if (stage == preInit && !pFunction) throwError("No pressure function is given!");
  if (stage == preInit)
    if (auto *d = pFunction->getDependency()) addDependency(d);
  HNodeMec::init(stage, config);
  Jorvak::initOwned(pFunction, stage, config);
}

// The pressure is imposed as a function of time, so no flow balance enters here. Clearing updla
// marks lambda as current.
void ConstrainedNodeMec::updateGeneralizedForces() {
  lambda(0) = (*pFunction)(getTime());
  updla = false;
}

EnvironmentNodeMec::EnvironmentNodeMec(const std::string &name) : HNodeMec(name) {}

EnvironmentNodeMec::~EnvironmentNodeMec() = default;

// The pressure is read once, after the base classes have handled the stage; this class does not
// update it during the run.
void EnvironmentNodeMec::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  HNodeMec::init(stage, config);
  if (stage == unknownStage) lambda(0) = environment->getEnvironmentPressure();
}

// ---- ElasticNodeMec -----------------------------------------------------------------------

ElasticNodeMec::ElasticNodeMec(const std::string &name) : HNodeMec(name) {}

ElasticNodeMec::~ElasticNodeMec() { delete bulkModulus; }

void ElasticNodeMec::initializeUsingXML(xercesc::DOMElement *element) {
  HNodeMec::initializeUsingXML(element);
  // An absolute pressure; the volume fraction of undissolved air.
  p0 = Xml::requiredAtLeast(element, "initialPressure", 0);
  fracAir = Xml::requiredWithin(element, "fracAir", 0, 1);
}

// The bulk modulus column is added ahead of those of HNodeMec, as plot() pushes its value first.
void ElasticNodeMec::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == plotting && getPlotFeature(Jorvak::plotRecursive))
    plotColumns.emplace_back("Node bulk modulus [N/mm^2]");
  if (stage == unknownStage) {
    // Frees the object of an earlier pass, so the stage can run again without a leak.
    delete bulkModulus;
    bulkModulus = makeBulkModulus("ElasticNodeMec", p0, fracAir);
    x0.resize(2);
    x0(0) = 0;
    x0(1) = p0;
  }
  HNodeMec::init(stage, config);
}

void ElasticNodeMec::updateGeneralizedForces() {
  lambda(0) = x(1);
  updla = false;
}

// Replaces the volume-only law of HNodeMec. With E = 1.5e9 Pa, V = 1e-4 m³ and a surplus inflow of
// 1e-6 m³/s, the pressure rises by 1.5e7 Pa/s. V is a state here, so the division needs it to stay
// above 0 during the run.
void ElasticNodeMec::updatexd() {
  const double p = evalGeneralizedForce()(0);
  const double Qm = evalQMec();
  xd(0) = Qm;
  xd(1) = (*bulkModulus)(p) / x(0) * (evalQHyd() - Qm);
}

// The negative-pressure check runs whether or not plot columns are enabled.
void ElasticNodeMec::plot() {
  warnIfNegativePressure(evalGeneralizedForce()(0));
  if (getPlotFeature(Jorvak::plotRecursive)) plotVector.push_back((*bulkModulus)(evalGeneralizedForce()(0)) * 1e-6);
  HNodeMec::plot();
}

} // namespace JorvakHydraulics
