#ifndef JORVAK_INTEGRATORS_BOOST_ODEINT_HELPER_H
#define JORVAK_INTEGRATORS_BOOST_ODEINT_HELPER_H

// What Boost odeint needs to step a talvix::Vec (element iterators for its range algebra,
// resizing to another state), the copies between talvix and uBLAS states, and the four
// stepper descriptors of the dense-output integrator (boost_odeint_dos.h).

#include <boost/numeric/odeint.hpp>
#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>
#include <boost/range/iterator.hpp>

#include "kernel/export.h"
#include "matrix/matrices.h"

// ---- talvix::Vec as an odeint state -------------------------------------------------------
namespace boost {
template <> struct range_mutable_iterator<talvix::Vec> { typedef double *type; };
template <> struct range_const_iterator<talvix::Vec> { typedef const double *type; };
} // namespace boost

namespace boost {
namespace numeric {
namespace odeint {
template <> struct is_resizeable<talvix::Vec> {
  typedef boost::true_type type;
  static const bool value = type::value;
};
template <> struct same_size_impl<talvix::Vec, talvix::Vec> {
  static bool same_size(const talvix::Vec &a, const talvix::Vec &b) { return a.size() == b.size(); }
};
template <> struct resize_impl<talvix::Vec, talvix::Vec> {
  static void resize(talvix::Vec &a, const talvix::Vec &b) { a.resize(b.size(), talvix::NONINIT); }
};
} // namespace odeint
} // namespace numeric
} // namespace boost

namespace Jorvak {
namespace BoostOdeintHelper {

using UBlasVec = boost::numeric::ublas::vector<double>;
using UBlasMat = boost::numeric::ublas::matrix<double, boost::numeric::ublas::row_major>;

// dst = src, element by element; a destination of another size first gets storage of the
// source's size (a talvix destination storage of its own). A destination of the same size
// keeps its storage: writing into the system's state keeps the system's views.
inline void assign(talvix::Vec &dst, const talvix::Vec &src) {
  if (dst.size() != src.size()) dst.resize(src.size(), talvix::NONINIT);
  for (int i = 0; i < src.size(); ++i) dst.e(i) = src.e(i);
}
inline void assign(talvix::Vec &dst, const UBlasVec &src) {
  const int n = static_cast<int>(src.size());
  if (dst.size() != n) dst.resize(n, talvix::NONINIT);
  for (int i = 0; i < n; ++i) dst.e(i) = src(i);
}
inline void assign(UBlasVec &dst, const talvix::Vec &src) {
  if (static_cast<int>(dst.size()) != src.size()) dst.resize(src.size(), false);
  for (int i = 0; i < src.size(); ++i) dst(i) = src.e(i);
}

namespace odeint = boost::numeric::odeint;

// Dormand–Prince 5(4) with step-size control and dense output.
struct JORVAK_EXPORT RKDOPRI5 {
  typedef talvix::Vec StateType;
  typedef odeint::dense_output_runge_kutta<odeint::controlled_runge_kutta<odeint::runge_kutta_dopri5<talvix::Vec>>>
      DOSType;
  static constexpr bool isControlled = true;
  static constexpr bool needsJacobian = false;
  static constexpr const char *name = "RKDOPRI5";
  static DOSType *create(double aTol, double rTol, double dtMax) {
    typedef odeint::controlled_runge_kutta<odeint::runge_kutta_dopri5<talvix::Vec>> Controlled;
    return new DOSType(Controlled(typename Controlled::error_checker_type(aTol, rTol, 1, 1),
                                  typename Controlled::step_adjuster_type(dtMax)));
  }
};

// Bulirsch–Stoer extrapolation with dense output (no interpolation error control).
struct JORVAK_EXPORT BulirschStoer {
  typedef talvix::Vec StateType;
  typedef odeint::bulirsch_stoer_dense_out<talvix::Vec> DOSType;
  static constexpr bool isControlled = true;
  static constexpr bool needsJacobian = false;
  static constexpr const char *name = "BulirschStoer";
  static DOSType *create(double aTol, double rTol, double dtMax) { return new DOSType(aTol, rTol, 1, 1, dtMax, false); }
};

// Explicit Euler with a fixed step; linear interpolation between the step ends.
struct JORVAK_EXPORT Euler {
  typedef talvix::Vec StateType;
  typedef odeint::dense_output_runge_kutta<odeint::euler<talvix::Vec>> DOSType;
  static constexpr bool isControlled = false;
  static constexpr bool needsJacobian = false;
  static constexpr const char *name = "Euler";
  static DOSType *create(double, double, double) { return new DOSType(); }
};

// The controlled Rosenbrock stepper of order 4 over uBLAS states.
typedef odeint::rosenbrock4_controller<odeint::rosenbrock4<double>> ControlledRB4;

// Linearly implicit Rosenbrock method of order 4 for stiff systems, with dense output; it
// calls the Jacobian.
struct JORVAK_EXPORT Rosenbrock4 : public odeint::rosenbrock4_dense_output<ControlledRB4> {
  typedef UBlasVec StateType;
  typedef Rosenbrock4 DOSType;
  static constexpr bool isControlled = true;
  static constexpr bool needsJacobian = true;
  static constexpr const char *name = "Rosenbrock4";
  Rosenbrock4(double aTol, double rTol, double dtMax)
      : odeint::rosenbrock4_dense_output<ControlledRB4>(ControlledRB4(aTol, rTol, dtMax)) {}
  static DOSType *create(double aTol, double rTol, double dtMax) { return new Rosenbrock4(aTol, rTol, dtMax); }
};

} // namespace BoostOdeintHelper
} // namespace Jorvak

#endif
