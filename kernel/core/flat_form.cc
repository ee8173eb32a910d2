/*
 * Builds the plain-array evaluation of zd and runs it. Building rejects systems with element kinds
 * the parts do not take, holds the state at zero while elements offer themselves and parts
 * complete, then sorts the parts' calls by phase into one step list. Evaluation walks that list
 * and stops at the first part that returns false, leaving zd unfinished. A refused build returns
 * null with the reason filled in.
 */
#include "kernel/core/flat_form.h"

#include <algorithm>
#include <utility>

#include "kernel/bodies/object.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/graph.h"
#include "kernel/links/link.h"

using namespace talvix;

namespace Jorvak {

FlatPart::~FlatPart() = default;
FlatForm::~FlatForm() = default;

FlatPart *FlatForm::find(const void *key) const {
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == key) return parts[i].get();
  return nullptr;
}

FlatPart &FlatForm::add(const void *key, std::unique_ptr<FlatPart> part) {
  keys.push_back(key);
  parts.push_back(std::move(part));
  return *parts.back();
}

// Rows are marked one at a time, so a claim refused at a taken row leaves the rows before it
// marked.
bool FlatForm::claim(int first, int n) {
  if (first < 0 || n < 0 || first + n > static_cast<int>(claimed.size())) return false;
  for (int i = first; i < first + n; ++i) {
    if (claimed[i]) return false;
    claimed[i] = 1;
  }
  return true;
}

void FlatForm::vouchFinite(int first, int n) {
  for (int i = std::max(first, 0); i < first + n && i < static_cast<int>(vouched.size()); ++i) vouched[i] = 1;
}

bool FlatForm::offerElements(std::string &reason) {
  for (Object *o : sys->getObjects())
    if (!o->addToFlatForm(*this)) {
      reason = o->getPath() + " has no flat form";
      return false;
    }
  for (DynamicSystem *ds : sys->getDynamicSystems())
    for (Object *o : ds->getObjects())
      if (!o->addToFlatFormInGraph(*this, static_cast<Graph &>(*ds))) {
        reason = o->getPath() + " has no flat form in its graph";
        return false;
      }
  for (Link *l : sys->getLinks())
    if (!l->addToFlatForm(*this)) {
      reason = l->getPath() + " has no flat form";
      return false;
    }
  // Sized only now, so claiming a row while elements are still being offered fails.
  claimed.assign(sys->getzSize(), 0);
  vouched.assign(claimed.size(), 0);
  for (size_t i = parts.size(); i-- > 0;)
    if (!parts[i]->complete(*this, reason)) return false;
  const auto open = std::find(claimed.begin(), claimed.end(), 0);
  if (open != claimed.end()) {
    reason = "no part writes zd(" + std::to_string(open - claimed.begin()) + ")";
    return false;
  }
  return true;
}

std::unique_ptr<FlatForm> FlatForm::build(DynamicSystemSolver &s, std::string &reason) {
  // What the parts leave out as a whole: the kinds of elements they never see. The graphs
  // of the flattened tree offer their objects, each to a part that solves with the graph;
  // models became objects and links when the system was initialised and are not evaluated.
  bool onlyGraphs = true;
  for (DynamicSystem *ds : s.getDynamicSystems())
    if (!dynamic_cast<Graph *>(ds) || !ds->getDynamicSystems().empty() || !ds->getLinks().empty()) onlyGraphs = false;
  const std::pair<bool, const char *> without[] = {
      {!onlyGraphs, "subsystems other than graphs of objects"},
      {!s.getConstraints().empty(), "constraints"},
      {!s.getInverseKineticsLinks().empty(), "inverse kinetics"},
      {!s.getSetValuedLinks().empty() || s.getlaSize() != 0, "set-valued links"},
      {!s.getLinksWithStopVector().empty(), "stop vectors"},
  };
  for (const auto &w : without)
    if (w.first) {
      reason = std::string("the model has ") + w.second + ", which the flat form does not take";
      return nullptr;
    }
  std::unique_ptr<FlatForm> form(new FlatForm(s));
  form->exitFlags[0] = &DynamicSystemSolver::exitRequest;
  form->exitFlags[1] = &DynamicSystemSolver::repeatedExitRequest;
  // The parts take what is constant at z = 0 (positions of frames at rest, offsets).
  Vec &z = s.getState();
  // z refers to the solver's own state, so it is copied here and put back even when the offer is
  // refused. Each change is followed by a reset, or cached values of the other state would be
  // reused.
  const std::vector<double> saved(z.begin(), z.end());
  z.init(0);
  s.resetUpToDate();
  const bool built = form->offerElements(reason);
  for (int i = 0; i < z.size(); ++i) z(i) = saved[i];
  s.resetUpToDate();
  if (!built) return nullptr;
  for (int k = 0; k < 3; ++k) {
    const auto phase = static_cast<FlatPart::Phase>(1 << k);
    for (auto &p : form->parts)
      if (p->phases() & phase) form->steps.push_back({p.get(), phase});
    // Counts the steps up to the last forces step: with two begin and three forces steps it is 5,
    // and evalSteps reads the exit flags before step 5, the first end step.
    if (phase == FlatPart::forces) form->exitCheck = form->steps.size();
  }
  // A lone end step has exitCheck 0 and stays with evalSteps, because the shortcut in evalzd reads
  // the exit flags after its step, not before.
  if (form->steps.size() == 1 && form->exitCheck == 1) form->only = form->steps[0];
  const std::vector<char> &v = form->vouched;
  // Collects the runs of rows not vouched for: flags 1,0,0,1,0 give (1, 2) and (4, 1).
  for (size_t i = 0; i < v.size();) {
    size_t j = i;
    while (j < v.size() && !v[j]) ++j;
    if (j > i) form->rest.emplace_back(static_cast<int>(i), static_cast<int>(j - i));
    while (j < v.size() && v[j]) ++j;
    i = j;
  }
  form->claimed = std::vector<char>();
  form->vouched = std::vector<char>();
  return form;
}

bool FlatForm::evalSteps(double t, const double *z, double *zd) {
  const Step *s = steps.data(), *forcesDone = s + exitCheck, *end = s + steps.size();
  for (; s != forcesDone; ++s)
    if (!s->part->evaluate(s->phase, t, z, zd)) return false;
  // The flags are read once per evaluation, between the forces and the solves.
  if (exitFlags[0]->load() || exitFlags[1]->load()) noteExitRequest();
  for (; s != end; ++s)
    if (!s->part->evaluate(s->phase, t, z, zd)) return false;
  return true;
}

void FlatForm::noteExitRequest() { sys->checkExitRequest(); }

} // namespace Jorvak
