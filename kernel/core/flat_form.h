#ifndef JORVAK_CORE_FLAT_FORM_H
#define JORVAK_CORE_FLAT_FORM_H

// The flat form of a system's state derivative: plain arrays built once at initialisation in
// place of the walk over the element tree. Each element offers itself to the part of its
// family (Element::addToFlatForm); a part gathers its elements and evaluates them together
// (rigid bodies with their spring-dampers, transfer systems as one sparse matrix, ...). The
// form is taken only when every element of the system offers itself and the parts together
// write every row of zd once; otherwise the system evaluates element by element. The objects
// of the system's dependency graphs offer themselves with their graph
// (Element::addToFlatFormInGraph): their part solves with the graph's mass matrix. Which path
// was taken is reported at Info when the system is initialised.
//
// An evaluation reads the state it is given and keeps nothing in the elements' caches. It
// runs the parts in three phases: `begin` (what the forces read: kinematics, the weights),
// `forces` (the links) and `end` (the solves), each phase in the order the parts were made.
// A part made by the elements of a family reads the part of the family it builds on, so a
// part made later depends on those before it: the parts complete from the last to the first.

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kernel/core/finite.h"
#include "kernel/export.h"

namespace Jorvak {

class DynamicSystemSolver;
class FlatForm;

class JORVAK_EXPORT FlatPart {
 public:
  enum Phase { begin = 1, forces = 2, end = 4 };
  virtual ~FlatPart();
  //! The phases the part runs in (a combination of Phase).
  virtual int phases() const { return forces; }
  //! After every element was offered; false refuses the flat form (reason says why). The
  //! system's state is z = 0 meanwhile. Claims the rows of zd the part writes.
  virtual bool complete(FlatForm &form, std::string &reason) = 0;
  //! The part's share of zd at time t and state z in the phase; false leaves this state to
  //! the elements (zd is then unfinished).
  virtual bool evaluate(Phase phase, double t, const double *z, double *zd) = 0;
};

class JORVAK_EXPORT FlatForm {
 public:
  //! The flat form of sys (initialised, sizes known), or null with the reason in `reason`.
  static std::unique_ptr<FlatForm> build(DynamicSystemSolver &sys, std::string &reason);
  ~FlatForm();

  //! zd at time t and state z (zSize values each); false, zd unfinished, at a state a part
  //! leaves to the elements. Inline: on small systems the call costs as much as the parts.
  bool evalzd(double t, const double *z, double *zd) {
    if (!only.part) return evalSteps(t, z, zd);
    // One part in one phase: no list to walk, little to keep across its call.
    if (!only.part->evaluate(only.phase, t, z, zd)) return false;
    if (exitFlags[0]->load() || exitFlags[1]->load()) noteExitRequest();
    return true;
  }

  DynamicSystemSolver &getSystem() const { return *sys; }
  //! The part stored under key (the address of an object of the family's library), made by
  //! make at the first request.
  template <class Part>
  Part &part(const void *key) {
    if (FlatPart *p = find(key)) return static_cast<Part &>(*p);
    return static_cast<Part &>(add(key, std::make_unique<Part>(*this)));
  }
  //! The part under key if one was made, else null.
  FlatPart *find(const void *key) const;
  //! Rows [first, first + n) of zd are written by the part completing; false when one of them
  //! is claimed already.
  bool claim(int first, int n);
  //! Rows [first, first + n), claimed by the part completing, are finite whenever its
  //! evaluate returns true (the part tests them itself): evalzd's caller leaves them out.
  void vouchFinite(int first, int n);
  //! Whether the rows of zd no part vouches for are finite.
  bool restFinite(const double *zd) const {
    for (const auto &r : rest)
      if (!allFinite(zd + r.first, r.second)) return false;
    return true;
  }
  int numberOfParts() const { return static_cast<int>(parts.size()); }

 private:
  explicit FlatForm(DynamicSystemSolver &sys_) : sys(&sys_) {}
  FlatPart &add(const void *key, std::unique_ptr<FlatPart> part);
  bool offerElements(std::string &reason);

  DynamicSystemSolver *sys;
  std::vector<const void *> keys;
  std::vector<std::unique_ptr<FlatPart>> parts;
  // The evaluation's calls in their order; after the first `exitCheck` of them the forces
  // are done and an interrupt takes effect.
  struct Step {
    FlatPart *part;
    FlatPart::Phase phase;
  };
  std::vector<Step> steps;
  Step only{nullptr, FlatPart::forces};  // the one step when there is one, before which no exit check
  size_t exitCheck{0};
  // The solver's exit request flags: once one is set, the system's exit check runs.
  const std::atomic<bool> *exitFlags[2]{};
  void noteExitRequest();
  bool evalSteps(double t, const double *z, double *zd);
  std::vector<char> claimed, vouched;
  std::vector<std::pair<int, int>> rest;  // the rows no part vouches for: (first, count)
};

} // namespace Jorvak

#endif
