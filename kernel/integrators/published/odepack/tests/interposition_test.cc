// The published codes share routine and record names with other builds of the same
// codes (LINPACK's dgefa_, ODEPACK's dls001_, the Hairer codes' decomr_ ...). libjorvak
// keeps its inner routines and records hidden, so that such a library in the process can
// neither take their place nor be served by them. This program plays that library: it is
// linked with exported dynamic symbols and defines every such name itself, as traps.

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/integrators/published/odepack/odepack.h"
#include "kernel/integrators/published/odepack/odepack_sparse.h"
#include "kernel/integrators/published/rk/dopri5.h"
#include "kernel/integrators/published/rk/radau5.h"

namespace {
int g_trapped = 0;
}

// Traps: a call from libjorvak lands here only if it took our definition for its own.
// (Called, they do nothing useful, so that a captured integration also goes wrong.)
#define JORVAK_TRAP(name) \
  extern "C" void name() { ++g_trapped; }
JORVAK_TRAP(dgefa_)
JORVAK_TRAP(dgesl_)
JORVAK_TRAP(dgbfa_)
JORVAK_TRAP(dgbsl_)
JORVAK_TRAP(dvnorm_)
JORVAK_TRAP(dewset_)
JORVAK_TRAP(dcfode_)
JORVAK_TRAP(dstode_)
JORVAK_TRAP(dprepj_)
JORVAK_TRAP(dsolsy_)
JORVAK_TRAP(odrv_)
JORVAK_TRAP(cdrv_)
JORVAK_TRAP(dprjs_)
JORVAK_TRAP(dsolss_)
JORVAK_TRAP(dumach_)
JORVAK_TRAP(iumach_)
JORVAK_TRAP(dopcor_)
JORVAK_TRAP(hinit_)
JORVAK_TRAP(cdopri_)
JORVAK_TRAP(radcor_)
JORVAK_TRAP(decomr_)
JORVAK_TRAP(decomc_)
JORVAK_TRAP(slvrad_)
JORVAK_TRAP(estrad_)
// RKSUITE's generic names, its entry points among them: libjorvak's own are found by dlsym.
JORVAK_TRAP(setup_)
JORVAK_TRAP(ct_)
JORVAK_TRAP(intrp_)
JORVAK_TRAP(reset_)
JORVAK_TRAP(step_)
JORVAK_TRAP(stiff_)
JORVAK_TRAP(truerr_)
JORVAK_TRAP(rksit_)
JORVAK_TRAP(rkmsg_)
JORVAK_TRAP(chkfl_)
JORVAK_TRAP(const_)
#undef JORVAK_TRAP

// Records of the same names: they stay zero unless libjorvak writes into ours.
extern "C" {
unsigned char dls001_[4096];
unsigned char dlss01_[256];
unsigned char condo5_[256];
unsigned char conra5_[256];
unsigned char linal_[256];
unsigned char rkcom1_[4096];
unsigned char rkcom2_[4096];
unsigned char rkcom4_[4096];
unsigned char rkcom9_[4096];
}

namespace {

bool all_zero(const unsigned char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] != 0) return false;
  return true;
}

void decay(int* neq, double*, double* y, double* ydot) {
  for (int i = 0; i < neq[0]; ++i) ydot[i] = -(i + 1.0) * y[i];
}

void decay_rk(const int* n, const double*, const double* y, double* f, double*, int*) {
  for (int i = 0; i < *n; ++i) f[i] = -(i + 1.0) * y[i];
}

