#ifndef JORVAK_BODIES_FUNCTION_ADAPTORS_H
#define JORVAK_BODIES_FUNCTION_ADAPTORS_H

// Functions of the generalized positions alone, or of time alone, presented as functions of
// (q, t): the rigid body sees only the two-argument form. The adaptor owns the wrapped
// function, is its parent and hands it the system solver and every initialisation stage.
// Derivatives with respect to the argument the wrapped function does not take are zero.

#include "kernel/core/function.h"
#include "kernel/core/owned.h"
#include "kernel/export.h"
#include "matrix/matrices.h"

namespace Jorvak {

namespace AdaptorDetail {
// A zero derivative of `cols` columns: fixed-row results take the columns only.
template <class D>
D zeroDerivative(int rows, int cols) {
  (void)rows;
  return D(cols);
}
template <>
inline talvix::MatV zeroDerivative<talvix::MatV>(int rows, int cols) {
  return talvix::MatV(rows, cols);
}
}

template <class Ret>
class StateDependentFunction : public Function<Ret(talvix::VecV, double)> {
  using Base = talvix::Function<Ret(talvix::VecV, double)>;

 public:
  using DRetDArg1 = typename Base::DRetDArg1;
  using DRetDArg2 = typename Base::DRetDArg2;

  //! Takes f_ over (refused, as by install, when another element owns it).
  explicit StateDependentFunction(Function<Ret(talvix::VecV)> *f_ = nullptr) { install(f, f_, this, nullptr, "function"); }
  ~StateDependentFunction() override { delete f; }

  void setDynamicSystemSolver(DynamicSystemSolver *sys) override {
    Element::setDynamicSystemSolver(sys);
    f->setDynamicSystemSolver(sys);
  }
  void init(Element::InitStage stage, const InitConfigSet &config) override {
    Element::init(stage, config);
    f->init(stage, config);
    if (stage == Element::preInit) retSize = f->getRetSize().first;
  }

  int getArg1Size() const override { return f->getArgSize(); }
  int getArg2Size() const override { return 0; }
  std::pair<int, int> getRetSize() const override { return f->getRetSize(); }
  Ret operator()(const talvix::VecV &q, const double &) override { return (*f)(q); }
  DRetDArg1 parDer1(const talvix::VecV &q, const double &) override { return f->parDer(q); }
  DRetDArg2 parDer2(const talvix::VecV &, const double &) override { return DRetDArg2(); }
  DRetDArg2 parDer2DirDer1(const talvix::VecV &, const talvix::VecV &, const double &) override {
    return DRetDArg2();
  }
  DRetDArg2 parDer2DirDer2(const double &, const talvix::VecV &, const double &) override { return DRetDArg2(); }
  DRetDArg1 parDer1DirDer1(const talvix::VecV &qDir, const talvix::VecV &q, const double &) override {
    return f->parDerDirDer(qDir, q);
  }
  DRetDArg1 parDer1DirDer2(const double &, const talvix::VecV &, const double &) override {
    return AdaptorDetail::zeroDerivative<DRetDArg1>(f->getRetSize().first, getArg1Size());
  }
  bool constParDer1() const override { return f->constParDer(); }
  bool constParDer2() const override { return true; }

  Function<Ret(talvix::VecV)> *getFunction() const { return f; }

 protected:
  Function<Ret(talvix::VecV)> *f{nullptr};
  int retSize{0};
};

template <class Ret>
class TimeDependentFunction : public Function<Ret(talvix::VecV, double)> {
  using Base = talvix::Function<Ret(talvix::VecV, double)>;

 public:
  using DRetDArg1 = typename Base::DRetDArg1;
  using DRetDArg2 = typename Base::DRetDArg2;

  //! Takes f_ over (refused, as by install, when another element owns it).
  explicit TimeDependentFunction(Function<Ret(double)> *f_ = nullptr) { install(f, f_, this, nullptr, "function"); }
  ~TimeDependentFunction() override { delete f; }

  void setDynamicSystemSolver(DynamicSystemSolver *sys) override {
    Element::setDynamicSystemSolver(sys);
    f->setDynamicSystemSolver(sys);
  }
  void init(Element::InitStage stage, const InitConfigSet &config) override {
    Element::init(stage, config);
    f->init(stage, config);
    if (stage == Element::preInit) retSize = f->getRetSize().first;
  }

  int getArg1Size() const override { return 0; }
  int getArg2Size() const override { return 1; }
  std::pair<int, int> getRetSize() const override { return f->getRetSize(); }
  Ret operator()(const talvix::VecV &, const double &t) override { return (*f)(t); }
  DRetDArg1 parDer1(const talvix::VecV &, const double &) override { return AdaptorDetail::zeroDerivative<DRetDArg1>(f->getRetSize().first, getArg1Size()); }
  DRetDArg2 parDer2(const talvix::VecV &, const double &t) override { return f->parDer(t); }
  DRetDArg2 parDer2DirDer1(const talvix::VecV &, const talvix::VecV &, const double &) override {
    return DRetDArg2();
  }
  DRetDArg2 parDer2DirDer2(const double &tDir, const talvix::VecV &, const double &t) override {
    return f->parDerDirDer(tDir, t);
  }
  DRetDArg1 parDer1DirDer1(const talvix::VecV &, const talvix::VecV &, const double &) override {
    return AdaptorDetail::zeroDerivative<DRetDArg1>(f->getRetSize().first, getArg1Size());
  }
  DRetDArg1 parDer1DirDer2(const double &, const talvix::VecV &, const double &) override {
    return AdaptorDetail::zeroDerivative<DRetDArg1>(f->getRetSize().first, getArg1Size());
  }
  bool constParDer1() const override { return true; }
  bool constParDer2() const override { return f->constParDer(); }

  Function<Ret(double)> *getFunction() const { return f; }

 protected:
  Function<Ret(double)> *f{nullptr};
  int retSize{0};
};

//! Whether held is an adaptor of type A around f: a setter that wraps its function, given the
//! function its adaptor wraps already, changes nothing.
template <class A, class H, class F>
bool wrapsAlready(H *held, F *f) {
  auto *adaptor = dynamic_cast<A *>(held);
  return f && adaptor && adaptor->getFunction() == f;
}

//! Whether a setter of owner that wraps f into an adaptor of type A, for a slot that holds
//! held, is to go on: false where held wraps f already (nothing changes). f is refused while
//! owner's system runs before an adaptor takes it over: the refused adaptor would take f with it.
template <class A, class H, class F>
bool shouldWrap(const Element &owner, H *held, F *f) {
  if (wrapsAlready<A>(held, f)) return false;
  if (f) refuseWhileRunning(owner, [&] { return "The function " + named(*f); }, "put into");
  return true;
}

} // namespace Jorvak

#endif
