/*
 * Gathers the lines that meet at a node, sums their flows and hands the node's pressure back to
 * the lines with velocities. init works in stages: resolveStringRef turns paths into line
 * pointers, preInit sizes one block of W, V, h and r per line with velocities, and the
 * update...Ref methods bind these blocks to the parent's matrices. The position of a line in
 * connectedLines is the shared index into those blocks and into JTsignFirst, so that list must
 * keep its order and length after preInit. During a run the flow sum is formed on demand and kept
 * until resetUpToDate marks it stale.
 */
#include "modules/hydraulics/hnode.h"

#include "kernel/core/plot_feature.h"
#include "visualisation/group.h"
#include "visualisation/object_factory.h"
#include "visualisation/sphere.h"
#include "kernel/core/views.h"
#include "kernel/numerics/epsroot.h"

#include <cmath>
#include "modules/hydraulics/hline.h"
#include "modules/hydraulics/hydraulic_environment.h"
#include "modules/hydraulics/xml_reading.h"
#include "visualisation/xml_reading.h"

using namespace talvix;

namespace JorvakHydraulics {

HNode::HNode(const std::string &name) : Link(name) {}

HNode::~HNode() = default;

void HNode::initializeUsingXML(xercesc::DOMElement *element) {
  Link::initializeUsingXML(element);
  // The paths are only stored here; the lines are looked up at resolveStringRef.
  inflowPaths = Xml::refList(element, "inflow");
  outflowPaths = Xml::refList(element, "outflow");
  if (auto *e = Xml::child(element, "enableGlimraSphere")) {
    double size = 1, pMin = 0, pMax = 1e6;
    Vec3 position;
    Xml::optionalValue(e, "size", size);
    Xml::optionalValue(e, "minimalPressure", pMin);
    Xml::optionalValue(e, "maximalPressure", pMax);
    // The colour scale runs from the one to the other: a drawing value, warned of and kept.
    if (Xml::child(e, "minimalPressure") || Xml::child(e, "maximalPressure"))
      Glimra::Detail::warnIfUnordered(Xml::child(e, "minimalPressure"), pMin, Xml::child(e, "maximalPressure"), pMax);
    Xml::optionalValue(e, "position", position);
    enableGlimra(size, pMin, pMax, position);
  }
}

void HNode::enableGlimra(double size, double pMin, double pMax, const Vec3 &position) {
  sphere = Glimra::ObjectFactory::create<Glimra::Sphere>();
  sphere->setRadius(size);
  sphere->setMinimalColorValue(pMin);
  sphere->setMaximalColorValue(pMax);
  WrON = position;
}

// calcuSize has to come first, because getuSize decides the list: a line with size 0 goes to
// connected0DOFLines and so gets no block in W, V, h or r. Its sign stays empty until preInit.
void HNode::addInFlow(HLine *line) {
  line->calcuSize(0);
  (line->getuSize(0) ? connectedLines : connected0DOFLines).push_back({line, VecV(), true});
  line->setToNode(this);
}

void HNode::addOutFlow(HLine *line) {
  line->calcuSize(0);
  (line->getuSize(0) ? connectedLines : connected0DOFLines).push_back({line, VecV(), false});
  line->setFromNode(this);
}

void HNode::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == resolveStringRef) {
    environment = HydraulicEnvironment::of(*this);
    for (const auto &p : inflowPaths) addInFlow(getByPath<HLine>(p));
    for (const auto &p : outflowPaths) addOutFlow(getByPath<HLine>(p));
  } else if (stage == preInit) {
    // One pressure per node, hence one flow balance and one multiplier, however many lines meet
    // here.
    gd.resize(1);
    la.resize(1);
    // Counts just the lines with velocities. The loops over the blocks run to this number, so a
    // line added after this stage would have no block.
    nLines = static_cast<unsigned int>(connectedLines.size());
    for (int j = 0; j < 2; ++j) {
      W[j].resize(nLines);
      V[j].resize(nLines);
      h[j].resize(nLines);
      r[j].resize(nLines);
    }
    for (auto &c : connectedLines) c.sign <<= c.inflow ? c.line->getInflowFactor() : c.line->getOutflowFactor();
  } else if (stage == plotting) {
    if (getPlotFeature(Jorvak::plotRecursive)) {
      plotColumns.emplace_back("Node pressure [bar]");
      if (getPlotFeature(Jorvak::debug)) {
        plotColumns.emplace_back("Volume flow into and out the node [l/min]");
        plotColumns.emplace_back("Mass flow into and out the node [kg/min]");
      }
    }
    if (getPlotFeature(Jorvak::glimra) && sphere) {
      if (glimraGroup) {
        sphere->setName("Node");
        glimraGroup->addObject(sphere);
      } else if (auto parentGroup = parent->getGlimraGrp()) {
        sphere->setName(getName());
        parentGroup->addObject(sphere);
      }
      // Filled at this stage alone: a row that is still empty tells plot that the sphere is not
      // ready for data.
      sphereRow.assign(8, 0.);
    }
  } else if (stage == unknownStage) {
    gdTol /= 6e4;
    // Formed again from the lines' Jacobians of this initialisation.
    JTsign.clear();
    // updateh takes an empty JTsignFirst as the request to form the products, so clearing JTsign
    // alone would leave old offsets into an empty array.
    JTsignFirst.clear();
  }
  Link::init(stage, config);
}

