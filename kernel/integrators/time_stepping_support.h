#ifndef JORVAK_INTEGRATORS_TIME_STEPPING_SUPPORT_H
#define JORVAK_INTEGRATORS_TIME_STEPPING_SUPPORT_H

// What the kernel's time-stepping schemes share (internal to the library): the plot
// cadence in steps, the re-sizing after a change of the closed contacts, the prediction of
// the relative velocities for the impact solver, the processor clock and the summary.

#include <ostream>

#include "matrix/matrices.h"

namespace Jorvak {

class DynamicSystemSolver;

namespace TimeStepping {

// plotStepSize/dt + 0.5 truncated; a quotient beyond the int range (a plot step far above
// the step size) gives the largest int, i.e. no plot after the first.
int plotInterval(double plotStepSize, double dt);

// Sizes and views of the closed contacts (level 2) after the active set changed; the
// residual vector is bound only when asked for and the impact solver finds roots.
void resizeActiveSet(DynamicSystemSolver &s, bool bindResiduals = true);

// The constraint forces of the initial state as an event-driven code finds them, for a first
// row. The step's sets hold every closed contact closed and sticking (its impulses decide the
// rest); a force solved on them would pull a contact that is leaving and hold one that slips.
// So the velocity level decides which press and stick and the solver finds the forces on those
// sets; restoreStepSets brings the step's sets back after the row. Where no force meets the
// laws there (Painlevé's rod), an impulse does, which the step finds; and a link may know no
// velocity level (a cavitation node of time stepping alone): the row then keeps the forces of
// the step's sets (bound again, to be solved afresh). A contact held on one of several sides
// shut at the start whose force lets go is handed to another and the forces solved again
// (Link::handOverWhereForceLetsGo): a gear pair without backlash starts on the flank the load
// may lift.
void solveForcesOfInitialState(DynamicSystemSolver &s, bool bindResiduals = true);
// The step's sets again (level 1 and 2, as resizeActiveSet binds them), their blocks forgotten.
void restoreStepSets(DynamicSystemSolver &s, bool bindResiduals = true);

// Each set-valued link opens for the step the contacts that closed on the step's positions and
// may only graze, and with watchOpened watches those that opened there; true where one did
// (Link::openForStepWhereJustClosed).
bool openContactsJustClosed(DynamicSystemSolver &s, bool watchOpened = false);
// For a scheme that decides the activity at the step's start: each set-valued link watches
// through the step also the open contacts whose path may turn within it at their contours; true
// where one does (Link::watchTurnWithinStep).
bool watchTurnsWithinStep(DynamicSystemSolver &s);
// After the drift projection (the system's values evaluated afresh): each link notes the gaps of
// the contacts it opened for the step (Link::noteGrazingGap), at the step's end positions or, for
// a scheme that moves them after, at its start.
void noteGrazingGaps(DynamicSystemSolver &s, bool atStepEnd);
// After the step's velocities (the system's values evaluated afresh): each link closes those of them that do not only graze; true where
// one did (Link::closeWhereNotGrazing).
bool closeContactsNotGrazingAfter(DynamicSystemSolver &s);

// The step-size controlled scheme's sub-steps, which decide on their end positions: each
// set-valued link watches the contacts that opened within the sub-step (true where one is,
// Link::watchWhereJustOpened); after the sub-step's velocities (the system's values evaluated
// afresh) each closes those the velocities take back within their gap tolerance in one more
// sub-step of size h (true where one did, Link::closeWhereHeadingBackIn).
bool watchContactsJustOpened(DynamicSystemSolver &s);
bool closeContactsHeadingBackIn(DynamicSystemSolver &s, double h);

// The drift projection both time-stepping schemes share where no tolerance for the positions is
// given: each step moves the positions along the tangent of its start and holds only the
// velocities on the constraints, so a loop of joints drifts off its closure by the square of its
// turn a step. Where a closed joint's gap drifted far past its own gap tolerance
// (DynamicSystemSolver::closedEqualitiesDrifted) the positions are projected onto the closed
// constraints, W anew at each iteration; true where they were. The system's values are evaluated
// at its current time and state.
bool projectClosureWhereDrifted(DynamicSystemSolver &s);

// Which closed contacts' open gaps the impacts' right-hand side closes over the step
// (Link::addGapClosingRates): none, every closed one, or only those a sub-step closed again.
enum class GapRates { none, ofClosed, ofClosedAgain };

// bi = Wᵀ·(M⁻¹h)·dt + gd at the system's current time and state, stored as the system's bi
// and marked up to date, with the gap rates asked for added. work is scratch of the size of h
// (resized when it differs). The step-size controlled scheme adds the rates of the contacts it
// closed again only: over its first sub-steps, far shorter than a step, the rates of a stack's
// redundant corners left the impact solve of eight boxes unconverged.
void predictImpactRightHandSide(DynamicSystemSolver &s, double dt, talvix::Vec &work, GapRates rates);

// out = factor·v (out resized when its size differs); returns out.
const talvix::Vec &scaled(talvix::Vec &out, const talvix::Vec &v, double factor);

// The entries of from written into to, of its size (a view keeps its place).
void copyInto(talvix::Vec &to, const talvix::Vec &from);

// The processor clock in its own ticks.
double processorClock();
// Adds the processor time since mark (in seconds) to cpuTime and moves the mark.
void accumulateProcessorTime(double &cpuTime, double &mark);
// Whether a plot may be the last one before tStop: the next plot, due at nextPlotTime,
// lies less than one step dt before tStop (the margin covers the rounding of the repeated
// additions of the step's time). The processor clock (a system call) is read only there:
// the sum of the times between plots is the time to the last plot.
bool mayBeLastPlot(double nextPlotTime, double dt, double tStop);
// accumulateProcessorTime where mayBeLastPlot, else nothing.
void accumulateProcessorTimeAtLastPlot(double &cpuTime, double &mark, double nextPlotTime, double dt, double tStop);

// "   t = <t>,\tdt = <dt>,\titer = <iter left-aligned in 5>" on the stream, flushed.
void writeStatusLine(std::ostream &status, double t, double dt, int iter);

// The summary block of the fixed-step schemes; extra is written between the steps and
// the iteration lines (empty: nothing).
void writeSummary(std::ostream &info, double endTime, double cpuTime, int steps, const char *extraLabel,
                  double extraValue, int maxIterations, long long sumIterations);

} // namespace TimeStepping

} // namespace Jorvak

#endif
