#ifndef JORVAK_INTEGRATORS_STEP_END_ROWS_H
#define JORVAK_INTEGRATORS_STEP_END_ROWS_H

// Rows a code's step callback evaluates at a step's end (one evaluation of the system there),
// kept for the next step, which starts where this one ended: that step reads them at its start
// instead of evaluating the system once more. They are taken only where the next step starts
// at the same time, from the same state, with the same rows (the same links at the same
// indices): a start the code moved (a projection after the step, an event that changed the
// state or the links' sizes) is evaluated anew. Allocates only as the sizes grow.

#include <cstdint>
#include <vector>

namespace Jorvak {

class StepEndRows {
 public:
  // The rows at time t, from the state `state`, with the rows' layout `layout` (what tells the
  // rows apart: the links and their indices).
  void keep(double t, const std::vector<double> &state, const std::vector<std::intptr_t> &layout,
            const std::vector<double> &rows) {
    time = t;
    keptState = state;
    keptLayout = layout;
    keptRows = rows;
    held = true;
  }
  // Into `rows` the rows kept for exactly this time, state and layout; false (rows untouched)
  // where none are.
  bool take(double t, const std::vector<double> &state, const std::vector<std::intptr_t> &layout,
            std::vector<double> &rows) const {
    if (!held || t != time || state != keptState || layout != keptLayout) return false;
    rows = keptRows;
    return true;
  }
  void forget() { held = false; }

 private:
  bool held{false};
  double time{0};
  std::vector<double> keptState;
  std::vector<std::intptr_t> keptLayout;
  std::vector<double> keptRows;
};

} // namespace Jorvak

#endif
