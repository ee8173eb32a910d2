/*
 * Models pressure waves in an elastic oil line by modal state equations with constant
 * coefficients. XML or the setters supply geometry, window and mode count; the preInit stage turns
 * them into coefficient vectors once, and updateT and updateh then only read these. updateQ sums
 * the modal velocities into the two end flows, and plot rebuilds the pressure along the line. A
 * parameter changed after preInit does not reach the coefficients, and a changed n would no longer
 * fit the vector sizes.
 */
#include "modules/hydraulics/elastic_line_variational.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "kernel/core/plot_feature.h"
#include "modules/hydraulics/hnode.h"
#include "modules/hydraulics/hydraulic_environment.h"
#include "modules/hydraulics/plot_labels.h"
#include "modules/hydraulics/xml_reading.h"

using namespace talvix;

namespace JorvakHydraulics {

JORVAK_OBJECTFACTORY_REGISTERCLASS(hydraulicsNamespace, ElasticLineVariational)

namespace {

constexpr double pi = 3.141592653589793;

} // namespace

ElasticLineVariational::ElasticLineVariational(const std::string &name) : HLine(name) {}
ElasticLineVariational::~ElasticLineVariational() = default;

double ElasticLineVariational::windowWeight(int code, int j, int n) {
  const double x = j * pi / n;
  switch (code) {
    case none: return 1;
    case Hann: return std::cos(x / 2) * std::cos(x / 2);
    case Hamming: return 0.54 + 0.46 * std::cos(x);
    // At j = 0 the quotient would be 0/0; 1 is its limit.
    case Riemann: return j == 0 ? 1 : std::sin(x) / x;
    case BlackmanHarris: return 0.42323 + 0.49755 * std::cos(x) + 0.07922 * std::cos(2 * x);
    default: return 1;
  }
}

void ElasticLineVariational::initializeUsingXML(xercesc::DOMElement *element) {
  Object::initializeUsingXML(element);
  // An absolute pressure; the volume fraction of undissolved air.
  p0 = Xml::requiredAtLeast(element, "initialPressure", 0);
  fracAir = Xml::requiredWithin(element, "fracAir", 0, 1);
  r = Xml::requiredAbove(element, "diameter", 0) / 2;
  l = Xml::requiredValue<double>(element, "length");
  if (auto *e = Xml::child(element, "relativePlotPoints")) relPlotPoints <<= relativePoints(e);
  const int d = Xml::requiredIntegerAtLeast(element, "numberOfAnsatzFunctions", 0);
  // The count is odd: d = 4 gives mode 0 and eight oscillators, d = 0 leaves the mean flow alone,
  // without any q.
  n = 2 * d + 1;
  const char *windows[] = {"windowNone", "windowHann", "windowHamming", "windowRiemann", "windowBlackmanHarris"};
  // The index is stored as the code, so the array order has to match the enum Window. If several
  // elements are present the last in this order wins; with none the window set before stays.
  for (int code = 0; code < 5; ++code)
    if (Xml::child(element, windows[code])) window = code;
  printStateSpace = Xml::child(element, "printStateSpace") != nullptr;
}

void ElasticLineVariational::calcSize() {
  // Mode 0 has a velocity but no position, hence one fewer.
  nq = n - 1;
  nu = n;
  updSize = false;
}

void ElasticLineVariational::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == preInit) {
    Jorvak::requireSettingAbove(*this, "length", l, 0);
    // The bulk modulus is evaluated once, at p0, so wave speed and travel time do not follow later
    // pressure changes.
    OilBulkModulus bulk(getPath(), environment->basicBulkModulusFor(*this), environment->getEnvironmentPressure(),
                        environment->getKappa(), fracAir, this);
    const double E = bulk(p0), rho = environment->getSpecificMass(), nu_ = environment->getKinematicViscosity();
    const double c = std::sqrt(E / rho), tau = l / c, delta = 8 * nu_ * tau / (r * r), Z = c * rho / (pi * r * r);
    wO <<= VecV(n, INIT, 0.);
    wI <<= VecV(n, INIT, 0.);
    hu <<= VecV(n, INIT, 0.);
    h_p0 <<= VecV(n, INIT, 0.);
    outputFactor <<= VecV(n, INIT, 0.);
    hq <<= VecV(n - 1, INIT, 0.);
    Tc <<= Mat(n - 1, n, INIT, 0.);
    // In steady flow mode 0 gives Q = wO²·τ/δ·Δp = Δp/(δ·Z) = π·r⁴·Δp/(8·ν·ρ·l), the
    // Hagen–Poiseuille law.
    hu(0) = -delta / tau;
    wO(0) = 1 / std::sqrt(tau * Z);
    wI(0) = -wO(0);
    outputFactor(0) = std::sqrt(Z / tau);
    for (int j = 1; j < n; ++j) {
      const double w = windowWeight(window, j, n);
      // Without friction b is j·π: with l = 12 m and c = 1200 m/s, τ is 0.01 s and mode 1 swings
      // at about 314 rad/s.
      const double s = std::sqrt(delta * j * pi), a = s / 2 + 7 * delta / 16, b = j * pi - s / 4 + delta / 16;
      const double sigma = std::sqrt(Z * tau / (8 * w));
      Tc(j - 1, j) = sigma;
      // sigma cancels in Tc·hq = −b²/τ², so it scales q but not the frequency; the two entries
      // must change together.
      hq(j - 1) = -b * b / (tau * tau * sigma);
      hu(j) = -a / tau;
      wO(j) = std::sqrt(2 * w / (tau * Z));
      wI(j) = j % 2 ? wO(j) : -wO(j);
      outputFactor(j) = std::sqrt(2 * w * Z / tau);
    }
    // Cancels the node pressures when both equal p0, so a line with q = 0 and u = 0 starts at
    // rest. Even modes get 0, since there wI = −wO.
    for (int j = 0; j < n; ++j) h_p0(j) = -(wO(j) + wI(j)) * p0;
    sineMatrix <<= Mat(n, relPlotPoints.size(), INIT, 0.);
    // Row 0 stays zero: mode 0 adds nothing to the plotted pressure.
    for (int k = 1; k < n; ++k)
      for (int j = 0; j < relPlotPoints.size(); ++j) sineMatrix(k, j) = std::sin(k * pi * relPlotPoints(j));
    Jacobian <<= MatV(n, n, INIT, 0.);
    for (int i = 0; i < n; ++i) Jacobian(i, i) = 1;
    HLine::init(stage, config);
  } else if (stage == plotting) {
    // Columns must be added in the order in which plot pushes its values.
    if (getPlotFeature(Jorvak::plotRecursive)) {
      plotColumns.emplace_back("QIn [l/min]");
      plotColumns.emplace_back("QOut [l/min]");
      for (int j = 0; j < relPlotPoints.size(); ++j)
        plotColumns.push_back("p(x=" + positionLabel(relPlotPoints(j) * l) + ") [bar]");
      if (getPlotFeature(Jorvak::generalizedPosition))
        for (int k = 0; k < n; ++k) plotColumns.push_back("y(" + std::to_string(k) + ")");
    }
    HLine::init(stage, config);
  } else if (stage == unknownStage) {
    if (printStateSpace) doPrintStateSpace();
    HLine::init(stage, config);
  } else
    HLine::init(stage, config);
}

