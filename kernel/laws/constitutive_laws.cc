/*
 * Supplies the construction the law interfaces share and the bodies that run when a concrete law
 * does not implement an operation. A call that reaches one of these defaults ends in
 * Law::notImplemented, which raises an error naming the interface and the operation. The two
 * impact interfaces have only destructors here, because their solver operations are pure virtual
 * and a concrete law cannot leave them out.
 */
#include "kernel/laws/constitutive_laws.h"

#include "kernel/core/default_name.h"
#include "kernel/core/plot_feature.h"

using namespace talvix;

namespace Jorvak {

Law::Law() : Element(defaultFunctionName()) {
  plotFeature[plotRecursive] = false;
}

Law::~Law() = default;

// Being [[noreturn]], it lets the defaults below declare a result type without a return statement,
// so every path through it has to end in throwError.
void Law::notImplemented(const char *interface, const char *op) const {
  throwError(std::string("(") + interface + "::" + op + "): Not implemented.");
}

GeneralizedForceLaw::~GeneralizedForceLaw() = default;
double GeneralizedForceLaw::project(double, double, double, double) {
  notImplemented("GeneralizedForceLaw", "project");
}
Vec GeneralizedForceLaw::diff(double, double, double, double) { notImplemented("GeneralizedForceLaw", "diff"); }
double GeneralizedForceLaw::solve(double, double) { notImplemented("GeneralizedForceLaw", "solve"); }
double GeneralizedForceLaw::operator()(double, double) { notImplemented("GeneralizedForceLaw", "operator()"); }

GeneralizedImpactLaw::~GeneralizedImpactLaw() = default;

FrictionForceLaw::~FrictionForceLaw() = default;
Vec FrictionForceLaw::project(const Vec &, const Vec &, double, double, double) {
  notImplemented("FrictionForceLaw", "project");
}
Mat FrictionForceLaw::diff(const Vec &, const Vec &, double, double, double) { notImplemented("FrictionForceLaw", "diff"); }
Vec FrictionForceLaw::solve(const SqrMat &, const Vec &, double, double) { notImplemented("FrictionForceLaw", "solve"); }
Vec FrictionForceLaw::operator()(const Vec &, double) { notImplemented("FrictionForceLaw", "operator()"); }
Vec FrictionForceLaw::dlaTdlaN(const Vec &) { notImplemented("FrictionForceLaw", "dlaTdlaN"); }

FrictionImpactLaw::~FrictionImpactLaw() = default;

} // namespace Jorvak
