#ifndef JORVAK_LINKS_CONTACT_STATE_H
#define JORVAK_LINKS_CONTACT_STATE_H

// Where a frictional contact stands between its events: open or closed, sticking or slipping,
// on each level of the system solver, and what an event or a projection needs to remember.
//
// Levels: closed() on position level (its gap within gTol), closedOnVelocity() on velocity
// level (closed and not separating: the normal relative velocity within gdTol, or kept by the
// impact law), closedOnAcceleration() (its force pushes: the normal relative acceleration
// within gddTol). sticks() and sticksOnAcceleration(): its friction sticks on velocity and on
// acceleration level. Each is 0 or 1, so that sizes take them as factors. The velocity level
// decides the sets the solver sizes; the acceleration level says what the next event changes.
//
// The snapshot is the position level where the time stepping last asked whether it changed
// (once a step): a contact closed since then has an impact. A projection that drives an open contact's gap below zero holds it closed for the
// rest of that projection and gives back the levels it had before (hold, release). An impact
// that leaves a contact separating leaves its gap where the projection put it, below zero by
// at most the projection's tolerance: until the contact closes again its gap is counted from
// there (gapLeftBelowZero), so that a contact leaving slowly is seen to come back. A contact
// that lets go at rest where its force reaches zero is leaving until it is off its contour by
// its gap tolerance (isLeaving); so is one whose gap only grazed its contour (passGrazing).
//
// What one event or one time step decides before it acts is kept here too, each with the
// transition that takes it: a contact an impact leaves separating (set aside from that impact's
// position projection), a contact a time step opened where it had just closed (with its gap where
// the step's activity is decided), and a slip started from rest. An impact's graze is decided and
// taken in one transition (passGrazingAtImpact); so is its low hop, by the contact that keeps it
// closed on velocity level (SingleContact::keepLowHopClosed).
//
// Each change that moves several of these together is one operation here; nothing else
// writes them. O(1), allocates nothing.

namespace Jorvak {

class ContactState {
 public:
  unsigned closed() const { return gActive; }
  unsigned closedOnVelocity() const { return gdActive[0]; }
  unsigned closedOnAcceleration() const { return gddActive[0]; }
  unsigned sticks() const { return gdActive[1]; }
  unsigned sticksOnAcceleration() const { return gddActive[1]; }
  bool isHeld() const { return held; }
  double gapLeftBelowZero() const { return leftBelowZero; }
  // The kind of root the contact's stop vector has at the event at hand (see markRoot).
  int root() const { return rootCode; }

  // A run starts closed on every level, its snapshot too; sticking only with a friction law.
  void startClosed(bool sticking) {
    gActive = gActive0 = gdActive[0] = gddActive[0] = 1;
    gdActive[1] = gddActive[1] = sticking ? 1 : 0;
  }

  // The position level from the gap: closed there and on velocity level, or open on both; with
  // a set-valued friction law (sticksWithIt) its sticking on velocity level follows.
  void setClosedOnPosition(bool closedThere, bool sticksWithIt) {
    gActive = gdActive[0] = closedThere ? 1 : 0;
    if (closedThere) leaving = grazing = false;
    if (sticksWithIt) gdActive[1] = gdActive[0];
  }
  // Closed on velocity level, and on acceleration level until that level is decided.
  void setClosedOnVelocity(bool closedThere) { gdActive[0] = gddActive[0] = closedThere ? 1 : 0; }
  void setClosedOnAcceleration(bool closedThere) { gddActive[0] = closedThere ? 1 : 0; }
  // Sticking on velocity level and, until that level is decided, on acceleration level.
  void setSticking(bool sticking) {
    gdActive[1] = gddActive[1] = sticking ? 1 : 0;
    if (!sticking) limit = false;
  }
  void stick() { setSticking(true); }
  void slip() { setSticking(false); }
  void setStickingOnAcceleration(bool sticking) { gddActive[1] = sticking ? 1 : 0; }
  // A root of a closed contact's normal stop value (its force reaches zero): the acceleration
  // level lets go of the normal, and of the sticking with it.
  void letGoOnAcceleration() { gddActive[0] = gddActive[1] = 0; }

