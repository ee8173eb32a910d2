/*
 * Reduces the line to a linear system in the weights of its ansatz functions and evaluates that
 * system at run time. Setting the ansatz stores its integrals and end values; preInit combines
 * them with the fluid data into constant mass, stiffness and damping matrices and a constant load.
 * The update methods then only combine these with the states q and u, and the flow factors and
 * updateQ use the same end values wA and wE. The plotting stage tabulates the functions at the
 * plot points and releases the set, so plot works from tables.
 */
#include "modules/hydraulics/elastic_line_galerkin.h"

#include <cblas.h>

#include <cmath>
#include <sstream>

#include "kernel/bodies/frame.h"
#include "kernel/core/dynamic_system.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/environment.h"
#include "kernel/core/plot_feature.h"
#include "kernel/utils/ansatz_functions.h"
#include "matrix/linear_algebra.h"
#include "matrix/matrix_writer.h"
#include "modules/hydraulics/hydraulic_environment.h"
#include "modules/hydraulics/prescribed_flow_lines.h"
#include "modules/hydraulics/plot_labels.h"
#include "modules/hydraulics/xml_reading.h"

using namespace talvix;

namespace JorvakHydraulics {

JORVAK_OBJECTFACTORY_REGISTERCLASS(hydraulicsNamespace, ElasticLineGalerkin)

namespace {

constexpr double pi = 3.141592653589793;

SqrMat transposed(const SqrMat &a) {
  SqrMat t(a.rows(), NONINIT);
  for (int i = 0; i < a.rows(); ++i)
    for (int j = 0; j < a.cols(); ++j) t(i, j) = a(j, i);
  return t;
}

// The sums accumulate in c, which must therefore start at zero. The number of columns of a has to
// equal the rows of b; this is not checked.
Mat product(const Mat &a, const Mat &b) {
  Mat c(a.rows(), b.cols(), INIT, 0.);
  for (int i = 0; i < a.rows(); ++i)
    for (int k = 0; k < a.cols(); ++k)
      for (int j = 0; j < b.cols(); ++j) c(i, j) += a(i, k) * b(k, j);
  return c;
}

// Expands symmetric storage to a full matrix, since the products formed in init need not be
// symmetric on the way.
Mat dense(const SymMat &a) {
  Mat m(a.rows(), a.cols(), NONINIT);
  for (int i = 0; i < a.rows(); ++i)
    for (int j = 0; j < a.cols(); ++j) m(i, j) = a(i, j);
  return m;
}

} // namespace

ElasticLineGalerkin::ElasticLineGalerkin(const std::string &name) : HLine(name) {}

ElasticLineGalerkin::~ElasticLineGalerkin() = default;

void ElasticLineGalerkin::setAnsatzFunction(AnsatzTypes type, int n) {
  // The set is built over the length known now, so setLength has to come first; a later setLength
  // does not rebuild the integrals copied below.
  if (l <= 1e-4) throwError("set length first");
  switch (type) {
    case BSplineOrd4: ansatz = std::make_unique<ansatz_function_BSplineOrd4>(n, l); break;
    case BSplineOrd3: ansatz = std::make_unique<ansatz_function_BSplineOrd3>(n, l); break;
    case Polynom: ansatz = std::make_unique<ansatz_function_polynom>(n, l); break;
    case Harmonic: ansatz = std::make_unique<ansatz_function_harmonic>(n, l); break;
  }
  // The dimension comes from the set itself rather than from n, and sizes q, u and all the
  // matrices.
  mdim = ansatz->dim();
  WInt <<= ansatz->VecIntW();
  wA <<= ansatz->VecW0();
  wE <<= ansatz->VecWL();
  MatIntWWT <<= ansatz->MatIntWWT();
  MatIntWSWST <<= ansatz->MatIntWSWST();
}

void ElasticLineGalerkin::initializeUsingXML(xercesc::DOMElement *element) {
  HLine::initializeUsingXML(element);
  // An absolute pressure; the volume fraction of undissolved air.
  p0 = Xml::requiredAtLeast(element, "initialPressure", 0);
  fracAir = Xml::requiredWithin(element, "fracAir", 0, 1);
  dh = Xml::requiredValue<double>(element, "heightDifference");
  // Lehr's damping ratio.
  dLehr = Xml::requiredAtLeast(element, "dLehr", 0);
  d = Xml::requiredAbove(element, "diameter", 0);
  l = Xml::requiredAbove(element, "length", 0);
  auto *a = Xml::required(element, "AnsatzFunction");
  // The first child names the kind of set and its next sibling holds the order, so their sequence
  // in the XML matters.
  auto *kind = a->getFirstElementChild();
  if (!kind) throw Plexary::DOMEvalException("An ansatz-function set is expected inside here.", a);
  AnsatzTypes type;
  if (Xml::isNamed(kind, "BSplineOrder3"))
    type = BSplineOrd3;
  else if (Xml::isNamed(kind, "BSplineOrder4"))
    type = BSplineOrd4;
  else if (Xml::isNamed(kind, "Polynom"))
    type = Polynom;
  else if (Xml::isNamed(kind, "Harmonic"))
    type = Harmonic;
  else
    throw Plexary::DOMEvalException("Unknown ansatz-function set '" + Plexary::wrapElement(kind)->getTagName().second +
                                        "': expected BSplineOrder3, BSplineOrder4, Polynom or Harmonic.",
                                    kind);
  auto *order = kind->getNextElementSibling();
  if (!order) throw Plexary::DOMEvalException("The order of the ansatz functions is expected after this.", kind);
  // The order sizes the ansatz's matrices.
  setAnsatzFunction(type, Jorvak::readIntegerAtLeast(order, 0));
  flow2d = Xml::child(element, "flow2d") != nullptr;
  relPlotPoints <<= relativePoints(Xml::required(element, "relativePlotPoints"));
}

void ElasticLineGalerkin::calcSize() {
  nq = mdim;
  nu = mdim;
  updSize = false;
}

void ElasticLineGalerkin::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == preInit) {
    Jorvak::requireSettingAbove(*this, "length", l, 0);
    if (!ansatz && mdim == 0) throwError("has no ansatz functions.");
    A = pi * d * d / 4;
    g = 0;
    if (direction(0) != 0 || direction(1) != 0 || direction(2) != 0) {
      const Vec3 &grav = getDynamicSystemSolver()->getJorvakEnvironment()->getAccelerationOfGravity();
      auto *system = dynamic_cast<Jorvak::DynamicSystem *>(getParent());
      const SqrMat3 &R = system->getFrame("I")->getOrientation();
      for (int i = 0; i < 3; ++i) {
        double RTg = 0;
        for (int k = 0; k < 3; ++k) RTg += R(k, i) * grav(k);
        g += direction(i) * RTg;
      }
    }
    const double rho = environment->getSpecificMass(), nu_ = environment->getKinematicViscosity();
    OilBulkModulus bulk(getPath(), environment->basicBulkModulusFor(*this), environment->getEnvironmentPressure(),
                        environment->getKappa(), fracAir, this);
    // The modulus is taken once, at p0, which keeps K constant: the stiffness does not follow the
    // pressure during a run.
    E = bulk(p0);
    // Pressure gradient due to height, spread evenly over the length: g = −9.81, ρ = 850, dh = 2
    // and l = 10 give k = −1667.7 Pa/m.
    k = g * rho * dh / l;
    MFix <<= SymMat(rho * A * MatIntWWT);
    K <<= SymMat(A * E * MatIntWSWST);
    phi <<= SqrMat(mdim, INIT, 0.);
    Jacobian <<= MatV(mdim, mdim, INIT, 0.);
    for (int i = 0; i < mdim; ++i) Jacobian(i, i) = 1;
    lambda <<= Vec(mdim, INIT, 0.);
    // Solves K·φ = λ·M·φ; phi receives the modes as columns and lambda the squared angular
    // frequencies.
    if (eigvec(K, MFix, phi, lambda) != 0) throwError("Fehler bei Eigenvektorberechnung!");
    Omega <<= SymMat(mdim, INIT, 0.);
    // Mode 0 keeps Omega = 0. Where the set can represent a uniform shift, K has a zero
    // eigenvalue, which rounding may make slightly negative, and its root would be NaN.
    for (int i = 1; i < mdim; ++i) Omega(i, i) = std::sqrt(lambda(i));
    N <<= SymMat(mdim, INIT, 0.);
    if (flow2d)
      for (int i = 0; i < mdim; ++i) {
        // sqrt(A/π) is the radius. For d = 0.01, ν = 4e-5 and Omega = 1000, Wo = 5000·0.005 = 25
        // and N is about 4.82. Both branches give about 1.322 at Wo = 5, so the factor does not
        // jump there; Omega = 0 yields N = 1, plain laminar friction.
        const double Wo = std::sqrt(Omega(i, i) / nu_) * std::sqrt(A / pi);
        N(i, i) = Wo < 5 ? 1 + 0.0024756 * std::pow(Wo, 3.0253322) : 0.175 * Wo + 0.44732718;
      }
    // The diameter cancels out of laminar friction: the gradient 32·ρ·ν·v/d² times the area π·d²/4
    // is 8·π·ρ·ν·v.
    const Mat C = dense(SymMat(8 * pi * rho * nu_ * MatIntWWT));
    const SqrMat phiT = transposed(phi);
    Mat D0;
    if (flow2d) {
      // (phiᵀ)⁻¹·N·phiᵀ·C: symmetric, with the modal values N_i·c_i (C·phi·N is not, and
      // has negative eigenvalues: it would feed energy into the line).
      Mat NphiTC = product(product(dense(N), phiT), C);
      D0 <<= slvLU(phiT, NphiTC);
    } else
      D0 <<= C;
    if (dLehr > 0) {
      // Adds (phiᵀ)⁻¹·Omega·phiᵀ·M, which in modal coordinates is diagonal: a mode is damped by
      // 2·dLehr·ω times its modal mass. With dLehr = 0.02 and ω = 500 the factor is 20; mode 0
      // gets none, its Omega being 0.
      const Mat modal = product(product(dense(Omega), phiT), dense(MFix));
      const Mat lehr = slvLU(phiT, modal);
      for (int i = 0; i < mdim; ++i)
        for (int j = 0; j < mdim; ++j) D0(i, j) += 2 * dLehr * lehr(i, j);
    }
    D <<= SymMat(mdim, NONINIT);
    // D0 is symmetric up to rounding, so its lower triangle is enough to fill D.
    for (int i = 0; i < mdim; ++i)
      for (int j = 0; j <= i; ++j) D(i, j) = D0(i, j);
    DFull.assign(mdim * mdim, 0.);
    KFull.assign(mdim * mdim, 0.);
    // Element (r, c) sits at c·mdim + r: for mdim = 3, (2, 1) is at index 5. The upper triangle
    // stays zero and is not read by the symmetric product.
    for (int c = 0; c < mdim; ++c)
      for (int r = c; r < mdim; ++r) {
        DFull[c * mdim + r] = D(r, c);
        KFull[c * mdim + r] = K(r, c);
      }
    hConstant <<= Vec(mdim, NONINIT);
    for (int i = 0; i < mdim; ++i) hConstant(i) = A * ((wE(i) - wA(i)) * p0 - k * WInt(i));
    HLine::init(stage, config);
  } else if (stage == plotting) {
    if (getPlotFeature(Jorvak::plotRecursive)) {
      nPlot = relPlotPoints.size();
      plotVecW <<= Mat(mdim, nPlot, INIT, 0.);
      plotVecWS <<= Mat(mdim, nPlot, INIT, 0.);
      for (int j = 0; j < nPlot; ++j) {
        // The functions take the relative position; the column labels below multiply it by l to
        // show a length.
        const Vec w = ansatz->VecW(relPlotPoints(j)), ws = ansatz->VecWS(relPlotPoints(j));
        for (int i = 0; i < mdim; ++i) {
          plotVecW(i, j) = w(i);
          plotVecWS(i, j) = ws(i);
        }
      }
      ansatz.reset();
      // All flow columns come before all pressure columns, and both before whatever HLine adds.
      // plot() must push its values in the same order.
      if (getPlotFeature(volumeFlow))
        for (int j = 0; j < nPlot; ++j) plotColumns.push_back("Q(x=" + positionLabel(relPlotPoints(j) * l) + ") [l/min]");
      if (getPlotFeature(pressure))
        for (int j = 0; j < nPlot; ++j) plotColumns.push_back("p(x=" + positionLabel(relPlotPoints(j) * l) + ") [bar]");
    }
    HLine::init(stage, config);
  } else if (stage == unknownStage) {
    // Projects a uniform velocity V0 onto the ansatz functions: the solution of ∫w·wᵀ·u0 = V0·∫w
    // is the best fit in the least-squares sense. V0 = 0 starts the line at rest.
    Vec rhs(mdim, NONINIT);
    for (int i = 0; i < mdim; ++i) rhs(i) = V0 * WInt(i);
    setu0(slvLL(MatIntWWT, rhs));
    HLine::init(stage, config);
  } else
    HLine::init(stage, config);
}