// p0 is a reference: the replacement pressure is written back to the caller's variable. The
// environment must have been fetched at resolveStringRef before this is called, and a basic bulk
// modulus that is not positive ends in an error located at this node.
OilBulkModulus *HNode::makeBulkModulus(const char *kind, double &p0, double fracAir) {
  if (std::abs(p0) < Jorvak::epsroot) {
    msg(Warn) << kind << " \"" << getPath() << "\" has no initial pressure. Using EnvironmentPressure instead."
              << std::endl;
    p0 = environment->getEnvironmentPressure();
  }
  // Named by the path: the solver renames its links at initialisation.
  return new OilBulkModulus(getPath(), environment->basicBulkModulusFor(*this), environment->getEnvironmentPressure(),
                            environment->getKappa(), fracAir, this);
}

void HNode::warnOfNegativePressure(double p) {
  negativePressureWarned = true;
  warnAtElement("The node's absolute pressure is negative, " + Jorvak::admissibleText(p) + " Pa at t = " +
                Jorvak::admissibleText(getTime()) +
                " s (its first occurrence): the fluid would be under tension. Check the initial pressure (in Pa) "
                "and the volume; the run goes on with it.");
}

void HNode::resetUpToDate() {
  Link::resetUpToDate();
  // Without this the next evalQHyd would return the flow sum of the previous state.
  updQHyd = true;
}

// Both flows are subtracted, so evalQOut has to be negative for fluid arriving at the node. With
// 2e-4 m³/s arriving and 1e-4 leaving, the sum is −(−2e-4) − 1e-4 = 1e-4, a net inflow.
void HNode::updateQHyd() {
  QHyd = 0;
  for (const auto *lines : {&connectedLines, &connected0DOFLines})
    for (const auto &c : *lines) QHyd -= c.inflow ? c.line->evalQOut()(0) : c.line->evalQIn()(0);
  updQHyd = false;
}

void HNode::updategd() { gd(0) = -evalQHyd(); }

