/*
 * Wraps one SUNDIALS IDA integrator behind plain arrays of doubles. The constructor allocates and
 * configures everything with placeholder initial values, and each solve then restarts the same
 * integrator at the real ones, so one object serves many runs. IDA calls the static functions of
 * Impl with the Impl itself as user data, and these forward to the caller's functions with the
 * caller's own data pointer.
 */
#include "testsupport/ida_reference.h"

#include <ida/ida.h>
#include <nvector/nvector_serial.h>
#include <sundials/sundials_context.h>
#include <sunlinsol/sunlinsol_dense.h>
#include <sunlinsol/sunlinsol_spgmr.h>
#include <sunmatrix/sunmatrix_dense.h>

#include <stdexcept>
#include <string>

namespace jorvak_test {

namespace {

// Only negative flags are errors in IDA; positive ones are warnings or notices and pass here, as 0
// does.
void check(int flag, const char *what) {
  if (flag < 0)
    throw std::runtime_error(std::string("IDA: ") + what + " failed with flag " + std::to_string(flag));
}

} // namespace

// Handles start as null, so the destructor releases just what was created. This matters when the
// constructor throws halfway: the unique_ptr member already exists then and still destroys the
// Impl.
struct IdaReference::Impl {
  int n = 0;
  PlainResidual g = nullptr;
  void *data = nullptr;
  IdaOptions options;
  SUNContext ctx = nullptr;
  void *mem = nullptr;
  N_Vector y = nullptr, yp = nullptr, atol = nullptr, id = nullptr;
  SUNMatrix a = nullptr;
  SUNLinearSolver ls = nullptr;

