// What DOPRI5 and DOP853 share: option slots, checks and work-array bounds, the exit checks
// of the step loop, the stiffness test's counting and the step after an accepted one.
// Private to libjorvak.
#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_DORMAND_PRINCE_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_DORMAND_PRINCE_H

#include "kernel/integrators/published/rk/dopri5.h"

namespace Jorvak {
namespace rk {

/// What differs between the codes: defaults, the coefficient choices that exist and the
/// work-array partition (vectors of n, then dense coefficients per dense component).
struct DormandPrinceDefaults {
  double facMin;           ///< WORK(3) default
  double facMax;           ///< WORK(4) default
  double beta;             ///< WORK(5) default
  int coefficientChoices;  ///< IWORK(2) accepted in 1..coefficientChoices
  int workVectors;         ///< vectors of n in WORK from WORK(21)
  int denseCoefficients;   ///< dense-output reals per dense component
};

/// The resolved options of one call.
struct DormandPrinceOptions {
  int unit, nmax, method, nstiff, ndc;
  double uround, safe, facMin, facMax, beta, hmax, h;
};

/// Reads and checks WORK(1..7), IWORK(1..5) and the lengths of both arrays, writing each
/// failing check's message on the message unit; fills the component list when ndc = n.
/// Never reads or writes past LWORK or LIWORK. Returns false when a check failed.
bool readDormandPrinceOptions(const DormandPrinceDefaults& defaults, int n, int iout, double x,
                              double xend, const double* work, int lwork, int* iwork,
                              int liwork, DormandPrinceOptions& options);

/// The checks at the top of the step loop: more than NMAX steps (IDID = -2) and a step too
/// small for x (IDID = -3), each with its two message lines ("exitText" then x, then the
/// reason). Returns false, with IDID set, when the loop must end.
bool stepMayBeTaken(const char* exitText, const char* tooSmallText, int unit, int nstep,
                    int nmax, double x, double h, double uround, int* idid);

/// The caller's solution-output routine with the arguments that stay the same in a call,
/// and the flag it may set (a negative flag stops the integration; 2 or more says that y
/// was changed).
struct SolutionOutput {
  JorvakDopri5Output routine;
  int n;
  double* coef;
  int* clist;
  int ndc;
  double* rdata;
  int* idata;
  int oflag = 0;

  /// Calls the routine; false when it asks to stop.
  bool call(int ncall, double xPrev, double* x, double* y) {
    int nArg = n;
    int ndcArg = ndc;
    routine(&ncall, &xPrev, x, y, &nArg, coef, clist, &ndcArg, rdata, idata, &oflag);
    return oflag >= 0;
  }
};

/// The stiffness test over the accepted steps: fifteen stiff estimates in a row (with at
/// most five non-stiff ones between) make the problem stiff.
class StiffnessMonitor {
 public:
  /// Whether the test is due after the accepted-th accepted step.
  bool due(int accepted, int interval) const { return accepted % interval == 0 || stiff_ > 0; }
  /// Takes the estimate hScale*sqrt(num/den) (kept from before when den is 0) against the
  /// threshold. At the fifteenth stiff estimate a positive unit gets the message and the
  /// integration goes on; otherwise returns false: the call ends with IDID = -4.
  bool record(double num, double den, double hScale, double threshold, int unit, double x);

 private:
  int stiff_ = 0;
  int nonStiff_ = 0;
  double hlamb_ = 0.0;
};

/// Where the last StiffnessMonitor of this thread found the problem stiff (its fifteenth stiff
/// estimate, whatever its unit), taken once: NaN if none since the last call.
double takeStiffnessNotice();

/// The step proposed after an accepted step: at most HMAX, and after a rejection no longer
/// than the step just taken (which clears reject).
double stepAfterAcceptance(double hnew, double h, double hmax, double direction, bool& reject);

}  // namespace rk
}  // namespace Jorvak

#endif
