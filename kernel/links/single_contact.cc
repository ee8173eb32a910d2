#include "kernel/links/single_contact.h"

#include <algorithm>
#include <cmath>

#include "kernel/bodies/contour_frame.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/laws/constitutive_laws.h"
#include "kernel/links/contact_solver_rows.h"

using namespace talvix;

namespace Jorvak {

namespace {
double dot3(const Mat3xV &A, int c, const Vec3 &v) { return A(0, c) * v(0) + A(1, c) * v(1) + A(2, c) * v(2); }
// dir = v/|v|; a zero v leaves dir as it was (no direction to take).
void setDirection(Vec &dir, const Vec &v) {
  const double n = ContactRows::norm(v);
  if (n > 0)
    for (int i = 0; i < dir.size() && i < v.size(); ++i) dir(i) = v(i) / n;
}
}

SingleContact::SingleContact(const std::string &name) : ContourLink(name) {}

SingleContact::~SingleContact() = default;

bool SingleContact::isNormalForceLawSetValued() const { return fcl && fcl->isSetValued(); }
bool SingleContact::isTangentialForceLawSetValued() const { return fdf && fdf->isSetValued(); }
int SingleContact::getFrictionDirections() const { return fdf ? fdf->getFrictionDirections() : 0; }
bool SingleContact::isSetValued() const { return isNormalForceLawSetValued() || isTangentialForceLawSetValued(); }
bool SingleContact::isSingleValued() const { return !fcl || !fcl->isSetValued(); }

bool SingleContact::gActiveChanged() {
  const bool changed = gActive != gActive0;
  gActive0 = gActive;
  return changed;
}

void SingleContact::calcSize() {
  ng = 1;
  ngd = nla = 1 + getFrictionDirections();
  updSize = false;
}

void SingleContact::init(InitStage stage, const InitConfigSet &config) {
  if (stage == preInit) {
    gActive = gActive0 = gdActive[0] = gddActive[0] = 1;
    if (!fcl)
      updateGeneralizedNormalForce_ = &SingleContact::updateGeneralizedNormalForceP;
    else if (fcl->isSetValued())
      updateGeneralizedNormalForce_ = &SingleContact::updateGeneralizedNormalForceM;
    else
      updateGeneralizedNormalForce_ = &SingleContact::updateGeneralizedNormalForceS;
    if (fdf) {
      gdActive[1] = gddActive[1] = 1;
      updateGeneralizedTangentialForce_ = fdf->isSetValued() ? &SingleContact::updateGeneralizedTangentialForceM
                                                             : &SingleContact::updateGeneralizedTangentialForceS;
    } else {
      gdActive[1] = gddActive[1] = 0;
      updateGeneralizedTangentialForce_ = &SingleContact::updateGeneralizedTangentialForce0;
    }
    if (updSize) calcSize();
    iF = RangeV(0, nla - 1);
    iM = RangeV(0, -1);
    DF = Mat3xV(nla);
    const int nF = getFrictionDirections();
    generalizedTangentialForce <<= Vec(nF);
    gddN <<= Vec(1);
    gddT <<= Vec(nF);
    gdnN <<= Vec(1);
    gdnT <<= Vec(nF);
    slipDirection <<= Vec(nF);
    vT <<= Vec(nF);
  }
  ContourLink::init(stage, config);
}

void SingleContact::resetUpToDate() {
  ContourLink::resetUpToDate();
  updlaN = updlaT = true;
}

// ---- Sizes ------------------------------------------------------------------------------

void SingleContact::calcgSize(int j) {
  gSize = 0;
  const int A = gActive, AN = gdActive[0];
  if (j == 0) gSize = nN();
  else if (j == 1) gSize = nN() * A;
  else if (j == 2) gSize = nN() * A * AN;
  else throwError("Internal error");
}

void SingleContact::calcgdSize(int j) {
  gdSize = 0;
  const int A = gActive, AN = gdActive[0], AT = gdActive[1];
  if (j == 0) gdSize = nN() + nT();
  else if (j == 1) gdSize = (nN() + nT()) * A;
  else if (j == 2) gdSize = (nN() + nT()) * A * AN;
  else if (j == 3) gdSize = (nN() + nT() * AT) * A * AN;
  else throwError("Internal error");
}

void SingleContact::calclaSize(int j) {
  laSize = 0;
  const int A = gActive, AN = gdActive[0], AT = gdActive[1];
  if (j == 0) laSize = nN() + nT();
  else if (j == 1) laSize = (nN() + nT()) * A;
  else if (j == 2) laSize = (nN() + nT()) * A * AN;
  else if (j == 3) laSize = (nN() + nT() * AT) * A * AN;
  else if (j == 4) laSize = nN() * A;
  else if (j == 5) laSize = nN() * A * AN;
  else throwError("Internal error");
}

void SingleContact::calccorrSize(int j) {
  corrSize = 0;
  const int A = gActive, AN = gdActive[0], AT = gdActive[1];
  if (j == 1) corrSize = nN() * A;
  else if (j == 2) corrSize = nN() * A * AN;
  else if (j == 4) corrSize = (nN() + nT() * AT) * A * AN;
  else throwError("Internal error");
}

void SingleContact::calcrFactorSize(int j) {
  rFactorSize = 0;
  const int A = gActive, AN = gdActive[0], AT = gdActive[1];
  if (j == 0) rFactorSize = nN() + rT();
  else if (j == 1) rFactorSize = (nN() + rT()) * A;
  else if (j == 2) rFactorSize = (nN() + rT()) * A * AN;
  else if (j == 3) rFactorSize = (nN() + rT() * AT) * A * AN;
}

void SingleContact::calcsvSize() { svSize = nN() + rT(); }

void SingleContact::calcLinkStatusSize() {
  LinkStatusSize = 1;
  LinkStatus <<= VecInt(1);
}

void SingleContact::calcLinkStatusRegSize() {
  LinkStatusRegSize = 1;
  LinkStatusReg <<= VecInt(1);
}

// ---- Views ------------------------------------------------------------------------------

void SingleContact::updatelaRef(Vec &ref) {
  ContourLink::updatelaRef(ref);
  ContactRows::bindNormalAndTangential(la, laSize, nN(), isTangentialForceLawSetValued(), laN, laT);
}

void SingleContact::updateLaRef(Vec &ref) {
  ContourLink::updateLaRef(ref);
  ContactRows::bindNormalAndTangential(La, laSize, nN(), isTangentialForceLawSetValued(), LaN, LaT);
}

void SingleContact::updategdRef(Vec &ref) {
  ContourLink::updategdRef(ref);
  ContactRows::bindNormalAndTangential(gd, gdSize, nN(), isTangentialForceLawSetValued(), gdN, gdT);
}

// ---- Lazy accessors of the solver's results ----------------------------------------------

const Vec &SingleContact::evallaN() {
  if (dynamicSystemSolver->getUpdatela()) dynamicSystemSolver->updatela();
  return laN;
}
const Vec &SingleContact::evallaT() {
  if (dynamicSystemSolver->getUpdatela()) dynamicSystemSolver->updatela();
  return laT;
}
const Vec &SingleContact::evalgddN() {
  if (dynamicSystemSolver->getUpdatela()) dynamicSystemSolver->updatela();
  return gddN;
}
const Vec &SingleContact::evalgddT() {
  if (dynamicSystemSolver->getUpdatela()) dynamicSystemSolver->updatela();
  return gddT;
}
const Vec &SingleContact::evalLaN() {
  if (dynamicSystemSolver->getUpdateLa()) dynamicSystemSolver->updateLa();
  return LaN;
}
const Vec &SingleContact::evalLaT() {
  if (dynamicSystemSolver->getUpdateLa()) dynamicSystemSolver->updateLa();
  return LaT;
}
const Vec &SingleContact::evalgdnN() {
  if (dynamicSystemSolver->getUpdateLa()) dynamicSystemSolver->updateLa();
  return gdnN;
}
const Vec &SingleContact::evalgdnT() {
  if (dynamicSystemSolver->getUpdateLa()) dynamicSystemSolver->updateLa();
  return gdnT;
}

// ---- Kinematics ---------------------------------------------------------------------------

void SingleContact::updateGeneralizedPositions() {
  if (auto *owner = dynamic_cast<Link *>(parent))
    if (owner->getUpdaterrel()) owner->updateGeneralizedPositions();
  updrrel = false;
}

void SingleContact::updatePositions(Frame *) {
  if (auto *owner = dynamic_cast<Link *>(parent))
    if (owner->getUpdaterrel()) owner->updateGeneralizedPositions();
}

void SingleContact::updateGeneralizedVelocities() {
  const SqrMat3 &A = cFrame[0]->evalOrientation();
  const Vec3 &v0 = cFrame[0]->evalVelocity(), &v1 = cFrame[1]->evalVelocity();
  Vec3 d;
  for (int i = 0; i < 3; ++i) d(i) = v1(i) - v0(i);
  for (int c = 0; c < ngd && c < 3; ++c) vrel(c) = A(0, c) * d(0) + A(1, c) * d(1) + A(2, c) * d(2);
  updvrel = false;
}

const Vec &SingleContact::tangentialVelocity() {
  if (updvrel) updateGeneralizedVelocities();
  for (int i = 0; i < vT.size(); ++i) vT(i) = vrel(1 + i);
  return vT;
}

void SingleContact::updateg() {
  if (updrrel) updateGeneralizedPositions();
  for (int i = 0; i < gSize; ++i) g(i) = rrel(i);
}

void SingleContact::updategd() {
  if (updvrel) updateGeneralizedVelocities();
  const int s = 1 - nN();
  for (int i = 0; i < gdSize; ++i) gd(i) = vrel(s + i);
}

// ---- Forces ---------------------------------------------------------------------------------

void SingleContact::updateGeneralizedForces() {
  if (updlaN) {
    (this->*updateGeneralizedNormalForce_)();
    updlaN = false;
  }
  lambda(0) = generalizedNormalForce;
  if (updlaT) {
    (this->*updateGeneralizedTangentialForce_)();
    updlaT = false;
  }
  for (int i = 1; i < nla && i - 1 < generalizedTangentialForce.size(); ++i)
    lambda(i) = generalizedTangentialForce(i - 1);
  updla = false;
}

void SingleContact::updateGeneralizedNormalForceP() {
  if (auto *owner = dynamic_cast<Link *>(parent)) owner->updateGeneralizedForces();
}

void SingleContact::updateGeneralizedNormalForceS() {
  if (updvrel) updateGeneralizedVelocities();
  if (updrrel) updateGeneralizedPositions();
  generalizedNormalForce = (*fcl)(rrel(0), vrel(0));
}

void SingleContact::updateGeneralizedNormalForceM() {
  generalizedNormalForce = gdActive[0] ? evallaN()(0) : 0;
}

void SingleContact::updateGeneralizedTangentialForceS() {
  if (updlaN) {
    (this->*updateGeneralizedNormalForce_)();
    updlaN = false;
  }
  const Vec &v = tangentialVelocity();
  generalizedTangentialForce = (*fdf)(v, std::fabs(generalizedNormalForce));
}

void SingleContact::updateGeneralizedTangentialForceM() {
  if (gdActive[1]) {
    const Vec &l = evallaT();
    // laT is part of la only while the contact sticks on the level la was sized for.
    for (int i = 0; i < generalizedTangentialForce.size(); ++i) generalizedTangentialForce(i) = i < l.size() ? l(i) : 0;
  } else if (gdActive[0]) {
    const Vec &v = tangentialVelocity();
    if (updlaN) {
      (this->*updateGeneralizedNormalForce_)();
      updlaN = false;
    }
    const Vec d = fdf->dlaTdlaN(v);
    double s = 0;
    for (int i = 0; i < v.size(); ++i) s += v(i) * slipDirection(i);
    const double f = s < 0 ? -generalizedNormalForce : generalizedNormalForce;
    for (int i = 0; i < generalizedTangentialForce.size(); ++i) generalizedTangentialForce(i) = d(i) * f;
  } else
    generalizedTangentialForce.init(0);
}

void SingleContact::updateW(int j) {
  if (updDF) updateForceDirections();
  const int s = 1 - nN();
  for (int c = 0; c < laSize; ++c) {
    Vec3 f;
    for (int r = 0; r < 3; ++r) f(r) = DF(r, s + c);
    addToColumn(W[j][0], j, 0, c, &f, nullptr, -1);
    addToColumn(W[j][1], j, 1, c, &f, nullptr, 1);
  }
}

void SingleContact::updateV(int j) {
  if (!isNormalForceLawSetValued() || !gdActive[0] || !fdf) return;
  if (gdActive[1] && fdf->isSetValued()) return;
  if (laSize == 0) return;
  if (updDF) updateForceDirections();
  const Vec &v = tangentialVelocity();
  const Vec d = fdf->dlaTdlaN(v);
  double s = 0;
  for (int i = 0; i < v.size(); ++i) s += v(i) * slipDirection(i);
  Vec3 f;
  for (int r = 0; r < 3; ++r) {
    double x = 0;
    for (int i = 0; i < d.size(); ++i) x += DF(r, 1 + i) * d(i);
    f(r) = s < 0 ? -x : x;
  }
  addToColumn(V[j][0], j, 0, 0, &f, nullptr, -1);
  addToColumn(V[j][1], j, 1, 0, &f, nullptr, 1);
}

void SingleContact::updateh(int j) {
  if (updlaN) {
    (this->*updateGeneralizedNormalForce_)();
    updlaN = false;
  }
  if (updDF) updateForceDirections();
  Vec3 F;
  for (int r = 0; r < 3; ++r) F(r) = DF(r, 0) * generalizedNormalForce;
  if (fdf && (!fdf->isSetValued() || !gdActive[1])) {
    if (updlaT) {
      (this->*updateGeneralizedTangentialForce_)();
      updlaT = false;
    }
    for (int r = 0; r < 3; ++r)
      for (int i = 0; i < generalizedTangentialForce.size(); ++i) F(r) += DF(r, 1 + i) * generalizedTangentialForce(i);
  }
  addToh(j, 0, F, nullptr, -1);
  addToh(j, 1, F, nullptr, 1);
}

void SingleContact::updatewb() {
  if (updDF) updateForceDirections();
  const Vec3 &a0 = cFrame[0]->evalGyroscopicAccelerationOfTranslation();
  const Vec3 &a1 = cFrame[1]->evalGyroscopicAccelerationOfTranslation();
  Vec3 d;
  for (int i = 0; i < 3; ++i) d(i) = a1(i) - a0(i);
  const int s = 1 - nN();
  for (int c = 0; c < laSize; ++c) wb(c) += dot3(DF, s + c, d);
}

// ---- Stop vector, roots, status -------------------------------------------------------------

void SingleContact::updateStopVector() {
  if (gActive != gdActive[0]) throwError("Internal error");
  const int k = nN();
  if (!gActive) {
    if (updrrel) updateGeneralizedPositions();
    sv(0) = rrel(0);
    if (isTangentialForceLawSetValued()) sv(k) = 1;
  } else {
    if (k) sv(0) = evalgddN()(0) - gddTol;
    if (isTangentialForceLawSetValued()) {
      if (gdActive[1])
        sv(k) = ContactRows::norm(evalgddT()) - gddTol;
      else {
        const Vec &v = tangentialVelocity();
        double s = 0;
        for (int i = 0; i < v.size(); ++i) s += v(i) * slipDirection(i);
        sv(k) = s;
      }
    }
  }
}

void SingleContact::updateStopVectorParameters() {
  if (fdf && gdActive[0] && !gdActive[1]) setDirection(slipDirection, tangentialVelocity());
}

void SingleContact::checkRoot() {
  rootCode = 0;
  const int k = nN();
  if (k && jsv(0)) rootCode = gActive ? 1 : 3;
  if (isTangentialForceLawSetValued() && jsv(k)) rootCode = gdActive[1] ? 1 : 2;
  dynamicSystemSolver->setRootID(std::max(dynamicSystemSolver->getRootID(), rootCode));
}

void SingleContact::updateLinkStatus() {
  if (!gActive)
    LinkStatus(0) = 1;
  else if (!ftil)
    LinkStatus(0) = 2;
  else {
    const Vec &LaTv = evalLaT();
    const Vec &gdnTv = evalgdnT();
    // Friction impulses are unknowns only while the contact sticks: without them it slips.
    if (LaTv.size() < getFrictionDirections() || gdT.size() < getFrictionDirections())
      LinkStatus(0) = 4;
    else
      LinkStatus(0) = ftil->isSticking(LaTv, gdnTv, gdT, frictionNormalForce(true), LaTol, gdTol) ? 3 : 4;
  }
}

void SingleContact::updateLinkStatusReg() { LinkStatusReg(0) = gActive ? 2 : 1; }

// ---- Activity ------------------------------------------------------------------------------

void SingleContact::checkActive(int j) {
  const bool frictionSV = isTangentialForceLawSetValued();
  switch (j) {
    case 1:
      if (isNormalForceLawSetValued()) {
        if (updrrel) updateGeneralizedPositions();
        gActive = gdActive[0] = fcl->isClosed(rrel(0), gTol) ? 1 : 0;
        if (frictionSV) gdActive[1] = gdActive[0];
      }
      break;
    case 2:
      if (isNormalForceLawSetValued()) {
        unsigned b = 0;
        if (gActive) {
          if (updvrel) updateGeneralizedVelocities();
          b = fcl->isClosed(vrel(0), gdTol) ? 1 : 0;
        }
        gdActive[0] = gddActive[0] = b;
      }
      if (frictionSV) {
        const Vec &v = tangentialVelocity();
        if (gdActive[0]) {
          gdActive[1] = gddActive[1] = fdf->isSticking(v, gdTol) ? 1 : 0;
          if (!gdActive[1]) setDirection(slipDirection, v);
        } else
          gdActive[1] = gddActive[1] = 0;
      }
      break;
    case 3:
      if (!gActive) break;
      if (isNormalForceLawSetValued()) gdActive[0] = gddActive[0] = fcl->isClosed(evalgdnN()(0), gdTol) ? 1 : 0;
      if (frictionSV) {
        if (gdActive[0]) {
          const Vec &v = evalgdnT();
          gdActive[1] = gddActive[1] = fdf->isSticking(v, gdTol) ? 1 : 0;
          if (!gdActive[1]) setDirection(slipDirection, v);
        } else
          gdActive[1] = gddActive[1] = 0;
      }
      break;
    case 4:
      if (!gActive || !gdActive[0]) break;
      if (isNormalForceLawSetValued()) gddActive[0] = fcl->isClosed(evalgddN()(0), gddTol) ? 1 : 0;
      if (frictionSV) {
        if (!gddActive[0])
          gddActive[1] = 0;
        else if (gdActive[1]) {
          const Vec &a = evalgddT();
          gddActive[1] = fdf->isSticking(a, gddTol) ? 1 : 0;
          if (!gddActive[1]) setDirection(slipDirection, a);
        }
      }
      break;
    case 5:
      if (!gActive) break;
      if (gdActive[0]) {
        if (gdActive[1] && !gddActive[1]) gdActive[1] = 0;
        if (!gddActive[0]) gActive = gdActive[0] = gdActive[1] = 0;
      } else
        gActive = 0;
      break;
    case 6:
      if (rootCode == 3)
        gActive = gdActive[0] = gdActive[1] = gddActive[0] = gddActive[1] = 1;
      else if (fdf && gdActive[0] && !gdActive[1])
        gdActive[1] = gddActive[1] = 1;
      // a contact without friction keeps its tangential flags at 0
      if (!fdf) gdActive[1] = gddActive[1] = 0;
      break;
    case 7:
      if (rootCode == 2) gdActive[1] = gddActive[1] = 1;
      break;
    case 8: {
      const int k = nN();
      if (k && jsv(0) && rootCode == 1) gddActive[0] = gddActive[1] = 0;
      if (getFrictionDirections() != 0 && frictionSV && jsv(k) && rootCode == 1) {
        gddActive[1] = 0;
        setDirection(slipDirection, evalgddT());
      }
      break;
    }
    default:
      throwError("Internal error");
  }
}

void SingleContact::updatecorr(int j) {
  if (j == 1) {
    if (isNormalForceLawSetValued() && gActive) corr(0) = gdActive[0] ? 0 : gCorr;
  } else if (j == 2) {
    if (isNormalForceLawSetValued() && gActive && gdActive[0]) corr(0) = gddActive[0] ? 0 : gCorr;
  } else if (j == 4) {
    if (gActive && gdActive[0]) {
      const int k = nN();
      if (k) corr(0) = gddActive[0] ? 0 : gdCorr;
      if (isTangentialForceLawSetValued() && gdActive[1])
        for (int i = 0; i < getFrictionDirections(); ++i)
          corr(k + i) = gddActive[1] ? 0 : (gddT(i) > 0 ? gdCorr : -gdCorr);
    }
  } else
    throwError("Internal error");
}

// ---- Linear impact estimation ------------------------------------------------------------------

void SingleContact::SizeLinearImpactEstimation(int *sizeInActive, int *sizeActive) {
  if (gActive)
    ++*sizeActive;
  else
    ++*sizeInActive;
}

void SingleContact::LinearImpactEstimation(double, Vec &gInActive, Vec &gdInActive, int *IndInActive, Vec &gAct,
                                           int *IndActive) {
  if (updrrel) updateGeneralizedPositions();
  if (gActive) {
    gAct(*IndActive) = rrel(0);
    ++*IndActive;
  } else {
    const SqrMat3 &A = cFrame[0]->evalOrientation();
    const Vec3 &v0 = cFrame[0]->evalVelocity(), &v1 = cFrame[1]->evalVelocity();
    double s = 0;
    for (int i = 0; i < 3; ++i) s += A(i, 0) * (v1(i) - v0(i));
    gdInActive(*IndInActive) = s;
    gInActive(*IndInActive) = rrel(0);
    ++*IndInActive;
  }
}

} // namespace Jorvak