void ElasticLineVariational::updateT() {
  for (int i = 0; i + 1 < n; ++i) T(i, i + 1) = Tc(i, i + 1);
}

void ElasticLineVariational::updateM() {
  // The modes are scaled to unit mass, so the identity replaces the base class's localMass.
  for (int i = 0; i < n; ++i) M(i, i) += 1;
}

void ElasticLineVariational::updateh(int j) {
  const Vec &qq = q;
  const Vec &uu = u;
  Vec &hj = h[j];
  for (int i = 0; i < n; ++i) hj(i) += h_p0(i) + hu(i) * uu(i);
  // q(i) belongs to mode i + 1, hence the shifted index.
  for (int i = 0; i + 1 < n; ++i) hj(i + 1) += hq(i) * qq(i);
}

void ElasticLineVariational::updateQ() {
  const Vec &uu = u;
  double in = 0, out = 0;
  for (int i = 0; i < n; ++i) {
    in += wO(i) * uu(i);
    // With mode 0 alone QOut = −QIn; odd modes add the same flow at both ends, which is the fluid
    // being compressed.
    out += wI(i) * uu(i);
  }
  QIn(0) = in;
  QOut(0) = out;
  updQ = false;
}

void ElasticLineVariational::plot() {
  if (getPlotFeature(Jorvak::plotRecursive)) {
    // From m³/s to l/min: 1000 · 60.
    plotVector.push_back(60000 * QIn(0));
    plotVector.push_back(60000 * QOut(0));
    const double pStart = fromNode->evalGeneralizedForce()(0), pEnd = toNode->evalGeneralizedForce()(0);
    const Vec &uu = u;
    for (int j = 0; j < relPlotPoints.size(); ++j) {
      const double xi = relPlotPoints(j);
      // The sines vanish at ξ = 0 and ξ = 1, so the curve meets the node pressures there up to
      // rounding.
      double p = (1 - xi) * pStart + xi * pEnd;
      for (int k = 0; k < n; ++k) p += outputFactor(k) * uu(k) * sineMatrix(k, j);
      plotVector.push_back(1e-5 * p);
    }
    if (getPlotFeature(Jorvak::generalizedPosition))
      for (int k = 0; k < n; ++k) plotVector.push_back(outputFactor(k) * uu(k));
  }
  HLine::plot();
}

void ElasticLineVariational::doPrintStateSpace() {
  std::string file = getName();
  for (auto &ch : file)
    if (ch == '/') ch = '_';
  file = "stateSpace_" + file + ".out";
  // Direct write: the state space the line prints when asked, a diagnostic.
  std::ofstream out(file, std::ios::trunc);
  if (!out) {
    msg(Warn) << "ElasticLineVariational \"" << getPath() << "\": cannot write its state-space file \"" << file
              << "\"." << std::endl;
    return;
  }
  out.setf(std::ios::scientific);
  // Sixteen decimals in scientific form are 17 significant digits, enough to read a double back
  // exactly.
  out.precision(16);
  out << "Window=" << window << std::endl << "qd=T*u" << std::endl
      << "ud=h_p0 + hq*q + hu*u + wO*p0 + wI*p1" << std::endl;
  out << "jorvak_T=[";
  for (int i = 0; i + 1 < n; ++i) out << Tc(i, i + 1) << ", ";
  out << "]; " << std::endl;
  const std::pair<const char *, const VecV *> rows[] = {
      {"jorvak_p0=[", &h_p0}, {"jorvak_hq=[", &hq}, {"jorvak_hu=[", &hu}, {"jorvak_wO=[", &wO}, {"jorvak_wI=[", &wI}};
  for (const auto &[label, v] : rows) {
    out << label;
    for (int i = 0; i < v->size(); ++i) out << (*v)(i) << ", ";
    out << "]; " << std::endl;
  }
}

} // namespace JorvakHydraulics