TEST(Interposition, CodesUseTheirOwnRoutinesAndRecords) {
  {  // DLSODE, BDF with a difference-quotient full Jacobian: dgefa_/dgesl_, dvnorm_, dls001_.
    int neq = 2, itol = 1, itask = 1, istate = 1, iopt = 0, mf = 22;
    std::vector<double> y = {1.0, 1.0};
    double t = 0.0, tout = 1.0, rtol = 1e-8, atol = 1e-10;
    int lrw = 22 + 9 * neq + neq * neq, liw = 20 + neq;
    std::vector<double> rwork(lrw, 0.0);
    std::vector<int> iwork(liw, 0);
    jorvak_dlsode_(decay, &neq, y.data(), &t, &tout, &itol, &rtol, &atol, &itask, &istate, &iopt,
                   rwork.data(), &lrw, iwork.data(), &liw, nullptr, &mf);
    EXPECT_EQ(istate, 2);
    EXPECT_NEAR(y[0], std::exp(-1.0), 1e-6);
    EXPECT_NEAR(y[1], std::exp(-2.0), 1e-6);
  }
  {  // DLSODES, BDF with grouped difference quotients: odrv_, cdrv_, dprjs_, dsolss_, dlss01_.
    int neq = 2, itol = 1, itask = 1, istate = 1, iopt = 0, mf = 222;
    std::vector<double> y = {1.0, 1.0};
    double t = 0.0, tout = 1.0, rtol = 1e-8, atol = 1e-10;
    int lrw = 20 + 100 * neq, liw = 30;
    std::vector<double> rwork(lrw, 0.0);
    std::vector<int> iwork(liw, 0);
    dlsodes_(decay, &neq, y.data(), &t, &tout, &itol, &rtol, &atol, &itask, &istate, &iopt,
             rwork.data(), &lrw, iwork.data(), &liw, nullptr, &mf);
    EXPECT_EQ(istate, 2);
    EXPECT_NEAR(y[1], std::exp(-2.0), 1e-6);
  }
  {  // DOPRI5: dopcor_, hinit_, cdopri_, condo5_.
    int n = 2, itol = 0, iout = 0, idid = 0, idata = 0;
    std::vector<double> y = {1.0, 1.0};
    std::vector<double> work(8 * n + 5 * n + 21, 0.0);
    std::vector<int> iwork(n + 21, 0);
    int lwork = static_cast<int>(work.size()), liwork = static_cast<int>(iwork.size());
    double x = 0.0, xend = 1.0, rtol = 1e-9, atol = 1e-12, rdata = 0.0;
    dopri5_(&n, decay_rk, &x, y.data(), &xend, &rtol, &atol, &itol, nullptr, &iout, work.data(),
            &lwork, iwork.data(), &liwork, &rdata, &idata, &idid);
    EXPECT_EQ(idid, 1);
    EXPECT_NEAR(y[1], std::exp(-2.0), 1e-7);
  }
  {  // RADAU5 with its linear algebra: radcor_, decomr_, slvrad_, estrad_, conra5_, linal_.
    int n = 2, itol = 0, iout = 0, idid = 0, ijac = 0, mljac = 2, mujac = 0, imas = 0;
    int mlmas = 0, mumas = 0, idata = 0;
    std::vector<double> y = {1.0, 1.0};
    std::vector<double> work(n * (4 * n + 12) + 20, 0.0);
    std::vector<int> iwork(3 * n + 20, 0);
    int lwork = static_cast<int>(work.size()), liwork = static_cast<int>(iwork.size());
    double x = 0.0, xend = 1.0, h = 1e-3, rtol = 1e-9, atol = 1e-12, rdata = 0.0;
    radau5_(&n, decay_rk, &x, y.data(), &xend, &h, &rtol, &atol, &itol, nullptr, &ijac, &mljac,
            &mujac, nullptr, &imas, &mlmas, &mumas, nullptr, &iout, work.data(), &lwork,
            iwork.data(), &liwork, &rdata, &idata, &idid);
    EXPECT_EQ(idid, 1);
    EXPECT_NEAR(y[1], std::exp(-2.0), 1e-7);
  }
  {  // RKSUITE through libjorvak's own entry points: its suite calls none of the traps above.
    void* lib = dlopen(JORVAK_LIBRARY_SONAME, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(lib, nullptr) << dlerror();
    using Derivative = void (*)(const double*, const double*, double*);
    using Setup = void (*)(const int*, const double*, const double*, const double*, const double*,
                           const double*, const int*, const char*, const int*, const double*,
                           double*, const int*, const int*, int);
    using Ct = void (*)(Derivative, double*, double*, double*, double*, int*, double*);
    auto setup = reinterpret_cast<Setup>(dlsym(lib, "setup_"));
    auto ct = reinterpret_cast<Ct>(dlsym(lib, "ct_"));
    ASSERT_NE(setup, nullptr);
    ASSERT_NE(ct, nullptr);
    EXPECT_NE(reinterpret_cast<void*>(setup), reinterpret_cast<void*>(&setup_));
    int neq = 2, method = 2, errass = 0, mesage = 0, lenwrk = 14 * 2, flag = 0;
    std::vector<double> y = {1.0, 1.0}, yp(2), thres = {1e-10, 1e-10}, work(lenwrk);
    double t0 = 0.0, tend = 1.0, tol = 1e-8, h0 = 0.0, t = 0.0, taken = 0.0;
    setup(&neq, &t0, y.data(), &tend, &tol, thres.data(), &method, "C", &errass, &h0,
          work.data(), &lenwrk, &mesage, 1);
    auto f = [](const double*, const double* u, double* up) {
      up[0] = -u[0];
      up[1] = -2.0 * u[1];
    };
    while (t < tend) {
      ct(f, &t, y.data(), yp.data(), work.data(), &flag, &taken);
      ASSERT_EQ(flag, 1);
    }
    EXPECT_NEAR(y[1], std::exp(-2.0), 1e-7);
    dlclose(lib);
  }
  EXPECT_EQ(g_trapped, 0) << "libjorvak called routines of another library";
  EXPECT_TRUE(all_zero(rkcom1_, sizeof rkcom1_));
  EXPECT_TRUE(all_zero(rkcom2_, sizeof rkcom2_));
  EXPECT_TRUE(all_zero(rkcom4_, sizeof rkcom4_));
  EXPECT_TRUE(all_zero(rkcom9_, sizeof rkcom9_));
  EXPECT_TRUE(all_zero(dls001_, sizeof dls001_));
  EXPECT_TRUE(all_zero(dlss01_, sizeof dlss01_));
  EXPECT_TRUE(all_zero(condo5_, sizeof condo5_));
  EXPECT_TRUE(all_zero(conra5_, sizeof conra5_));
  EXPECT_TRUE(all_zero(linal_, sizeof linal_));
}

// Looked up in libjorvak itself, the entry points are there and the inner names are not.
TEST(Interposition, LibraryExportsEntryPointsOnly) {
  void* lib = dlopen(JORVAK_LIBRARY_SONAME, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(lib, nullptr) << dlerror();
  for (const char* name : {"jorvak_dlsode_", "jorvak_dintdy_", "dsrcom_", "jorvak_xerrwd_", "dlsodes_",
                           "dopri5_", "contd5_", "radau5_", "contr5_", "setup_", "ct_", "intrp_",
                           "reset_", "ut_", "stat_", "glberr_"})
    EXPECT_NE(dlsym(lib, name), nullptr) << name;
  // dlsym on a handle searches the library and its dependencies, never this program.
  for (const char* name : {"dgefa_", "dgesl_", "dgbfa_", "dgbsl_", "dvnorm_", "dstode_", "dls001_", "odrv_", "cdrv_", "dlss01_",
                           "decomr_", "slvrad_", "condo5_", "linal_", "dopcor_", "step_", "stiff_",
                           "rksit_", "rkmsg_", "rkcom1_", "rkcom9_"})
    EXPECT_EQ(dlsym(lib, name), nullptr) << name;
  dlclose(lib);
}

}  // namespace