  // Closed on every level: an impact or a root that closes it.
  void close() {
    gActive = gdActive[0] = gdActive[1] = gddActive[0] = gddActive[1] = 1;
    limit = false;
    leaving = false;
    grazing = false;
  }
  // Let go where its force reached zero: open on position and velocity level, not sticking, its
  // gap counted from zero again, leaving (see isLeaving).
  void open() {
    gActive = gdActive[0] = gdActive[1] = 0;
    limit = false;
    leftBelowZero = 0;
    leaving = true;
    grazing = false;
  }
  // Let go at rest and not yet off its contour by its gap tolerance (see open, movedOff).
  bool isLeaving() const { return leaving; }
  void movedOff() {
    leaving = false;
    grazing = false;
  }
  // An open contact whose gap came down to zero only grazing its contour (its own acceleration
  // turns it back before it is in by its gap tolerance) is no impact: it passes on leaving, as
  // one let go at rest, and is grazing until its gap turns (passedLowest): its approach until
  // then is the graze's, no return.
  void passGrazing() {
    leaving = grazing = true;
    leftBelowZero = 0;
  }
  bool isGrazing() const { return grazing; }
  void passedLowest() { grazing = false; }
  // Left separating by an impact (open on velocity level already) at the gap `gap`: counted
  // from there while it is below zero by at most `tolerance`, the projection's.
  void leave(double gap, double tolerance) {
    gActive = 0;
    leaving = grazing = false;
    leftBelowZero = gap < 0 && -gap <= tolerance ? gap : 0;
  }

  // Held closed by a projection with its normal free on velocity level (onVelocityLevel false:
  // a position projection) or on acceleration level (true: a velocity projection); false when
  // it is held already.
  bool hold(bool onVelocityLevel) {
    if (held) return false;
    heldFrom[0] = gActive;
    heldFrom[1] = gdActive[0];
    heldFrom[2] = gddActive[0];
    held = true;
    gActive = 1;
    gdActive[0] = onVelocityLevel ? 1 : 0;
    gddActive[0] = 0;
    return true;
  }
  // The levels it had before it was held; nothing when it is not held.
  void release() {
    if (!held) return;
    gActive = heldFrom[0];
    gdActive[0] = heldFrom[1];
    gddActive[0] = heldFrom[2];
    held = false;
  }

  // An impact's graze: a contact whose gap reached its contour (root 3) and only grazes it passes
  // on grazing (passGrazing) where the impact changes the contacts' activity, instead of taking
  // part in it; true where it does. Nothing of it is kept for the next impact.
  bool passGrazingAtImpact(bool onlyGrazes) {
    const bool grazes = rootCode == 3 && onlyGrazes;
    if (grazes) passGrazing();
    return grazes;
  }

  // Left separating by an impact (closed on position level, open on velocity level): out of that
  // impact's position projection unless it pushes it in (then held). Only that projection's
  // sizes read it (closedForImpactProjection); the event's last activity change takes it back.
  void setAsideIfSeparating() { setAside = gActive && !gdActive[0]; }
  void takeBackSetAside() { setAside = false; }
  unsigned closedForImpactProjection() const { return gActive && (!setAside || held) ? 1 : 0; }

