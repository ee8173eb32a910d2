/*
 * Turns a line's pressure-loss law, or a constraint on its flow, into a generalized force. The
 * flag active chooses the path: while it is false, updateGeneralizedForces evaluates the law and
 * updateh adds the drop to h; while it is true, updateW supplies the constraint direction and the
 * force comes from the constraint solution. The stop vector signals a change of state, checkRoot
 * then toggles active, and checkActive decides it anew from the check size or the flow. A link
 * that is not set-valued stays on the law path.
 */
#include "modules/hydraulics/rigid_line_pressure_loss.h"

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/plot_feature.h"
#include "kernel/core/views.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "modules/hydraulics/hline.h"
#include "modules/hydraulics/pressure_loss.h"
#include "modules/hydraulics/rigid_lines.h"

using namespace talvix;

namespace JorvakHydraulics {

RigidLinePressureLoss::RigidLinePressureLoss(const std::string &name, RigidHLine *line_, PressureLoss *law_,
                                             bool bilateral_, bool unilateral_)
    : SetValued<Jorvak::Link>(name), line(line_), unilateral(unilateral_), bilateral(bilateral_) {
  if (law_) {
    // The law must know its line before it is evaluated; the casts after this only record which
    // kind it is, and at most one of the four pointers ends up set.
    law_->setLine(line);
    if ((linePressureLoss = dynamic_cast<LinePressureLoss *>(law_))) {
    } else if ((closablePressureLoss = dynamic_cast<ClosablePressureLoss *>(law_))) {
    } else if ((leakagePressureLoss = dynamic_cast<LeakagePressureLoss *>(law_))) {
    } else
      unidirectionalPressureLoss = dynamic_cast<UnidirectionalPressureLoss *>(law_);
    law = law_;
  }
  if (unilateral) {
    gfl = new Jorvak::UnilateralConstraint;
    gil = new Jorvak::UnilateralNewtonImpact(0, 0.01);
    // Set-valued links start closed; checkActive(1) later decides from the actual flow or check
    // size.
    active = active0 = true;
    const auto *u = dynamic_cast<const UnidirectionalRigidLine *>(line);
    pressureMin = u ? -u->getMinimalPressureDrop() : 0;
  } else if (bilateral) {
    gfl = new Jorvak::BilateralConstraint;
    gil = new Jorvak::BilateralImpact;
    active = active0 = true;
  }
  for (Jorvak::Element *l : {static_cast<Jorvak::Element *>(gfl), static_cast<Jorvak::Element *>(gil)})
    if (l) {
      l->setPlotFeature(Jorvak::plotRecursive, false);
      l->setParent(this);
    }
  if (gfl) gfl->setName("gfl");
  if (gil) gil->setName("gil");
}

// The law is not deleted here, since it belongs to the line.
RigidLinePressureLoss::~RigidLinePressureLoss() = default;

void RigidLinePressureLoss::setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) {
  SetValued<Jorvak::Link>::setDynamicSystemSolver(sys);
  if (law) law->setDynamicSystemSolver(sys);
}

void RigidLinePressureLoss::calcSize() {
  nla = 1;
  updSize = false;
}

void RigidLinePressureLoss::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == preInit) {
    if (law)
      if (auto *d = law->getDependency()) addDependency(d);
  } else if (stage == plotting && getPlotFeature(Jorvak::plotRecursive)) {
    plotColumns.emplace_back("pressureLoss [bar]");
    if (isSetValued()) plotColumns.emplace_back("active");
  }
  SetValued<Jorvak::Link>::init(stage, config);
  if (stage == preInit) {
    // One block for each of the two index sets; the update…Ref methods later bind these blocks to
    // the parent's storage.
    for (int j = 0; j < 2; ++j) {
      W[j].resize(1);
      V[j].resize(1);
      h[j].resize(1);
      r[j].resize(1);
    }
    gd.resize(1);
    gd(0) = 0;
    if (isSetValued()) {
      la.resize(1);
      la(0) = 0;
      sv.resize(1);
      sv(0) = 0;
    }
  } else if (stage == unknownStage)
    gdTol /= 6e4;
}

void RigidLinePressureLoss::plot() {
  if (getPlotFeature(Jorvak::plotRecursive)) {
    plotVector.push_back(evalGeneralizedForce()(0) * 1e-5);
    if (isSetValued()) plotVector.push_back(active ? 1. : 0.);
  }
  SetValued<Jorvak::Link>::plot();
}