  // The caller's function works directly on the storage of the IDA vectors. The constant 0 reports
  // success, so a residual has no way to ask IDA for a smaller step.
  static int residual(realtype t, N_Vector y, N_Vector yp, N_Vector r, void *self) {
    auto *impl = static_cast<Impl *>(self);
    impl->g(t, N_VGetArrayPointer(y), N_VGetArrayPointer(yp), N_VGetArrayPointer(r), impl->data);
    return 0;
  }
  static int setup(realtype t, N_Vector y, N_Vector yp, N_Vector, realtype cj, void *self) {
    auto *impl = static_cast<Impl *>(self);
    // The set-up is optional even with a preconditioner, since this wrapper is registered whenever
    // precSolve is given.
    if (impl->options.precSetup)
      impl->options.precSetup(t, N_VGetArrayPointer(y), N_VGetArrayPointer(yp), cj, impl->data);
    return 0;
  }
  static int solve(realtype, N_Vector, N_Vector, N_Vector, N_Vector r, N_Vector z, realtype, realtype,
                   void *self) {
    auto *impl = static_cast<Impl *>(self);
    impl->options.precSolve(N_VGetArrayPointer(r), N_VGetArrayPointer(z), impl->data);
    return 0;
  }
  // The integrator goes first because it refers to the solver, matrix and vectors; the context
  // goes last because the others were created in it.
  ~Impl() {
    if (mem)
      IDAFree(&mem);
    if (ls)
      SUNLinSolFree(ls);
    if (a)
      SUNMatDestroy(a);
    for (N_Vector v : {y, yp, atol, id})
      if (v)
        N_VDestroy(v);
    if (ctx)
      SUNContext_Free(&ctx);
  }
};

IdaReference::IdaReference(int n, PlainResidual g, void *data, const IdaOptions &options) : impl(new Impl) {
  impl->n = n;
  impl->g = g;
  impl->data = data;
  impl->options = options;
  check(SUNContext_Create(nullptr, &impl->ctx), "SUNContext_Create");
  impl->y = N_VNew_Serial(n, impl->ctx);
  impl->yp = N_VNew_Serial(n, impl->ctx);
  N_VConst(0.0, impl->y);
  N_VConst(0.0, impl->yp);
  impl->mem = IDACreate(impl->ctx);
  if (!impl->mem)
    throw std::runtime_error("IDA: IDACreate failed");
  check(IDAInit(impl->mem, Impl::residual, 0.0, impl->y, impl->yp), "IDAInit");
  check(IDASetUserData(impl->mem, impl.get()), "IDASetUserData");
  // A single entry applies to all components. Any other length is read as one tolerance per
  // component, so the vector must then hold at least n entries.
  if (options.atol.size() == 1) {
    check(IDASStolerances(impl->mem, options.rtol, options.atol[0]), "IDASStolerances");
  } else {
    impl->atol = N_VNew_Serial(n, impl->ctx);
    for (int i = 0; i < n; ++i)
      NV_Ith_S(impl->atol, i) = options.atol[i];
    check(IDASVtolerances(impl->mem, options.rtol, impl->atol), "IDASVtolerances");
  }
  if (!options.differential.empty()) {
    impl->id = N_VNew_Serial(n, impl->ctx);
    for (int i = 0; i < n; ++i)
      NV_Ith_S(impl->id, i) = options.differential[i];
    check(IDASetId(impl->mem, impl->id), "IDASetId");
    // Algebraic components can only be left out of the error test once the id vector says which
    // they are, so the option has no effect with an empty differential list.
    if (options.excludeAlgebraic)
      check(IDASetSuppressAlg(impl->mem, SUNTRUE), "IDASetSuppressAlg");
  }
  if (options.krylov) {
    // SPGMR needs no stored matrix, hence the null matrix below. precSolve decides both the
    // preconditioning side and whether the callbacks are registered.
    impl->ls = SUNLinSol_SPGMR(impl->y, options.precSolve ? SUN_PREC_LEFT : SUN_PREC_NONE, options.maxl,
                               impl->ctx);
    check(IDASetLinearSolver(impl->mem, impl->ls, nullptr), "IDASetLinearSolver");
    if (options.precSolve)
      check(IDASetPreconditioner(impl->mem, Impl::setup, Impl::solve), "IDASetPreconditioner");
  } else {
    impl->a = SUNDenseMatrix(n, n, impl->ctx);
    impl->ls = SUNLinSol_Dense(impl->y, impl->a, impl->ctx);
    check(IDASetLinearSolver(impl->mem, impl->ls, impl->a), "IDASetLinearSolver");
  }
  // IDA applies this limit to each output time separately, not to the whole run.
  check(IDASetMaxNumSteps(impl->mem, options.maxSteps), "IDASetMaxNumSteps");
}

IdaReference::~IdaReference() = default;

int IdaReference::solve(double t0, const double *y0, const double *yp0, const double *touts, int ntout,
                        double *out) {
  const int n = impl->n;
  // The previous run left its final state in these vectors, so both are refilled before the
  // restart.
  for (int i = 0; i < n; ++i) {
    NV_Ith_S(impl->y, i) = y0[i];
    NV_Ith_S(impl->yp, i) = yp0[i];
  }
  int flag = IDAReInit(impl->mem, t0, impl->y, impl->yp);
  if (flag < 0)
    return flag;
  for (int k = 0; k < ntout; ++k) {
    realtype tret = t0;
    // IDA_NORMAL steps past the requested time and interpolates back to it, so output times need
    // not coincide with steps.
    flag = IDASolve(impl->mem, touts[k], &tret, impl->y, impl->yp, IDA_NORMAL);
    if (flag < 0)
      return flag;
    // Rows follow the output times: with n = 3, component 1 at the third time lands in out[2 * 3 +
    // 1] = out[7]. After a failure the rows already written remain.
    for (int i = 0; i < n; ++i)
      out[static_cast<long>(k) * n + i] = NV_Ith_S(impl->y, i);
  }
  return 0;
}

// IDAReInit resets the counters, so this and residuals() describe the latest solve only.
long IdaReference::steps() const {
  long v = 0;
  IDAGetNumSteps(impl->mem, &v);
  return v;
}

// Evaluations that IDA makes to approximate the Jacobian by differences are counted separately and
// are not included.
long IdaReference::residuals() const {
  long v = 0;
  IDAGetNumResEvals(impl->mem, &v);
  return v;
}

} // namespace jorvak_test
