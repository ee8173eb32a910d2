/*
 * Supplies the default behaviour constraints share: states bound as views on the system solver's
 * vectors, start values, saving and restoring, and the flags of the lazy updates. The views have
 * to be bound before updatedx, initz or writez run, because these work directly through x, xd and
 * dx. Restoring takes two steps: readz0 fills only x0, and the values reach x when initz runs
 * afterwards.
 */
#include "kernel/constraints/constraint.h"

#include <vector>

#include "kernel/core/dynamic_system.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/owned.h"
#include "kernel/core/plot_feature.h"
#include "kernel/links/link.h"
#include "kernel/core/plot_group.h"
#include "kernel/core/views.h"
#include "timeseries/group.h"
#include "timeseries/simple_dataset.h"

using namespace talvix;

namespace Jorvak {

Constraint::Constraint(const std::string &name) : Element(name) {}

Constraint::~Constraint() = default;

MechanicalConstraint::~MechanicalConstraint() = default;

void Constraint::createPlotGroup() {
  plotGroup = createPlotGroupIn(this, parent->getConstraintsPlotGroup());
  // Inserted at the front so that time stays the first column, ahead of those already collected.
  plotColumns.insert(plotColumns.begin(), "time");
}

std::shared_ptr<Glimra::Group> Constraint::getGlimraGrp() { return {}; }

void Constraint::updatexRef(Vec &ref) { bindView(x, ref, xInd, xSize); }
void Constraint::updatexdRef(Vec &ref) { bindView(xd, ref, xInd, xSize); }
void Constraint::updatedxRef(Vec &ref) { bindView(dx, ref, xInd, xSize); }
void Constraint::updateInternalStateRef(Vec &curis_, Vec &nextis_) {
  bindView(curis, curis_, isInd, isSize);
  bindView(nextis, nextis_, isInd, isSize);
}

void Constraint::updatedx() {
  // xd must be current before it is scaled: with xd(i) = 3 and a step size of 0.01, dx(i) becomes
  // 0.03.
  updatexd();
  const double h = getStepSize();
  for (int i = 0; i < xSize; ++i) dx(i) = xd(i) * h;
}

const Vec &Constraint::evalxd() {
  // The update goes through the whole system and is skipped while its derivative is still valid.
  if (dynamicSystemSolver->getUpdatezd()) dynamicSystemSolver->updatezd();
  return xd;
}

void Constraint::initz() {
  if (x0Set) {
    // An x0 set with size 0 passes only if the constraint has no states.
    if (x0.size() != x.size())
      throwError("(Constraint::initz): size of x0 does not match, must be " + std::to_string(x.size()));
    for (int i = 0; i < x.size(); ++i) x(i) = x0(i);
  } else
    for (int i = 0; i < x.size(); ++i) x(i) = 0;
}

void Constraint::writez(H5::GroupBase *group) {
  std::vector<double> values(x.size());
  for (int i = 0; i < x.size(); ++i) values[i] = x(i);
  group->createChildObject<H5::SimpleDataset<std::vector<double>>>("x0")(values.size())->write(values);
}

void Constraint::readz0(H5::GroupBase *group) {
  const std::vector<double> values = group->openChildObject<H5::SimpleDataset<std::vector<double>>>("x0")->read();
  // A stored vector of another length replaces x0 together with its size; a mismatch with x is
  // then reported by initz.
  if (x0Set && x0.size() == static_cast<int>(values.size()))
    for (int i = 0; i < x0.size(); ++i) x0(i) = values[i];
  else
    x0 <<= Vec(values);
  x0Set = true;
}

void Constraint::addInverseKineticsLink(Link *link_) {
  auto *system = dynamic_cast<DynamicSystem *>(parent);
  if (!system) {
    // Must come before throwError, which leaves the method: the callers pass a newly created link
    // that no container has taken over yet.
    freeRefused(link_);
    throwError("The constraint is not part of a system: no inverse-kinetics link can be created.");
  }
  system->addInverseKineticsLink(link_);
  link_->setPlotFeature(generalizedRelativePosition, false);
  link_->setPlotFeature(generalizedRelativeVelocity, false);
}

void Constraint::resetUpToDate() {
  updGC = true;
  updGJ = true;
}

} // namespace Jorvak
