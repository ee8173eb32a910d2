#include "kernel/core/reference_record.h"

#include <algorithm>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/system_membership.h"

using namespace std;

namespace Jorvak {

namespace {

UsedReference *usedEntry(ReferenceRecord &user, const Element *used) {
  for (UsedReference &u : user.used)
    if (u.element == used) return &u;
  return nullptr;
}

// Takes the referrer at `place` out of used's referrers, the last one moved into its place.
void takeOutReferrer(const Element &used, std::size_t place) {
  std::vector<const Element *> &referrers = used.referenceRecord()->referrers;
  const Element *last = referrers.back();
  referrers[place] = last;
  referrers.pop_back();
  if (place < referrers.size()) usedEntry(*last->referenceRecord(), &used)->place = place;
}

} // namespace

void recordReference(const Element &user, const Element &used) {
  ReferenceRecord &u = user.makeReferenceRecord();
  if (usedEntry(u, &used)) return;
  std::vector<const Element *> &referrers = used.makeReferenceRecord().referrers;
  u.used.push_back({&used, referrers.size()});
  referrers.push_back(&user);
}

void forgetDeletedAt(const Element &user, const Element *address) {
  ReferenceRecord *r = user.referenceRecord();
  if (!r || !address) return;
  auto &d = r->deleted;
  d.erase(remove_if(d.begin(), d.end(), [&](const DeletedElement &e) { return e.address == address; }), d.end());
}

const DeletedElement *deletedAt(const Element &user, const Element *address) {
  const ReferenceRecord *r = user.referenceRecord();
  if (!r || !address) return nullptr;
  for (const DeletedElement &e : r->deleted)
    if (e.address == address) return &e;
  return nullptr;
}

void releaseReferences(const Element &e, bool pathKept) {
  ReferenceRecord *r = e.referenceRecord();
  if (!r) return;
  for (const UsedReference &u : r->used) takeOutReferrer(*u.element, u.place);
  if (r->referrers.empty()) return;
  // Named as it is now: the system it is of is found while that system's elements go. An
  // element below another without a path of its own is named by its name alone, which spares
  // building its path at every end of a large model's frames.
  const DynamicSystemSolver *system = systemOf(e);
  const string text = (!pathKept && e.getParent() ? "\"" + e.getName() + "\"" : named(e)) +
                      (system ? " of " + namedSystem(*system) : string());
  for (const Element *referrer : r->referrers) {
    ReferenceRecord *u = referrer->referenceRecord();
    u->used.erase(remove_if(u->used.begin(), u->used.end(), [&](const UsedReference &x) { return x.element == &e; }),
                  u->used.end());
    u->deleted.push_back({&e, text});
  }
}

} // namespace Jorvak
