// A flexible body's part of the flat form: its elements batched by class. Where the body's
// elements gather their coordinates (BuildElements) and where their results go (the
// Global*Contribution) is read off once, at the start, as index lists by probing both with
// distinct values. An evaluation gathers the elements' coordinates from z into one array,
// runs each run of consecutive elements of one class through the class's kernel, and adds M
// and h by the lists in the elements' order, as the body's own assembly does; then the
// mass-proportional damping and ud = M⁻¹·h. With elements of one coordinate M is diagonal
// and ud = h / √M / √M, what the Cholesky factor and its substitutions give on a diagonal;
// elements of more coordinates are refused for now.
// A state with a non-finite M, h or u is left to the body, which names it.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/flat_form.h"
#include "modules/flexiblebody/flexible_body.h"

namespace JorvakFlexibleBody {

namespace {

class FlatElements : public Jorvak::FlatPart {
 public:
  explicit FlatElements(Jorvak::FlatForm &) {}

  struct Run {
    const ElementKernel *kernel;
    int count, nu;
    int parameters, coordinates, matrices;  // offsets of its first element
  };
  // coordinate[s]: the body's coordinate of element slot s (the elements' coordinates one
  // after the other); target[k]: where entry k of the elements' packed matrices goes (a
  // coordinate of the diagonal M). qOffset: where u
  // starts in z.

  // After the public lists below were filled: the working arrays, the parameters of each
  // run by parameter (the kernels' order), and whether the elements' coordinates are the
  // body's in order, one each (then the kernels work on z and zd themselves).
  void allocate() {
    std::vector<double> byElement = std::move(parameters);
    parameters.assign(byElement.size(), 0);
    for (const Run &r : runs)
      for (int e = 0; e < r.count; ++e)
        for (int j = 0; j < r.kernel->parameters; ++j)
          parameters[r.parameters + j * r.count + e] = byElement[r.parameters + e * r.kernel->parameters + j];
    direct = diagonal && static_cast<int>(coordinate.size()) == n;
    for (size_t s = 0; direct && s < coordinate.size(); ++s) direct = coordinate[s] == static_cast<int>(s);
    if (!direct) {
      qe.assign(coordinate.size(), 0);
      ue.assign(coordinate.size(), 0);
      he.assign(coordinate.size(), 0);
      Me.assign(target.size(), 0);
    }
    Md.assign(n, 0);
  }

  bool complete(Jorvak::FlatForm &form, std::string &reason) override {
    if (form.claim(qFirst, n) && form.claim(qOffset + uFirst, n)) {
      form.vouchFinite(qFirst, n);  // qd = u and ud are tested by the solve
      form.vouchFinite(qOffset + uFirst, n);
      return true;
    }
    reason = "a flexible body's rows are written twice";
    return false;
  }

  bool evaluate(Phase, double, const double *z, double *zd) override {
    const double *q = z + qFirst, *u = z + qOffset + uFirst;
    double *qd = zd + qFirst, *ud = zd + qOffset + uFirst;
    if (direct) {
      runKernels(q, u, Md.data(), ud);
      return *damping > 0 ? solveDiagonal<true>(u, ud, qd) : solveDiagonal<false>(u, ud, qd);
    }
    const size_t slots = coordinate.size();
    for (size_t s = 0; s < slots; ++s) {
      qe[s] = q[coordinate[s]];
      ue[s] = u[coordinate[s]];
    }
    runKernels(qe.data(), ue.data(), Me.data(), he.data());
    for (int i = 0; i < n; ++i) ud[i] = 0;
    for (size_t s = 0; s < slots; ++s) ud[coordinate[s]] += he[s];
    for (int i = 0; i < n; ++i) Md[i] = 0;
    for (size_t k = 0; k < Me.size(); ++k) Md[target[k]] += Me[k];
    return *damping > 0 ? solveDiagonal<true>(u, ud, qd) : solveDiagonal<false>(u, ud, qd);
  }

  void runKernels(const double *q, const double *u, double *M, double *h) const {
    for (const Run &r : runs) {
      const double *p = parameters.data() + r.parameters;
      r.kernel->mass(r.count, p, q + r.coordinates, M + r.matrices);
      r.kernel->force(r.count, p, q + r.coordinates, u + r.coordinates, h + r.coordinates);
    }
  }

  // qd = u, and ud = (h − d·M·u) / √M / √M in place of h, with the body's order of operations: h and
  // M·u summed from 0 (the r = 0 the body then adds changes nothing: h is never −0 here).
  // False where M is not positive or not finite, h or u not finite (so qd = u and ud are
  // finite when it returns true): then √M + ud + u is not finite (√M ≤ 1.4e154, so a finite
  // sum of finite terms is the rule); one test of its bits, or-ed over the loop, keeps the
  // loop in vector instructions. (An ud that overflows, or a term near the largest double,
  // is left to the body as well, which gives the same.)
  template <bool damped>
  bool solveDiagonal(const double *__restrict u, double *__restrict ud, double *__restrict qd) const {
    constexpr std::uint64_t exponent = 0x7ff0000000000000ULL, lowestExponentBit = 0x0010000000000000ULL;
    const double d = *damping, *__restrict M = Md.data();
    std::uint64_t carry = 0;
#pragma GCC unroll 4
    for (int i = 0; i < n; ++i) {
      double h = 0 + ud[i];
      if (damped) {
        double Mu = 0;
        Mu += M[i] * u[i];
        h -= d * Mu;
      }
      const double l = std::sqrt(M[i]), r = h / l / l, probe = l + r + u[i];
      ud[i] = r;
      qd[i] = u[i];
      std::uint64_t bits;
      std::memcpy(&bits, &probe, sizeof bits);
      carry |= (bits & exponent) + lowestExponentBit;
    }
    return (carry >> 63) == 0;
  }