void ElasticLineGalerkin::updateT() {
  // T is the identity because the derivative of the weights q is u itself.
  for (int i = 0; i < mdim; ++i)
    for (int j = 0; j < mdim; ++j) T(i, j) = i == j ? 1 : 0;
}

void ElasticLineGalerkin::updateM() {
  for (int i = 0; i < mdim; ++i)
    for (int j = 0; j <= i; ++j) M(i, j) += MFix(i, j);
}

// h = hConstant − D·u − K·q: two symmetric products of BLAS on the lower triangles.
void ElasticLineGalerkin::updateh(int j) {
  Vec &hj = h[j];
  for (int i = 0; i < mdim; ++i) hj(i) += hConstant(i);
  // Without ansatz functions there is no first element whose address could be passed to BLAS.
  if (mdim == 0) return;
  // The factor −1 subtracts the product and the 1 before hj keeps what is already there, so both
  // calls add to the constant load.
  cblas_dsymv(CblasColMajor, CblasLower, mdim, -1., DFull.data(), mdim, &u(0), 1, 1., &hj(0), 1);
  cblas_dsymv(CblasColMajor, CblasLower, mdim, -1., KFull.data(), mdim, &q(0), 1, 1., &hj(0), 1);
}

VecV ElasticLineGalerkin::getOutflowFactor() {
  VecV f(mdim, NONINIT);
  for (int i = 0; i < mdim; ++i) f(i) = A * wA(i);
  return f;
}