void RigidLinePressureLoss::updateGeneralizedForces() {
  // Tested first because a closed bilateral link also has a law, which must not be evaluated while
  // the constraint sets the pressure.
  if (active)
    lambda(0) = evalla()(0);
  else if (linePressureLoss || closablePressureLoss || leakagePressureLoss) {
    const double Q = line->evalQIn()(0);
    lambda(0) = (*law)(Q);
  } else if (unilateral)
    lambda(0) = 0;
  else if (unidirectionalPressureLoss) {
    const double Q = line->evalQIn()(0);
    lambda(0) = (*law)(Q);
  }
  updla = false;
}

void RigidLinePressureLoss::updateh(int j) {
  // While closed the force enters through W and the multiplier; adding it to h as well would count
  // it twice.
  if (active) return;
  const double dp = evalGeneralizedForce()(0);
  const MatV &J = line->getJacobian();
  Vec &hj = h[j][0];
  for (int c = 0; c < J.cols() && c < hj.size(); ++c) hj(c) -= J(0, c) * dp;
}

void RigidLinePressureLoss::updateW(int j) {
  if (!active) return;
  const MatV &J = line->getJacobian();
  Mat &Wj = W[j][0];
  // Column 0 of W is the transposed Jacobian row, the direction in which the constraint acts on
  // the line's velocities.
  for (int c = 0; c < J.cols() && c < Wj.rows(); ++c) Wj(c, 0) = J(0, c);
}

void RigidLinePressureLoss::updategd() {
  if (!unilateral && active) gd(0) = line->evalQIn()(0);
}

void RigidLinePressureLoss::updateStopVector() {
  if (bilateral) {
    // The cast is unchecked, so a bilateral link may only be created for a ClosableRigidLine. The
    // value is negative while the check size is below its minimum.
    const auto &c = static_cast<const ClosableRigidLine &>(*line);
    sv(0) = c.evalChecksize() - c.getMinimalChecksizeValue();
  } else if (unilateral)
    sv(0) = active ? (evalla()(0) - pressureMin) * 1e-5 : -line->evalQIn()(0) * 6e4;
}

void RigidLinePressureLoss::updatehRef(Vec &hParent, int j) {
  Jorvak::bindView(h[j][0], hParent, line->gethInd(j), line->getGeneralizedVelocitySize());
}

void RigidLinePressureLoss::updaterRef(Vec &rParent, int j) {
  Jorvak::bindView(r[j][0], rParent, line->gethInd(j), line->getGeneralizedVelocitySize());
}

void RigidLinePressureLoss::updateWRef(Mat &WParent, int j) {
  // The rows are the line's place in the parent, the columns the link's multipliers; laSize is 0
  // while the link is open.
  Jorvak::bindView(W[j][0], WParent, line->gethInd(j), line->getGeneralizedVelocitySize(), laInd, laSize);
}

void RigidLinePressureLoss::updateVRef(Mat &VParent, int j) {
  Jorvak::bindView(V[j][0], VParent, line->gethInd(j), line->getGeneralizedVelocitySize(), laInd, laSize);
}

bool RigidLinePressureLoss::gActiveChanged() {
  const bool changed = active != active0;
  // Reading the change also consumes it: a second call returns false until active changes again.
  active0 = active;
  return changed;
}

void RigidLinePressureLoss::checkRoot() {
  if (!jsv(0)) return;
  active = !active;
  const int id = active ? 3 : 1;  // closing is followed by an impact
  // The identifier is only ever raised, so an opening here (1) does not hide a closing (3) already
  // reported by another link.
  if (id > dynamicSystemSolver->getRootID()) dynamicSystemSolver->setRootID(id);
}

void RigidLinePressureLoss::checkActive(int j) {
  if (j == 1) {
    if (bilateral) {
      const auto &c = static_cast<const ClosableRigidLine &>(*line);
      active = c.evalChecksize() < c.getMinimalChecksizeValue();
    } else if (unilateral)
      active = line->evalQIn()(0) <= (active ? gdTol : 0);
  } else if (j == 3) {
    // This case can only open a closed link, namely when gdn is positive; it never closes one.
    if (unilateral && active) active = evalgdn() <= 0;
  } else if (j == 2 || (j >= 4 && j <= 8)) {
    // Sent by the kernel's initial condition and shift: nothing to decide on one flow.
  } else
    msg(Warn) << "(RigidLinePressureLoss::checkActive): case j=" << j << " is not implemented" << std::endl;
}

} // namespace JorvakHydraulics
