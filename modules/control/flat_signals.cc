// The signals' part of the flat form (kernel/core/flat_form.h): linear transfer systems as one
// sparse matrix over all their states and the values of the signals they read, fed by
// function sensors of time. A signal's value is either states (a transfer system whose
// output is its state: its components are columns of z) or a slot of the part's values y:
// the sensors' values, then the outputs C·x + D·u in the order their inputs need. Each row
// sums the element's own products in the element's order, exact zeros left out (a sum that
// starts from +0 never becomes −0, so a product ±0 changes nothing): xd and y are the
// elements' own bit for bit.
#include <algorithm>
#include <cstdint>
#include <typeinfo>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/finite.h"
#include "kernel/core/flat_form.h"
#include "kernel/functions/constant_function.h"
#include "modules/control/object_sensors.h"
#include "modules/control/transfer_systems.h"

namespace JorvakControl {

namespace {

const char key = 0;

// A component of a signal's value: column of z or slot of y.
struct Source {
  bool inY;
  int index;
};

class FlatSignals : public Jorvak::FlatPart {
 public:
  explicit FlatSignals(Jorvak::FlatForm &form) : sys(&form.getSystem()) {}

  // A transfer system's data, as its elements hold them from preInit on.
  struct Linear {
    const Signal *signal;
    const Signal *input;
    int n, m, p, xRow;
    const double *a, *b, *c, *d;  // row by row
    bool feedthrough, outputIsState;
  };

  void addLinear(const Linear &l) {
    linear.push_back(l);
    signals.push_back(l.signal);
    values.push_back({});
  }
  void addSensor(const Signal *signal, FunctionSensor::TimeFunction *f, int size) {
    sensors.push_back({f, static_cast<int>(y.size()), size});
    signals.push_back(signal);
    std::vector<Source> v;
    for (int k = 0; k < size; ++k) v.push_back({true, static_cast<int>(y.size()) + k});
    values.push_back(v);
    y.resize(y.size() + size);
  }

  bool complete(Jorvak::FlatForm &form, std::string &reason) override {
    const int x0 = sys->getqSize() + sys->getuSize(0);
    for (const Linear &l : linear)
      if (!form.claim(x0 + l.xRow, l.n)) {
        reason = l.signal->getPath() + ": rows of its state claimed twice";
        return false;
      }
    for (const Linear &l : linear) form.vouchFinite(x0 + l.xRow, l.n);  // evaluate tests its rows
    for (Sensor &s : sensors)
      if (auto *cf = dynamic_cast<Jorvak::ConstantFunction<talvix::VecV(double)> *>(s.f)) {
        // Its value is read once: a constant function of time keeps it.
        const talvix::VecV v = (*cf)(0.0);
        for (int k = 0; k < s.size; ++k) y[s.slot + k] = v(k);
        s.f = nullptr;
      }
    sensors.erase(std::remove_if(sensors.begin(), sensors.end(), [](const Sensor &s) { return !s.f; }), sensors.end());
    std::vector<char> visiting(linear.size(), 0);
    for (size_t i = 0; i < linear.size(); ++i)
      if (!valueOf(i, visiting, reason)) return false;
    for (const Linear &l : linear) {
      const std::vector<Source> *in = inputOf(l, reason);
      if (!in) return false;
      for (int i = 0; i < l.n; ++i) {
        Row &r = startRow(x0 + l.xRow + i, true);
        for (int j = 0; j < l.n; ++j) addEntry(r, {false, x0 + l.xRow + j}, l.a[i * l.n + j], true);
        for (int j = 0; j < l.m; ++j) addEntry(r, (*in)[j], l.b[i * l.m + j], true);
        stateRows.push_back(r);
      }
    }
    makeRuns();
    varying = !sensors.empty() || !outputRows.empty();
    return true;
  }