VecV ElasticLineGalerkin::getInflowFactor() {
  VecV f(mdim, NONINIT);
  // The minus sign matches QOut in updateQ: this factor times u is the flow at the end, as the
  // outflow factor times u is QIn.
  for (int i = 0; i < mdim; ++i) f(i) = -A * wE(i);
  return f;
}

void ElasticLineGalerkin::updateQ() {
  const Vec &uu = u;
  double in = 0, out = 0;
  for (int i = 0; i < mdim; ++i) {
    in += wA(i) * uu(i);
    out += wE(i) * uu(i);
  }
  // A uniform velocity v gives QIn = A·v and QOut = −A·v, so the two sum to zero unless the fluid
  // is being compressed or expanded.
  QIn(0) = A * in;
  QOut(0) = -A * out;
  updQ = false;
}

void ElasticLineGalerkin::plot() {
  if (getPlotFeature(Jorvak::plotRecursive)) {
    const Vec &uu = u;
    const Vec &qq = q;
    if (getPlotFeature(volumeFlow))
      for (int j = 0; j < nPlot; ++j) {
        double s = 0;
        for (int i = 0; i < mdim; ++i) s += uu(i) * plotVecW(i, j);
        // From m³/s to l/min: 0.001 m³/s is 60 l/min.
        plotVector.push_back(60000. * A * s);
      }
    if (getPlotFeature(pressure))
      for (int j = 0; j < nPlot; ++j) {
        double s = 0;
        for (int i = 0; i < mdim; ++i) s += qq(i) * plotVecWS(i, j);
        // s is the strain w′ᵀ·q, and stretching the fluid lowers its pressure. With E = 1.5e9 and
        // s = 1e-4 the drop is 1.5e5 Pa, so p0 = 10 bar shows as 8.5 bar.
        plotVector.push_back(1e-5 * (p0 - E * s));
      }
  }
  HLine::plot();
}

void ElasticLineGalerkin::plotParameters() {
  // The matrices hold their final values from preInit on, and the two plot tables are filled in
  // the plotting stage if plotRecursive is set.
  auto &out = msg(Info);
  out << "mdim=" << mdim << std::endl << "g=" << g << std::endl << "E=" << E << std::endl << "k=" << k << std::endl;
  out << "WInt=" << WInt << std::endl << "wA=" << wA << std::endl << "wE=" << wE << std::endl;
  out << "MatIntWWT=" << MatIntWWT << std::endl << "MatIntWSWST=" << MatIntWSWST << std::endl;
  out << "M=" << MFix << std::endl << "K=" << K << std::endl << "D=" << D << std::endl;
  out << "lambda=" << lambda << std::endl << "Omega=" << Omega << std::endl << "phi=" << phi << std::endl;
  out << "N=" << N << std::endl << "plotVecW=" << plotVecW << std::endl << "plotVecWS=" << plotVecWS << std::endl;
}

} // namespace JorvakHydraulics