  // Time stepping: opened for the step at hand where it closed since the snapshot (its normal
  // set-valued: setValuedNormal), until the step's velocities decide; true where it is opened.
  // Its gap where the step's activity is decided is noted for that decision (noteStepGap), with
  // its rate there at the step's start velocities and whether those positions are the step's end.
  // With watchOpened, one that opened since the snapshot is watched for the step (true too).
  bool openForStepIfJustClosed(bool setValuedNormal, bool sticksWithIt, bool watchOpened = false) {
    openedForStep = setValuedNormal && closedSinceSnapshot();
    watchedForStep = watchOpened && setValuedNormal && gActive < gActive0;
    watchingTurn = false;
    if (openedForStep) setClosedOnPosition(false, sticksWithIt);
    return openedForStep || watchedForStep;
  }
  // The step-size controlled time stepping, whose sub-steps decide on their end positions: one
  // open there that was closed at the sub-step's start (closedAtStart) is watched for the
  // sub-step (true where it is); nothing is opened for it.
  bool watchIfOpenedInSubStep(bool closedAtStart) {
    openedForStep = watchingTurn = closedAgain = false;
    watchedForStep = closedAtStart && !gActive;
    return watchedForStep;
  }
  // Closed again for the sub-step, watched there: its gap beyond the tolerance is the sub-steps'
  // drift, which its impulse closes over the sub-step (isClosedAgainForStep, until the next
  // decision).
  void closeAgainForStep(bool sticksWithIt) {
    closeForStep(sticksWithIt);
    closedAgain = true;
  }
  bool isClosedAgainForStep() const { return closedAgain; }
  bool isOpenForStep() const { return openedForStep; }
  bool isWatchedForStep() const { return watchedForStep; }
  // Watched through the step at hand where it is open at the step's start (a scheme that
  // decides there), its gap noted as that of one opened for the step.
  void watchTurnWhileOpen() { watchingTurn = !gActive; }
  bool watchesTurn() const { return watchingTurn; }
  void noteStepGap(double gap, double rate, bool atStepEnd) {
    stepGap = gap;
    stepGapRate = rate;
    stepGapAtStepEnd = atStepEnd;
  }
  double stepGapNoted() const { return stepGap; }
  double stepGapRateNoted() const { return stepGapRate; }
  bool stepGapNotedAtStepEnd() const { return stepGapAtStepEnd; }
  // Closed again for the step: its velocities say it did not only graze.
  void closeForStep(bool sticksWithIt) {
    openedForStep = watchedForStep = false;
    setClosedOnPosition(true, sticksWithIt);
  }

  // Sticking on velocity level where its stick did not hold, its friction at its reach in the
  // solve (which finds that friction's direction), until it is faster than a stick holds or
  // the stick holds again (the contacts that watch it say when: SingleContact).
  void startAtLimit() {
    limit = true;
    gddActive[1] = 1;
  }
  void endAtLimit() { limit = false; }
  bool sticksAtLimit() const { return limit && gdActive[1]; }
  // Started to slip where its stick did not hold, from its limit or where it could not go on at
  // it (its rows coupled with others'), until its velocity turns away from the direction it
  // started in (the contacts that watch such a slip say when: SingleContact).
  void startSlipFromRest() { fromRest = true; }
  void endSlipFromRest() { fromRest = false; }
  bool slipsFromRest() const { return fromRest; }

  // Whether the position level changed since the snapshot, and whether it closed since then.
  bool changedSinceSnapshot() const { return gActive != gActive0; }
  bool closedSinceSnapshot() const { return gActive0 < gActive; }
  void snapshot() { gActive0 = gActive; }

  // Records and returns the kind of root at an event from the sign changes of the normal entry
  // (normalRoot; gapBelowZero: the gap's value there is below zero) and of the tangential one:
  // 1 a closed contact lets go or a sticking friction slips; 2 a slipping friction sticks;
  // 3 an open contact's gap came down to zero (an impact). An open contact whose gap came up
  // through zero (back from below, where the rounding of its gap at an impact put it) only
  // opens further: 0, as where nothing changes sign. The tangential root decides where both do.
  int markRoot(bool normalRoot, bool gapBelowZero, bool tangentialRoot) {
    rootCode = 0;
    if (normalRoot) rootCode = gActive ? 1 : gapBelowZero ? 3 : 0;
    if (tangentialRoot) rootCode = gdActive[1] ? 1 : 2;
    return rootCode;
  }

 private:
  unsigned gActive{0}, gActive0{0};
  // Entry 0 the normal, entry 1 the friction.
  unsigned gdActive[2]{0, 0};
  unsigned gddActive[2]{0, 0};
  bool held{false};
  unsigned heldFrom[3]{0, 0, 0};
  double leftBelowZero{0};
  bool leaving{false};
  bool grazing{false};
  int rootCode{0};
  bool setAside{false};
  bool openedForStep{false};
  bool watchedForStep{false};
  bool watchingTurn{false};  // of watchTurnWhileOpen
  bool closedAgain{false};   // of closeAgainForStep
  double stepGap{0}, stepGapRate{0};
  bool stepGapAtStepEnd{true};
  bool fromRest{false};
  bool limit{false};
};

} // namespace Jorvak

#endif
