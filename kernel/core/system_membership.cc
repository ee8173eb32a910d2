/*
 * Finds the system an element is of, builds the names shown in messages, and refuses what would
 * mix systems or change a fixed or running one. A reference is checked where it is given, and
 * recorded while either side is in no system. At the initialisation it is checked again: first for
 * deleted elements, then for their systems. Both checks share refuseOtherSystemsOf, which leaves
 * the records alone.
 */
#include "kernel/core/system_membership.h"

#include <cctype>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/reference_record.h"

using namespace std;

namespace Jorvak {

// The nearest system solver up the tree: a system solver may itself have a parent (its plot
// file is named after the chain of names above it).
const DynamicSystemSolver *systemOf(const Element &e) {
  // The walk starts at e itself, so a system solver counts as its own system even when it has a
  // parent.
  for (const Element *up = &e; up; up = up->getParent())
    if (auto *s = dynamic_cast<const DynamicSystemSolver *>(up)) return s;
  return nullptr;
}

namespace {

// The name in the last step Kind[Name] of path; empty when path ends in no such step. The
// step is found from the end, so that a name may hold brackets.
string lastStepName(const string &path) {
  if (path.empty() || path.back() != ']') return {};
  // In /Object[a/b] the last slash lies inside the name: b is followed by ] and not by [, so the
  // search goes on to the slash at 0 and yields a/b.
  for (size_t slash = path.rfind('/'); slash != string::npos;) {
    size_t k = slash + 1;
    while (k < path.size() && isalpha(static_cast<unsigned char>(path[k]))) ++k;
    // k stands on the opening bracket: in /Group[G]/Object[B] that is 16 of 19 characters, so 19 -
    // 16 - 2 = 1 character is taken from 17 on, B.
    if (k > slash + 1 && k < path.size() && path[k] == '[') return path.substr(k + 1, path.size() - k - 2);
    if (slash == 0) break;
    slash = path.rfind('/', slash - 1);
  }
  return {};
}

// With the path /Group[G]/Object[B], the name B matches the end [B], while Object_absolute_0 does
// not and counts as renamed.
bool renamedSinceGathered(const Element &e) {
  const string &name = e.getName();
  const string path = e.getPath();
  const string end = "[" + name + "]";
  // The length is tested first, since the subtraction would wrap around for a path shorter than
  // the bracketed name.
  return path.size() < end.size() || path.compare(path.size() - end.size(), end.size(), end) != 0;
}

} // namespace

string givenName(const Element &e) {
  if (!renamedSinceGathered(e)) return e.getName();
  const string given = lastStepName(e.getPath());
  return given.empty() ? e.getName() : given;
}

string named(const Element &e) {
  const string text = "\"" + givenName(e) + "\"";
  return renamedSinceGathered(e) ? text + " (" + e.getPath() + ")" : text;
}

string namedSystem(const DynamicSystemSolver &s) { return "system \"" + s.getName() + "\""; }

string namedOwner(const Element &owner) {
  if (auto *s = dynamic_cast<const DynamicSystemSolver *>(&owner)) return namedSystem(*s);
  return "\"" + owner.getPath() + "\"";
}

namespace {
string usedText(const UsedElement &u, const DynamicSystemSolver &s) {
  return string("the ") + u.kind + " " + named(*u.element) + " of " + namedSystem(s);
}

const char *const ownSystemRule = ": an element uses only the elements of its own system.";

void refuseOtherSystemsOf(const Element &user, const DynamicSystemSolver *system, const vector<UsedElement> &used) {
  const UsedElement *first = nullptr;
  const DynamicSystemSolver *firstSystem = nullptr;
  for (const UsedElement &u : used) {
    if (!u.element) continue;
    const DynamicSystemSolver *s = systemOf(*u.element);
    if (!s) continue;
    // Each used element is held against the known system, so two of different systems cannot both
    // pass.
    if (system && s != system) {
      string text = usedText(u, *s);
      text[0] = 'T';
      user.throwError(text + " cannot be used by the element " + named(user) + " of " + namedSystem(*system) + ownSystemRule);
    }
    // While user is in no system, the first used element that has one sets the system the later
    // ones must share.
    if (!system && firstSystem && s != firstSystem)
      user.throwError("The element " + named(user) + " cannot use " + usedText(*first, *firstSystem) + " and " +
                      usedText(u, *s) + " together" + ownSystemRule);
    if (!firstSystem) {
      first = &u;
      firstSystem = s;
    }
  }
}
} // namespace

void refuseOtherSystemsWhereGiven(const Element &user, const vector<UsedElement> &used) {
  // Forgotten before the checks: a record left from a deleted element would make the
  // initialisation refuse a new one living at the same address.
  for (const UsedElement &u : used) forgetDeletedAt(user, u.element);
  const DynamicSystemSolver *system = systemOf(user);
  refuseOtherSystemsOf(user, system, used);
  // Reached only when nothing was refused. For a user in a system, just the used elements in none
  // are recorded; for a user in none, all that are not null.
  for (const UsedElement &u : used)
    if (u.element && (!system || !systemOf(*u.element))) recordReference(user, *u.element);
}

void refuseOtherSystems(const Element &user, const DynamicSystemSolver *system, const vector<UsedElement> &used) {
  // Compares addresses only. It has to run before refuseOtherSystemsOf, which reads through the
  // pointers to find their systems.
  for (const UsedElement &u : used)
    if (const DeletedElement *d = deletedAt(user, u.element))
      user.throwError(string("The ") + u.kind + " " + d->text + " given to the element " + named(user) +
                      " was deleted before the initialisation" +
                      (system ? " of " + namedSystem(*system) : string()) + ownSystemRule);
  refuseOtherSystemsOf(user, system, used);
}

void refuseFrameOutsideBody(const Element &part, const Element &body, const Element *frame) {
  if (!frame) return;
  // The whole chain of parents is searched, so a frame passes at any depth below the body.
  for (const Element *up = frame; up; up = up->getParent())
    if (up == &body) return;
  const Element *owner = frame->getParent();
  part.throwError("The frame " + named(*frame) + (owner ? " of " + namedOwner(*owner) : string(" of no element")) +
                  " cannot be the frame of reference of " + named(part) + " of the body " + namedOwner(body) +
                  ": a body's part moves with the frames of its own body.");
}

namespace {
string placeIn(const Element &owner, const DynamicSystemSolver &s, const char *state) {
  return &owner == &s ? string("the ") + state + " " + namedSystem(s)
                      : "\"" + owner.getPath() + "\" of the " + state + " " + namedSystem(s);
}
} // namespace

void refuseWhenInitialised(const Element &owner, const string &what, const char *change) {
  const DynamicSystemSolver *s = owner.getDynamicSystemSolver();
  if (!s || !s->hasFixedElements()) return;
  owner.throwError(what + " cannot be " + change + " " + placeIn(owner, *s, "initialised") +
                   ": a system runs with the elements it had when it was initialised.");
}

bool systemRuns(const Element &owner) {
  const DynamicSystemSolver *s = owner.getDynamicSystemSolver();
  return s && s->hasStartedRunning();
}

// Needs systemRuns(owner) to be true, which also means the solver pointer is not null;
// refuseWhileRunning tests this first.
void refuseRunningChange(const Element &owner, const string &what, const char *change) {
  owner.throwError(what + " cannot be " + change + " " + placeIn(owner, *owner.getDynamicSystemSolver(), "running") +
                   ": a running system evaluates what its elements held when its run started.");
}

} // namespace Jorvak
