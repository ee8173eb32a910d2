// Octave's mathematical functions over symbolic and numeric arguments. The module's functions
// take the names of Octave's built-ins: a symbolic argument gives the library's expression, a
// numeric one goes to the built-in the module's function hides, so numeric code keeps Octave's
// own results. The forms of a function are tried in order; the first whose arguments all fit
// is called.

#include "bindings/octave/module.h"

#include <octave/interpreter.h>
#include <octave/parse.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>

namespace talvix_octave {

namespace {

// The built-ins that the module's functions replace, taken before they are replaced.
std::map<std::string, octave_value> &builtins() {
  static std::map<std::string, octave_value> functions;
  return functions;
}

octave_value_list callBuiltin(const char *name, const octave_value_list &args, int nargout) {
  auto it = builtins().find(name);
  if (it == builtins().end())
    error("%s: Octave has no built-in function of this name", name);
  return octave::feval(it->second, args, nargout);
}

[[noreturn]] void noMatch() { error("No matching function for overload"); }

// Argument kinds.
std::optional<SE> symbolicScalar(const octave_value &v) {
  if (auto r = symRef(v); r && r->cls() <= Class::SymbolicExpression)
    return *static_cast<const SE *>(r->address());
  return std::nullopt;
}
template<class V> const V *vectorOf(const octave_value &v) {
  auto r = symRef(v);
  return r ? r->get<V>() : nullptr;
}
std::optional<double> realScalar(const octave_value &v) {
  if (v.isnumeric() && v.isreal() && v.is_scalar_type())
    return v.double_value();
  return std::nullopt;
}
std::optional<int> integralScalar(const octave_value &v) {
  auto d = realScalar(v);
  if (d && *d == std::floor(*d) && *d >= std::numeric_limits<int>::min() && *d <= std::numeric_limits<int>::max())
    return static_cast<int>(*d);
  return std::nullopt;
}

octave_value_list result(const SE &e) { return ovl(wrap(e)); }

// ---------------------------------------------------------------------------------
// Functions of one argument: the library's function of a symbolic scalar, else the built-in.

using ScalarFunction = SE (*)(const SE &);

template<const char *name, ScalarFunction f> octave_value_list oneArgument(const octave_value_list &args, int) {
  if (args.length() != 1)
    noMatch();
  if (auto x = symbolicScalar(args(0)))
    return result(f(*x));
  return ovl(callBuiltin(name, args, 1)(0));
}

// 0 below zero, 0.5 at zero (either sign), 1 above; a NaN by its sign bit.
double heavisideStep(double x) {
  if (x == 0)
    return 0.5;
  return std::signbit(x) ? 0 : 1;
}

octave_value_list heaviside(const octave_value_list &args, int) {
  if (args.length() != 1)
    noMatch();
  if (auto x = symbolicScalar(args(0)))
    return result(talvix::heaviside(*x));
  return ovl(heavisideStep(args(0).double_value()));
}

// ---------------------------------------------------------------------------------
// power and atan2: symbolic and mixed forms, else the built-in.

octave_value_list power(const octave_value_list &args, int) {
  if (args.length() != 2)
    noMatch();
  const auto a = symbolicScalar(args(0)), b = symbolicScalar(args(1));
  const auto ra = realScalar(args(0)), rb = realScalar(args(1));
  const auto nb = integralScalar(args(1));
  if (a && b)
    return result(talvix::pow(*a, *b));
  if (a && nb)
    return result(talvix::pow(*a, SE(*nb)));
  if (a && rb)
    return result(talvix::pow(*a, SE(*rb)));
  if (ra && b)
    return result(talvix::pow(SE(*ra), *b));
  if (ra && nb)
    return result(talvix::pow(SE(*ra), SE(*nb)));
  return ovl(callBuiltin("power", args, 1)(0));
}

octave_value_list atan2(const octave_value_list &args, int) {
  if (args.length() != 2)
    noMatch();
  const auto y = symbolicScalar(args(0)), x = symbolicScalar(args(1));
  const auto ry = realScalar(args(0)), rx = realScalar(args(1));
  if (y && x)
    return result(talvix::atan2(*y, *x));
  if (y && rx)
    return result(talvix::atan2(*y, SE(*rx)));
  if (ry && x)
    return result(talvix::atan2(SE(*ry), *x));
  return ovl(callBuiltin("atan2", args, 1)(0));
}

// ---------------------------------------------------------------------------------
// min, max and norm.

// min(min(v(0), v(1)), v(2)) ...; an empty vector fails at the element assertion.
SE minMaxFold(char selector, const VectorSym &v) {
  SE r = v(0);
  for (int i = 1; i < v.size(); ++i)
    r = selector == 'm' ? talvix::min(r, v(i)) : talvix::max(r, v(i));
  return r;
}

template<const char *name, char selector> octave_value_list minMax(const octave_value_list &args, int) {
  switch (args.length()) {
    case 1:
      if (auto x = symbolicScalar(args(0)))
        return result(*x);
      if (auto v = vectorOf<VectorSym>(args(0)))
        return result(minMaxFold(selector, *v));
      return callBuiltin(name, args, 2);
    case 2:
      return ovl(callBuiltin(name, args, 1)(0));
    case 3:
      return callBuiltin(name, args, 2);
    default:
      noMatch();
  }
}

// sqrt((0 + v(0)^2) + v(1)^2 ...) with integer exponents.
template<class V> SE symbolicNorm(const V &v) {
  SE sum;
  for (int i = 0; i < v.size(); ++i)
    sum += talvix::pow(v(i), SE(2));
  return talvix::sqrt(sum);
}

octave_value_list norm(const octave_value_list &args, int) {
  const int n = args.length();
  if (n < 1 || n > 3)
    noMatch();
  if (n == 1) {
    if (auto v = vectorOf<VectorIndep>(args(0)))
      return result(symbolicNorm(*v));
    if (auto v = vectorOf<VectorSym>(args(0)))
      return result(symbolicNorm(*v));
  }
  return ovl(callBuiltin("norm", args, 1)(0));
}

// ---------------------------------------------------------------------------------
// condition(c, a, b): a where c > 0, else b. With three doubles no node is built.

octave_value_list condition(const octave_value_list &args, int) {
  if (args.length() != 3)
    noMatch();
  std::optional<SE> symbolic[3];
  std::optional<double> real[3];
  bool anySymbolic = false;
  for (int i = 0; i < 3; ++i) {
    symbolic[i] = symbolicScalar(args(i));
    if (!symbolic[i] && !(real[i] = realScalar(args(i))))
      noMatch();
    anySymbolic = anySymbolic || symbolic[i];
  }
  if (!anySymbolic)
    return result(SE(*real[0] > 0 ? *real[1] : *real[2]));
  auto arg = [&](int i) { return symbolic[i] ? *symbolic[i] : SE(*real[i]); };
  return result(talvix::condition(arg(0), arg(1), arg(2)));
}

// The names, as objects with linkage for the templates above.
constexpr char logName[] = "log", sqrtName[] = "sqrt", sinName[] = "sin", cosName[] = "cos", tanName[] = "tan",
               sinhName[] = "sinh", coshName[] = "cosh", tanhName[] = "tanh", asinName[] = "asin", acosName[] = "acos",
               atanName[] = "atan", asinhName[] = "asinh", acoshName[] = "acosh", atanhName[] = "atanh",
               expName[] = "exp", signName[] = "sign", absName[] = "abs", minName[] = "min", maxName[] = "max";

struct Installed {
    const char *name;
    octave_builtin::fcn function;
};

const Installed functions[] = {
  {logName, &oneArgument<logName, talvix::log>},
  {sqrtName, &oneArgument<sqrtName, talvix::sqrt>},
  {sinName, &oneArgument<sinName, talvix::sin>},
  {cosName, &oneArgument<cosName, talvix::cos>},
  {tanName, &oneArgument<tanName, talvix::tan>},
  {sinhName, &oneArgument<sinhName, talvix::sinh>},
  {coshName, &oneArgument<coshName, talvix::cosh>},
  {tanhName, &oneArgument<tanhName, talvix::tanh>},
  {asinName, &oneArgument<asinName, talvix::asin>},
  {acosName, &oneArgument<acosName, talvix::acos>},
  {atanName, &oneArgument<atanName, talvix::atan>},
  {asinhName, &oneArgument<asinhName, talvix::asinh>},
  {acoshName, &oneArgument<acoshName, talvix::acosh>},
  {atanhName, &oneArgument<atanhName, talvix::atanh>},
  {expName, &oneArgument<expName, talvix::exp>},
  {signName, &oneArgument<signName, talvix::sign>},
  {absName, &oneArgument<absName, talvix::abs>},
  {"power", &power},
  {"atan2", &atan2},
  {minName, &minMax<minName, 'm'>},
  {maxName, &minMax<maxName, 'M'>},
  {"norm", &norm},
  {"heaviside", &heaviside},
  {"condition", &condition},
};

} // namespace

void installMathFunctions(octave::interpreter &interp) {
  octave::symbol_table &symtab = interp.get_symbol_table();
  for (auto &f : functions) {
    // The built-in is kept once: a second load of the module finds its own function there.
    if (!builtins().count(f.name)) {
      octave_value builtin = symtab.find_built_in_function(f.name);
      if (builtin.is_defined())
        builtins().emplace(f.name, builtin);
    }
    installFunction(interp, f.name, f.function);
  }
}

}