  // The rows of xd test themselves as they are written: a state whose xd is not finite is
  // left to the elements, which name the row.
  bool evaluate(Phase, double t, const double *z, double *zd) override {
    if (varying) updateValues(t, z);
    const double *const from[2] = {z, y.data()};
    std::uint64_t carry = 0;
    for (const Run &r : runs) {
      if (r.width != 2) {
        carry |= otherRun(r, from, zd + r.first);
        continue;
      }
      const Diagonal &g = r.d[0], &h = r.d[1];
      double *out = zd + r.first;
      const int head = r.head ? 1 : 0;
      if (head) {
        out[0] = (0.0 + g.c[0] * from[r.headFrom[0].inY][r.headFrom[0].index]) +
                 h.c[0] * from[r.headFrom[1].inY][r.headFrom[1].index];
        carry |= Jorvak::infiniteCarry(out[0]);
      }
      carry |= firstDiagonals(out + head, g.c + head, from[g.inY] + g.col, h.c + head, from[h.inY] + h.col,
                              r.length - head, true);
    }
    return Jorvak::finiteCarry(carry);
  }

 private:
  struct Entry {
    int col;
    double value;
  };
  // target = a row of zd or a slot of y; entries [zBegin, yBegin) read z, [yBegin, end) y.
  struct Row {
    int target, zBegin, yBegin, end;
    bool fromZero;  // v = 0 + Σ, else the first product starts the sum (an output x(i))
  };
  struct Sensor {
    FunctionSensor::TimeFunction *f;  // null: a constant value, in y (the sensor is dropped)
    int slot, size;
    double t{0};
    bool evaluated{false};
  };

  // The values y at (t, z): the sensors' at a new t, then the outputs. Out of line: a chain
  // fed by a constant has none, and evaluate stays short.
  __attribute__((noinline)) void updateValues(double t, const double *z) {
    double *yy = y.data();
    for (Sensor &s : sensors)
      if (!s.evaluated || t != s.t) {
        const talvix::VecV v = (*s.f)(t);
        for (int k = 0; k < s.size; ++k) yy[s.slot + k] = v(k);
        s.t = t;
        s.evaluated = true;
      }
    const Entry *e = entries.data();
    for (const Row &r : outputRows) yy[r.target] = sum(r, e, z, yy);
  }
  // out[i] = (0 + c0[i]·in0[i]) + c1[i]·in1[i], without the second term when c1 is null; the
  // carry of what was written when `test`. Only out is written: the inputs may overlap.
  static std::uint64_t firstDiagonals(double *__restrict out, const double *__restrict c0, const double *__restrict in0,
                                      const double *__restrict c1, const double *__restrict in1, int n, bool test) {
    std::uint64_t carry = 0;
    if (!c1) {
      for (int i = 0; i < n; ++i) {
        out[i] = 0.0 + c0[i] * in0[i];
        carry |= Jorvak::infiniteCarry(out[i]);
      }
    } else if (test) {
#pragma GCC unroll 4
      for (int i = 0; i < n; ++i) {
        out[i] = (0.0 + c0[i] * in0[i]) + c1[i] * in1[i];
        carry |= Jorvak::infiniteCarry(out[i]);
      }
    } else
      for (int i = 0; i < n; ++i) out[i] = (0.0 + c0[i] * in0[i]) + c1[i] * in1[i];
    return carry;
  }
  // out[i] += c[i]·in[i]; the carry of the sums when `test`.
  static std::uint64_t addDiagonal(double *__restrict out, const double *__restrict c, const double *__restrict in, int n,
                                   bool test) {
    std::uint64_t carry = 0;
    if (test)
      for (int i = 0; i < n; ++i) {
        out[i] += c[i] * in[i];
        carry |= Jorvak::infiniteCarry(out[i]);
      }
    else
      for (int i = 0; i < n; ++i) out[i] += c[i] * in[i];
    return carry;
  }
  static double sum(const Row &r, const Entry *e, const double *z, const double *y) {
    int k = r.zBegin;
    double v = r.fromZero ? 0.0 : z[e[k++].col];
    for (; k < r.yBegin; ++k) v += e[k].value * z[e[k].col];
    for (; k < r.end; ++k) v += e[k].value * y[e[k].col];
    return v;
  }

  Row &startRow(int target, bool fromZero) {
    const int k = static_cast<int>(entries.size());
    pending = {target, k, k, k, fromZero};
    return pending;
  }
  // Entries of z come before those of y in a row: the element sums A·x (or C·x) first, then
  // its input, which is either all states or all slots.
  void addEntry(Row &r, Source s, double value, bool skipZero) {
    if (skipZero && value == 0) return;
    entries.push_back({s.index, value});
    if (!s.inY) r.yBegin = r.end + 1;
    r.end++;
  }