// The offsets get nLines + 1 entries, so that line i ends where line i + 1 begins. Two lines with
// 1 and 2 Jacobian columns give JTsignFirst = {0, 1, 3}, and the second line owns entries 1 and 2
// of JTsign. The signs of preInit must be there already.
void HNode::formJacobianSigns() {
  JTsignFirst.assign(1, 0);
  for (unsigned int i = 0; i < nLines; ++i) {
    const MatV &J = connectedLines[i].line->getJacobian();
    const VecV &s = connectedLines[i].sign;
    for (int c = 0; c < J.cols(); ++c) {
      double v = 0;
      for (int k = 0; k < J.rows(); ++k) v += J(k, c) * s(k);
      JTsign.push_back(v);
    }
    JTsignFirst.push_back(static_cast<int>(JTsign.size()));
  }
}

// Adds rather than assigns, as h[j][i] is a view of the parent's vector, where other links may
// contribute to the same velocities. With a 1×1 Jacobian of 1, sign −1 and p = 2e5 Pa, the line's
// entry drops by 2e5.
void HNode::updateh(int j) {
  if (nLines == 0) return;
  if (JTsignFirst.empty()) formJacobianSigns();
  const double p = evalGeneralizedForce()(0);
  for (unsigned int i = 0; i < nLines; ++i) {
    const double *v = JTsign.data() + JTsignFirst[i];
    const int n = JTsignFirst[i + 1] - JTsignFirst[i];
    Vec &hi = h[j][i];
    // h_i += Jᵀ·s·p: no temporaries in the evaluation.
    for (int c = 0; c < n && c < hi.size(); ++c) hi(c) += v[c] * p;
  }
}

// Points block i at the rows of line i in the parent's vector, starting at gethInd(j); what
// updateh writes then lands there without a copy.
void HNode::updatehRef(Vec &hParent, int j) {
  for (unsigned int i = 0; i < nLines; ++i) {
    HLine *l = connectedLines[i].line;
    Jorvak::bindView(h[j][i], hParent, l->gethInd(j), l->getGeneralizedVelocitySize());
  }
}

void HNode::updaterRef(Vec &rParent, int j) {
  for (unsigned int i = 0; i < nLines; ++i) {
    HLine *l = connectedLines[i].line;
    Jorvak::bindView(r[j][i], rParent, l->gethInd(j), l->getGeneralizedVelocitySize());
  }
}

// The column is laInd, the node's place among the multipliers, and it is one wide because the node
// has a single pressure.
void HNode::updateWRef(Mat &WParent, int j) {
  for (unsigned int i = 0; i < nLines; ++i) {
    HLine *l = connectedLines[i].line;
    Jorvak::bindView(W[j][i], WParent, l->gethInd(j), l->getGeneralizedVelocitySize(), laInd, 1);
  }
}

void HNode::updateVRef(Mat &VParent, int j) {
  for (unsigned int i = 0; i < nLines; ++i) {
    HLine *l = connectedLines[i].line;
    Jorvak::bindView(V[j][i], VParent, l->gethInd(j), l->getGeneralizedVelocitySize(), laInd, 1);
  }
}

// Values must be pushed in the order and under the same conditions as the columns in init. 2e5 Pa
// is plotted as 2 bar; a flow of 1e-4 m³/s gives 6 l/min and, at 850 kg/m³, 5.1 kg/min.
void HNode::plot() {
  if (getPlotFeature(Jorvak::plotRecursive)) {
    plotVector.push_back(evalGeneralizedForce()(0) * 1e-5);
    if (getPlotFeature(Jorvak::debug)) {
      const double Q = evalQHyd();
      plotVector.push_back(Q * 6e4);
      plotVector.push_back(environment->getSpecificMass() * Q * 60.);
    }
  }
  if (getPlotFeature(Jorvak::glimra) && sphere && !sphereRow.empty()) {
    // Layout of the row: time, three coordinates, three entries that stay 0, and the pressure in
    // entry 7 for the colour.
    sphereRow[0] = getTime();
    for (int i = 0; i < 3; ++i) sphereRow[1 + i] = WrON(i);
    sphereRow[7] = evalGeneralizedForce()(0);
    sphere->append(sphereRow);
  }
  Link::plot();
}

} // namespace JorvakHydraulics
