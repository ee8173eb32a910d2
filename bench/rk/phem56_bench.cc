// PHEM56 on a planar chain of N rods (m 1, L 1, inertia 1/12 about the centre) hanging from
// the origin, released straight at 30 degrees from the vertical, over 10 s at 1e-6: every
// rod in x, y and phi, held by 2N joint constraints that the method keeps on velocity level,
// with the dense LU routines (dec_/sol_, mode 0) and with MA28 (mode 4). Simbody's pin
// chain under Runge-Kutta-Merson at the same accuracy is the joint_chain benchmark
// (bench/links).
//
// Counters: "steps" (accepted steps), "decompositions", and "drift" (largest |g| of the
// position constraints at the end).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/integrators/published/rk/phem56.h"

namespace {

constexpr double endTime = 10, tol = 1e-6, gravity = 9.81;
int sparseMode = 0;  // the problem routine's storage: dense (0) or triplets (4)

// Joint j (0 .. N-1) holds the top of rod j at the bottom of rod j-1 (at the origin for j = 0):
// rows 2j (x) and 2j+1 (y). Rod i: positions x_i, y_i, phi_i at 3i, 3i+1, 3i+2.
void chain(int* ifcn, int* nq, int* nv, int*, int* nl, int*, int*, int* lda, int*, int*, int*, int*, int* indgr,
           int* indgc, int*, int*, double*, double* p, double* v, double*, double*, double* g, double* gp,
           double* f, double* gpp, double* gt, double*, double* qdot, double*, double* am) {
  const int n = *nq / 3, NL = *nl;
  auto setF = [&] {
    for (int i = 0; i < n; ++i) {
      f[3 * i] = 0;
      f[3 * i + 1] = -gravity;
      f[3 * i + 2] = 0;
    }
  };
  auto setAm = [&] {
    if (sparseMode) {  // n blocks of 3 x 3 stacked, LDA = 3n rows, 3 columns
      for (int i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c)
          for (int r = 0; r < 3; ++r) am[3 * i + r + c * *lda] = r == c ? (r == 2 ? 1.0 / 12 : 1.0) : 0.0;
      return;
    }
    for (int j = 0; j < *nv; ++j)
      for (int i = 0; i < *nv; ++i) am[i + j * *lda] = i == j ? (i % 3 == 2 ? 1.0 / 12 : 1.0) : 0.0;
  };
  auto setGp = [&] {
    int k = 0;
    auto put = [&](int row, int col, double val) {
      if (sparseMode) {
        gp[k] = val;
        indgr[k] = row + 1;
        indgc[k++] = col + 1;
      } else {
        gp[row + col * NL] = val;
      }
    };
    if (!sparseMode) std::fill(gp, gp + NL * *nv, 0.0);
    for (int j = 0; j < n; ++j) {
      const double s = 0.5 * std::sin(p[3 * j + 2]), c = 0.5 * std::cos(p[3 * j + 2]);
      put(2 * j, 3 * j, 1.0);
      put(2 * j, 3 * j + 2, s);
      put(2 * j + 1, 3 * j + 1, 1.0);
      put(2 * j + 1, 3 * j + 2, -c);
      if (j > 0) {
        const double sp = 0.5 * std::sin(p[3 * j - 1]), cp = 0.5 * std::cos(p[3 * j - 1]);
        put(2 * j, 3 * j - 3, -1.0);
        put(2 * j, 3 * j - 1, sp);
        put(2 * j + 1, 3 * j - 2, -1.0);
        put(2 * j + 1, 3 * j - 1, -cp);
      }
    }
  };
  auto setGpp = [&] {
    for (int j = 0; j < n; ++j) {
      const double w = v[3 * j + 2];
      double ax = 0.5 * std::cos(p[3 * j + 2]) * w * w, ay = 0.5 * std::sin(p[3 * j + 2]) * w * w;
      if (j > 0) {
        const double wp = v[3 * j - 1];
        ax += 0.5 * std::cos(p[3 * j - 1]) * wp * wp;
        ay += 0.5 * std::sin(p[3 * j - 1]) * wp * wp;
      }
      gpp[2 * j] = -ax;
      gpp[2 * j + 1] = -ay;
    }
  };
  auto setG = [&] {
    for (int j = 0; j < n; ++j) {
      double bx = 0, by = 0;
      if (j > 0) {
        bx = p[3 * j - 3] + 0.5 * std::cos(p[3 * j - 1]);
        by = p[3 * j - 2] + 0.5 * std::sin(p[3 * j - 1]);
      }
      g[2 * j] = p[3 * j] - 0.5 * std::cos(p[3 * j + 2]) - bx;
      g[2 * j + 1] = p[3 * j + 1] - 0.5 * std::sin(p[3 * j + 2]) - by;
    }
  };
  auto setQdot = [&] { std::copy(v, v + *nv, qdot); };
  auto setGt = [&] { std::fill(gt, gt + NL, 0.0); };
  switch (*ifcn) {
    case 1: setF(); setAm(); setQdot(); setGp(); break;
    case 2: setQdot(); break;
    case 3: setGt(); break;
    case 4: setG(); break;
    case 5: setF(); setGpp(); break;
    case 6: setGp(); setGt(); break;
    case 7: setF(); setAm(); setGpp(); break;
    case 9: setAm(); break;
    case 10: setGt(); setGp(); setAm(); setQdot(); break;
    case 11: setGt(); setAm(); setGp(); break;
    default: break;
  }
}

void noOutput(int*, int*, int*, int*, int*, int*, double*, double*, double*, double*, double*, double*, int*) {}

void run(benchmark::State& state, int mode) {
  const int n = static_cast<int>(state.range(0));
  int nq = 3 * n, nv = 3 * n, nu = 0, nl = 2 * n;
  const int nvl = nv + nl;
  const int ldg = 8 * n - 4, nza = 2 * ldg + 9 * n;
  const int lwk = 16 * nq + 17 * nv + 6 * nl + 13 + 5 * nl * nv + 2 * nvl * nvl + 6 * ldg + 18 * n + 2 * nza + nvl;
  const int liwk = 16 * nv + 22 * nl + 41 + 14 * nvl + 10 * ldg + 6 * nza;
  std::vector<double> wk(lwk), p(nq), v(nv), a(nv), lam(nl);
  std::vector<int> iwk(liwk);
  sparseMode = mode >= 4 ? mode : 0;
  int steps = 0, decompositions = 0;
  double drift = 0;
  for (auto _ : state) {
    std::fill(wk.begin(), wk.end(), 0.0);
    std::fill(iwk.begin(), iwk.end(), 0);
    iwk[13] = mode;
    if (mode >= 4) {
      iwk[0] = ldg;
      iwk[1] = ldg;
      iwk[20] = 3;
      iwk[21] = n;
    }
    const double phi = -M_PI / 2 + M_PI / 6;
    for (int i = 0; i < n; ++i) {
      p[3 * i] = (i + 0.5) * std::cos(phi);
      p[3 * i + 1] = (i + 0.5) * std::sin(phi);
      p[3 * i + 2] = phi;
    }
    std::fill(v.begin(), v.end(), 0.0);
    double t = 0, h = 1e-3, u = 0, rtol = tol, atol = tol;
    int itol = 0, iout = 0, idid = 0;
    std::FILE* saved = stdout;  // the code's header line and MA28's analysis line
    stdout = std::fopen("/dev/null", "w");
    phem56_(&nq, &nv, &nu, &nl, chain, &t, p.data(), v.data(), &u, a.data(), lam.data(), &endTime, &h, &rtol,
            &atol, &itol, noOutput, &iout, wk.data(), &lwk, iwk.data(), &liwk, &idid);
    std::fclose(stdout);
    stdout = saved;
    if (idid != 1) state.SkipWithError("PHEM56 failed");
    steps = iwk[31];
    decompositions = iwk[36];
    std::vector<double> g(nl);
    int ifcn = 4;
    chain(&ifcn, &nq, &nv, &nu, &nl, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
          nullptr, nullptr, nullptr, &t, p.data(), v.data(), nullptr, nullptr, g.data(), nullptr, nullptr, nullptr,
          nullptr, nullptr, nullptr, nullptr, nullptr);
    drift = 0;
    for (double e : g) drift = std::max(drift, std::fabs(e));
  }
  state.counters["steps"] = steps;
  state.counters["decompositions"] = decompositions;
  state.counters["drift"] = drift;
}

void phem56DecChain(benchmark::State& state) { run(state, 0); }
void phem56Ma28Chain(benchmark::State& state) { run(state, 4); }

}  // namespace

BENCHMARK(phem56DecChain)->Arg(5)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(phem56Ma28Chain)->Arg(5)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