  int indexOf(const Signal *s) const {
    for (size_t i = 0; i < signals.size(); ++i)
      if (signals[i] == s) return static_cast<int>(i);
    return -1;
  }
  const std::vector<Source> *inputOf(const Linear &l, std::string &reason) {
    const int k = indexOf(l.input);
    if (k < 0 || values[k].size() != static_cast<size_t>(l.m)) {
      reason = l.signal->getPath() + " reads a signal without a flat form";
      return nullptr;
    }
    return &values[k];
  }

  // The value of transfer system i: its states, or a slot whose row follows those of the
  // outputs it reads.
  bool valueOf(size_t i, std::vector<char> &visiting, std::string &reason) {
    const Linear &l = linear[i];
    const int self = indexOf(l.signal);
    if (visiting[i] == 2) return true;
    const int x0 = sys->getqSize() + sys->getuSize(0);
    if (l.outputIsState && !l.feedthrough) {
      for (int k = 0; k < l.n; ++k) values[self].push_back({false, x0 + l.xRow + k});
      visiting[i] = 2;
      return true;
    }
    if (visiting[i]) {
      reason = l.signal->getPath() + ": an algebraic loop of feedthroughs";
      return false;
    }
    visiting[i] = 1;
    const std::vector<Source> *in = nullptr;
    if (l.feedthrough) {
      for (size_t j = 0; j < linear.size(); ++j)
        if (linear[j].signal == l.input && !valueOf(j, visiting, reason)) return false;
      if (!(in = inputOf(l, reason))) return false;
    }
    const int slot = static_cast<int>(y.size());
    y.resize(y.size() + l.p);
    for (int i2 = 0; i2 < l.p; ++i2) {
      Row &r = startRow(slot + i2, !l.outputIsState);
      if (l.outputIsState)
        addEntry(r, {false, x0 + l.xRow + i2}, 1, false);
      else
        for (int j = 0; j < l.n; ++j) addEntry(r, {false, x0 + l.xRow + j}, l.c[i2 * l.n + j], true);
      if (in)
        for (int j = 0; j < l.m; ++j) addEntry(r, (*in)[j], l.d[i2 * l.m + j], !l.outputIsState);
      outputRows.push_back(r);
    }
    for (int k = 0; k < l.p; ++k) values[self].push_back({true, slot + k});
    visiting[i] = 2;
    return true;
  }

  Jorvak::DynamicSystemSolver *sys;
  std::vector<Linear> linear;
  std::vector<Sensor> sensors;
  std::vector<const Signal *> signals;
  std::vector<std::vector<Source>> values;  // by signal; empty until known
  std::vector<Entry> entries;
  std::vector<Row> outputRows, stateRows;
  // The state rows as runs of consecutive rows whose k-th entries read consecutive columns
  // (a chain of lags: one run, its diagonal and its subdiagonal). Row first + i of a run is
  // 0 + Σ_k c_k(i)·src_k(col_k + i), its terms in the row's order, so that a run evaluates
  // diagonal by diagonal in loops that vectorise and each sum is the element's own.
  struct Diagonal {
    int inY;         // 0: reads z, 1: y
    int col;         // the column of the run's first row
    const double *c; // the coefficients of its rows
  };
  // A run of two diagonals may start with a head row that reads other sources (the first
  // lag of a chain, fed by the chain's input): its diagonals start at the row after the head.
  struct Run {
    int first, length, width;  // rows [first, first + length), its diagonals
    Diagonal d[2];             // the first two; the others in diagonals from `more` on
    int more;
    bool head;
    Source headFrom[2];
  };
  // A run of other than two diagonals: none (xd = 0), one, or the first two and the others
  // added in order. Out of the loop over the runs, which it would only make longer.
  __attribute__((noinline)) std::uint64_t otherRun(const Run &r, const double *const from[2], double *out) const {
    if (r.width == 0) {
      for (int i = 0; i < r.length; ++i) out[i] = 0;
      return 0;
    }
    const Diagonal &g = r.d[0], &h = r.d[1];
    if (r.width == 1) return firstDiagonals(out, g.c, from[g.inY] + g.col, nullptr, nullptr, r.length, true);
    firstDiagonals(out, g.c, from[g.inY] + g.col, h.c, from[h.inY] + h.col, r.length, false);
    std::uint64_t carry = 0;
    for (const Diagonal *k = diagonals.data() + r.more, *end = k + r.width - 2; k != end; ++k)
      carry |= addDiagonal(out, k->c, from[k->inY] + k->col, r.length, k + 1 == end);
    return carry;
  }