  int qFirst{0}, qOffset{0}, uFirst{0}, n{0};
  const double *damping{nullptr};
  std::vector<Run> runs;
  std::vector<double> parameters;
  std::vector<int> coordinate, target;
  bool diagonal{true}, direct{false};

 private:
  std::vector<double> qe, ue, he, Me, Md;
};

} // namespace

bool FlexibleBody::addToFlatForm(Jorvak::FlatForm &form) {
  const int n = uSize[0], ne = getNumberOfElements();
  if (!assemblesElementsOnly() || ne == 0 || halfBandwidth >= 0 || qSize != n || hSize[0] != n ||
      gethInd(0) != getuInd(0) || getLLM().size() != n || static_cast<int>(qElement.size()) != ne ||
      static_cast<int>(uElement.size()) != ne)
    return false;
  // A refusal here refuses the whole form, so the part is filled as the probes go.
  FlatElements &probe = form.part<FlatElements>(this);
  probe.qFirst = getqInd();
  probe.qOffset = form.getSystem().getqSize();
  probe.uFirst = getuInd(0);
  probe.n = n;
  probe.damping = &massProportionalDamping;
  for (int e = 0; e < ne; ++e) {
    const DiscretizationInterface *el = discretization[e];
    const ElementKernel *k = el->flatKernel();
    const int nu = el->getuSize();
    if (!k || el->getqSize() != nu || qElement[e].size() != nu || uElement[e].size() != nu) return false;
    // Elements of one coordinate (a diagonal M) only, for now.
    if (nu != 1) return false;
    if (probe.runs.empty() || probe.runs.back().kernel != k || probe.runs.back().nu != nu)
      probe.runs.push_back({k, 0, nu, static_cast<int>(probe.parameters.size()), static_cast<int>(probe.coordinate.size()),
                            static_cast<int>(probe.target.size())});
    ++probe.runs.back().count;
    probe.parameters.resize(probe.parameters.size() + k->parameters);
    el->flatParameters(probe.parameters.data() + probe.parameters.size() - k->parameters);
    probe.coordinate.resize(probe.coordinate.size() + nu);
    probe.target.resize(probe.target.size() + nu * (nu + 1) / 2);
  }
  // The gather: q(j) = j + 1 and u(j) = −(j + 1) must reach every element coordinate as one
  // value of both.
  const std::vector<double> q0(q.begin(), q.end()), u0(u.begin(), u.end());
  for (int j = 0; j < n; ++j) {
    q.e(j) = j + 1;
    u.e(j) = -(j + 1);
  }
  BuildElements();
  bool selection = true;
  for (int e = 0, s = 0; e < ne; ++e)
    for (int a = 0; a < qElement[e].size(); ++a, ++s) {
      const double v = qElement[e].e(a);
      const int j = static_cast<int>(v) - 1;
      selection = selection && j >= 0 && j < n && v == j + 1 && uElement[e].e(a) == -v;
      probe.coordinate[s] = selection ? j : 0;
    }
  for (int j = 0; j < n; ++j) {
    q.e(j) = q0[j];
    u.e(j) = u0[j];
  }
  updElements = true;
  if (!selection) return false;
  // The placement: an element's force entry a must land in its coordinate's row alone, its
  // matrix entries in the rows and columns of its coordinates.
  talvix::Vec g(n);
  for (int e = 0, s = 0; e < ne; ++e) {
    const int nu = qElement[e].size();
    talvix::Vec loc(nu);
    for (int a = 0; a < nu; ++a) loc.e(a) = a + 1;
    GlobalVectorContribution(e, loc, g);
    for (int a = 0; a < nu; ++a) {
      double &v = g.e(probe.coordinate[s + a]);
      if (v != a + 1) return false;
      v = 0;
    }
    for (int i = 0; i < n; ++i)
      if (g.e(i) != 0) return false;
    s += nu;
  }
  talvix::SymMat G(n), want(n);
  const int ld = G.ldim();
  for (int e = 0, s = 0, k = 0; e < ne; ++e) {
    const int nu = qElement[e].size();
    talvix::SymMat loc(nu);
    for (int b = 0; b < nu; ++b)
      for (int a = b; a < nu; ++a) {
        loc.ej(a, b) = 1;
        const int i = std::max(probe.coordinate[s + a], probe.coordinate[s + b]);
        const int j = std::min(probe.coordinate[s + a], probe.coordinate[s + b]);
        want.ej(i, j) += 1;
        probe.target[k++] = probe.diagonal ? i : i + j * ld;
      }
    GlobalMatrixContribution(e, loc, G);
    s += nu;
  }
  for (int j = 0; j < n; ++j)
    for (int i = j; i < n; ++i)
      if (G.ej(i, j) != want.ej(i, j)) return false;
  probe.allocate();
  return true;
}

} // namespace JorvakFlexibleBody