  // The k-th entry of row r as (source, column).
  Source entryOf(const Row &r, int k) const { return {r.zBegin + k >= r.yBegin, entries[r.zBegin + k].col}; }
  bool continues(const Row &prev, const Row &r) const {
    if (r.target != prev.target + 1 || r.end - r.zBegin != prev.end - prev.zBegin ||
        r.yBegin - r.zBegin != prev.yBegin - prev.zBegin)
      return false;
    for (int k = 0; k < r.end - r.zBegin; ++k) {
      const Source a = entryOf(prev, k), b = entryOf(r, k);
      if (a.inY != b.inY || b.index != a.index + 1) return false;
    }
    return true;
  }
  void makeRuns() {
    std::stable_sort(stateRows.begin(), stateRows.end(), [](const Row &a, const Row &b) { return a.target < b.target; });
    // The coefficients are placed first, their addresses taken once they no longer move.
    std::vector<std::vector<int>> offsets;
    for (size_t i = 0; i < stateRows.size();) {
      size_t j = i + 1;
      while (j < stateRows.size() && continues(stateRows[j - 1], stateRows[j])) ++j;
      const Row &head = stateRows[i];
      const int width = head.end - head.zBegin;
      const bool headed = j == i + 1 && j < stateRows.size() && width == 2 &&
                          stateRows[j].end - stateRows[j].zBegin == 2 && stateRows[j].target == head.target + 1;
      if (headed)
        for (++j; j < stateRows.size() && continues(stateRows[j - 1], stateRows[j]);) ++j;
      const int length = static_cast<int>(j - i);
      Run run{head.target, length, width, {}, static_cast<int>(diagonals.size()), headed, {}};
      std::vector<int> at;
      for (int k = 0; k < width; ++k) {
        if (headed) run.headFrom[k] = entryOf(head, k);
        const Source s = entryOf(stateRows[headed ? i + 1 : i], k);
        const Diagonal d{s.inY ? 1 : 0, s.index, nullptr};
        if (k < 2)
          run.d[k] = d;
        else
          diagonals.push_back(d);
        at.push_back(static_cast<int>(coefficients.size()));
        for (size_t r = i; r < j; ++r) coefficients.push_back(entries[stateRows[r].zBegin + k].value);
      }
      runs.push_back(run);
      offsets.push_back(at);
      i = j;
    }
    for (size_t i = 0; i < runs.size(); ++i) {
      Run &r = runs[i];
      for (int k = 0; k < r.width; ++k) (k < 2 ? r.d[k] : diagonals[r.more + k - 2]).c = coefficients.data() + offsets[i][k];
    }
  }
  std::vector<Run> runs;
  std::vector<Diagonal> diagonals;
  std::vector<double> coefficients;
  Row pending{};
  std::vector<double> y;
  bool varying{false};  // whether y has values to update: sensors of a time function, outputs
};

} // namespace

bool LinearTransferSystem::addToFlatForm(Jorvak::FlatForm &form) {
  if (typeid(*this) != typeid(LinearTransferSystem)) return false;
  const int n = A.rows(), m = B.cols(), p = C.rows();
  const double *a = coefficients.data(), *b = a + n * n, *c = b + n * m, *d = c + p * n;
  form.part<FlatSignals>(&key).addLinear({this, inputSignal, n, m, p, getxInd(), a, b, c, d, feedthrough, outputIsState});
  return true;
}

bool FunctionSensor::addToFlatForm(Jorvak::FlatForm &form) {
  if (typeid(*this) != typeid(FunctionSensor) || !function) return false;
  form.part<FlatSignals>(&key).addSensor(this, function, getSignalSize());
  return true;
}

} // namespace JorvakControl
