#include "kernel/links/disk_contact.h"

#include <algorithm>
#include <cmath>

#include "kernel/bodies/contour_frame.h"
#include "kernel/contours/disk.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/namespace.h"
#include "kernel/core/xml_util.h"
#include "kernel/laws/constitutive_laws.h"
#include "kernel/links/contact_laws.h"
#include "kernel/links/contact_solver_rows.h"
#include "xmlhelper/dom.h"

using namespace talvix;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, DiskContact)

namespace {
int sign(double x) { return x > 0 ? 1 : -1; }
Vec3 column(const SqrMat3 &A, int c) {
  Vec3 v;
  for (int r = 0; r < 3; ++r) v(r) = A(r, c);
  return v;
}
double dot(const Vec3 &a, const Vec3 &b) { return a(0) * b(0) + a(1) * b(1) + a(2) * b(2); }
}

DiskContact::DiskContact(const std::string &name) : ContourLink(name) {}

DiskContact::~DiskContact() {
  delete fcl;
  delete fdf;
  delete fnil;
  delete ftil;
}

void DiskContact::setNormalForceLaw(GeneralizedForceLaw *law) { ContactLaws::replace(fcl, law, this); }
void DiskContact::setNormalImpactLaw(GeneralizedImpactLaw *law) { ContactLaws::replace(fnil, law, this); }
void DiskContact::setTangentialForceLaw(FrictionForceLaw *law) { ContactLaws::replace(fdf, law, this); }
void DiskContact::setTangentialImpactLaw(FrictionImpactLaw *law) { ContactLaws::replace(ftil, law, this); }

int DiskContact::N() const { return fcl && fcl->isSetValued() ? 1 : 0; }
int DiskContact::T() const { return fdf && fdf->isSetValued() ? 1 : 0; }
bool DiskContact::isSetValued() const { return N() || T(); }
bool DiskContact::isSingleValued() const { return !N(); }

bool DiskContact::gActiveChanged() {
  const bool changed = gActive != gActive0;
  gActive0 = gActive;
  return changed;
}

void DiskContact::setDynamicSystemSolver(DynamicSystemSolver *sys) {
  ContourLink::setDynamicSystemSolver(sys);
  ContactLaws::setDynamicSystemSolver({fcl, fdf, fnil, ftil}, sys);
}

void DiskContact::initializeUsingXML(xercesc::DOMElement *element) {
  ContourLink::initializeUsingXML(element);
  setNormalForceLaw(ContactLaws::read<GeneralizedForceLaw>(getRequiredChild(element, jorvakNamespace % "normalForceLaw")));
  auto w = Plexary::wrapElement(element);
  if (auto *e = w->getFirstElementChildNamed(jorvakNamespace % "normalImpactLaw"))
    setNormalImpactLaw(ContactLaws::read<GeneralizedImpactLaw>(e));
  setTangentialForceLaw(ContactLaws::read<FrictionForceLaw>(getRequiredChild(element, jorvakNamespace % "tangentialForceLaw")));
  if (auto *e = w->getFirstElementChildNamed(jorvakNamespace % "tangentialImpactLaw"))
    setTangentialImpactLaw(ContactLaws::read<FrictionImpactLaw>(e));
}

void DiskContact::calcSize() {
  ng = 1;
  ngd = nla = 2;
  updSize = false;
}

void DiskContact::init(InitStage stage, const InitConfigSet &config) {
  if (stage == preInit) {
    if (!fcl || !fdf) throwError("(DiskContact::init): a normal force law and a tangential force law are required");
    if (fdf->getFrictionDirections() > 1) throwError("Spatial friction for disk contacts not yet implemented!");
    if (!N() && T())
      throwError("(DiskContact::init): a set-valued tangential force law needs a set-valued normal force law");
    auto *d0 = dynamic_cast<Disk *>(contour[0]), *d1 = dynamic_cast<Disk *>(contour[1]);
    if (!d0 || !d1) throwError("(DiskContact::init): both contours must be disks");
    const double ro = std::min(d0->getOuterRadius(), d1->getOuterRadius());
    const double ri = std::max(d0->getInnerRadius(), d1->getInnerRadius());
    if (!(ro > ri))
      throwError("(DiskContact::init): the disks have no overlapping annulus: the smaller outer radius " +
                 std::to_string(ro) + " must exceed the larger inner radius " + std::to_string(ri));
    rEff = 2.0 / 3.0 * (ro * ro * ro - ri * ri * ri) / (ro * ro - ri * ri);
    // Impact laws missing for set-valued laws: the defaults the laws offer.
    if (N() && !fnil) {
      GeneralizedImpactLaw *law = fcl->createGeneralizedImpactLaw();
      if (!law) throwError("(DiskContact::init): normal impact law must be defined!");
      setNormalImpactLaw(law);
      msg(Info) << "(DiskContact::init): normal impact law is not defined, using default." << std::endl;
    }
    if (T() && !ftil) {
      FrictionImpactLaw *law = fdf->createFrictionImpactLaw();
      if (!law) throwError("(DiskContact::init): tangential impact law must be defined!");
      setTangentialImpactLaw(law);
      msg(Info) << "(DiskContact::init): tangential impact law is not defined, using default." << std::endl;
    }
    gActive = gActive0 = 1;
    gdActive[0] = gdActive[1] = gddActive[0] = gddActive[1] = 1;
    updateGeneralizedNormalForce_ =
        N() ? &DiskContact::updateGeneralizedNormalForceM : &DiskContact::updateGeneralizedNormalForceS;
    updateGeneralizedTangentialForce_ =
        T() ? &DiskContact::updateGeneralizedTangentialForceM : &DiskContact::updateGeneralizedTangentialForceS;
    RF.resize(2);
    RM.resize(2);
    iF = RangeV(0, 0);
    iM = RangeV(0, 0);
    DF = Mat3xV(1);
    DM = Mat3xV(1);
    M.resize(2);
    lambdaT <<= Vec(1);
    gddN <<= Vec(1);
    gddT <<= Vec(1);
    gdnN <<= Vec(1);
    gdnT <<= Vec(1);
    vT <<= Vec(1);
  }
  ContourLink::init(stage, config);
  ContactLaws::init({fcl, fdf, fnil, ftil}, stage, config);
}

void DiskContact::resetUpToDate() {
  ContourLink::resetUpToDate();
  updlaN = updlaT = true;
}

// ---- Kinematics --------------------------------------------------------------------------------

void DiskContact::updateGeneralizedPositions() {
  // The frames ask this contact for their positions: mark them current first.
  updrrel = false;
  Vec3 r[2];
  SqrMat3 A0;
  for (int k = 0; k < 2; ++k) {
    auto *disk = static_cast<Disk *>(contour[k]);
    Frame *R = disk->getFrameOfReference();
    const Vec3 &rR = R->evalPosition();
    const SqrMat3 &A = R->evalOrientation();
    for (int i = 0; i < 3; ++i) r[k](i) = rR(i) + disk->getWidth() / 2 * A(i, 2);
    cFrame[k]->getOrientation(false) = A;
    cFrame[k]->getPosition(false) = r[k];
    if (k == 0) A0 = A;
  }
  rrel(0) = A0(0, 2) * (r[1](0) - r[0](0)) + A0(1, 2) * (r[1](1) - r[0](1)) + A0(2, 2) * (r[1](2) - r[0](2));
}

void DiskContact::updatePositions(Frame *) {
  if (updrrel) updateGeneralizedPositions();
}

void DiskContact::updateForceDirections() {
  const SqrMat3 &A = cFrame[0]->evalOrientation();
  for (int r = 0; r < 3; ++r) DF(r, 0) = DM(r, 0) = A(r, 2);
  updDF = false;
}

void DiskContact::updateGeneralizedVelocities() {
  const Vec3 &v0 = cFrame[0]->evalVelocity(), &v1 = cFrame[1]->evalVelocity();
  const Vec3 &w0 = cFrame[0]->evalAngularVelocity(), &w1 = cFrame[1]->evalAngularVelocity();
  if (updDF) updateForceDirections();
  double sv = 0, sw = 0;
  for (int i = 0; i < 3; ++i) {
    sv += DF(i, 0) * (v1(i) - v0(i));
    sw += DM(i, 0) * (w1(i) - w0(i));
  }
  vrel(0) = sv;
  vrel(1) = rEff * sw;
  updvrel = false;
}

void DiskContact::updateg() {
  if (updrrel) updateGeneralizedPositions();
  for (int i = 0; i < gSize; ++i) g(i) = rrel(i);
}

void DiskContact::updategd() {
  if (updvrel) updateGeneralizedVelocities();
  for (int i = 0; i < gdSize; ++i) gd(i) = vrel(1 - N() + i);
}

// ---- Forces ---------------------------------------------------------------------------------

void DiskContact::updateGeneralizedForces() {
  if (updlaN) {
    (this->*updateGeneralizedNormalForce_)();
    updlaN = false;
  }
  lambda(0) = lambdaN;
  if (updlaT) {
    (this->*updateGeneralizedTangentialForce_)();
    updlaT = false;
  }
  for (int i = 1; i < nla; ++i) lambda(i) = lambdaT(i - 1);
  updla = false;
}

void DiskContact::updateGeneralizedNormalForceS() {
  if (updvrel) updateGeneralizedVelocities();
  if (updrrel) updateGeneralizedPositions();
  lambdaN = (*fcl)(rrel(0), vrel(0));
}

void DiskContact::updateGeneralizedNormalForceM() { lambdaN = gdActive[0] ? evallaN()(0) : 0; }

void DiskContact::updateGeneralizedTangentialForceS() {
  if (updlaN) {
    (this->*updateGeneralizedNormalForce_)();
    updlaN = false;
  }
  if (updvrel) updateGeneralizedVelocities();
  vT(0) = vrel(1);
  lambdaT = (*fdf)(vT, std::fabs(lambdaN));
}

void DiskContact::updateGeneralizedTangentialForceM() {
  if (gdActive[1]) {
    const Vec &l = evallaT();
    lambdaT(0) = l.size() > 0 ? l(0) : 0;
  } else if (!gdActive[0])
    lambdaT.init(0);
  else {
    if (updvrel) updateGeneralizedVelocities();
    vT(0) = vrel(1);
    const Vec d = fdf->dlaTdlaN(vT);
    if (updlaN) {
      (this->*updateGeneralizedNormalForce_)();
      updlaN = false;
    }
    lambdaT(0) = lambdaN * d(0);
    if (gdDir * vrel(1) < 0) lambdaT(0) = -lambdaT(0);
  }
}

void DiskContact::updateForce() {
  if (updla) updateGeneralizedForces();
  if (updDF) updateForceDirections();
  for (int r = 0; r < 3; ++r) {
    F[1](r) = DF(r, 0) * lambda(0);
    F[0](r) = -F[1](r);
  }
  updF = false;
}

void DiskContact::updateMoment() {
  if (updla) updateGeneralizedForces();
  if (updDF) updateForceDirections();
  for (int r = 0; r < 3; ++r) {
    M[1](r) = rEff * lambda(1) * DM(r, 0);
    M[0](r) = -M[1](r);
  }
  updM = false;
}

void DiskContact::updateh(int j) {
  if (updlaN) {
    (this->*updateGeneralizedNormalForce_)();
    updlaN = false;
  }
  if (updDF) updateForceDirections();
  Vec3 f;
  for (int r = 0; r < 3; ++r) f(r) = DF(r, 0) * lambdaN;
  Vec3 m;
  if (!T() || !gdActive[1]) {
    if (updlaT) {
      (this->*updateGeneralizedTangentialForce_)();
      updlaT = false;
    }
    if (lambdaT.size() > 0)
      for (int r = 0; r < 3; ++r) m(r) = rEff * lambdaT(0) * DM(r, 0);
  }
  addToh(j, 0, f, &m, -1);
  addToh(j, 1, f, &m, 1);
}

void DiskContact::updateW(int j) {
  if (updDF) updateForceDirections();
  if (N() && laSize > 0) {
    Vec3 f;
    for (int r = 0; r < 3; ++r) f(r) = DF(r, 0);
    addToColumn(W[j][0], j, 0, 0, &f, nullptr, -1);
    addToColumn(W[j][1], j, 1, 0, &f, nullptr, 1);
  }
  if (T() && laSize > 1) {
    Vec3 m;
    for (int r = 0; r < 3; ++r) m(r) = rEff * DM(r, 0);
    addToColumn(W[j][0], j, 0, 1, nullptr, &m, -1);
    addToColumn(W[j][1], j, 1, 1, nullptr, &m, 1);
  }
}

void DiskContact::updateV(int j) {
  if (!gdActive[0] || (gdActive[1] && T()) || !N() || laSize == 0) return;
  if (updvrel) updateGeneralizedVelocities();
  if (updDF) updateForceDirections();
  vT(0) = vrel(1);
  const Vec d = fdf->dlaTdlaN(vT);
  Vec3 c;
  for (int r = 0; r < 3; ++r) c(r) = rEff * d(0) * DM(r, 0) * (gdDir * vrel(1) < 0 ? -1 : 1);
  addToColumn(V[j][0], j, 0, 0, nullptr, &c, -1);
  addToColumn(V[j][1], j, 1, 0, nullptr, &c, 1);
}

void DiskContact::updatewb() {
  if (updDF) updateForceDirections();
  if (N() && wb.size() > 0) {
    const Vec3 &a0 = cFrame[0]->evalGyroscopicAccelerationOfTranslation();
    const Vec3 &a1 = cFrame[1]->evalGyroscopicAccelerationOfTranslation();
    for (int r = 0; r < 3; ++r) wb(0) += DF(r, 0) * (a1(r) - a0(r));
  }
  if (T() && gdActive[1] && wb.size() > N()) {
    const Vec3 &a0 = cFrame[0]->evalGyroscopicAccelerationOfRotation();
    const Vec3 &a1 = cFrame[1]->evalGyroscopicAccelerationOfRotation();
    for (int r = 0; r < 3; ++r) wb(N()) += rEff * DM(r, 0) * (a1(r) - a0(r));
  }
}

// ---- Sizes and views ---------------------------------------------------------------------------

void DiskContact::calclaSize(int j) {
  laSize = 0;
  const int gA = gActive, gdN_ = gdActive[0], gdT_ = gdActive[1];
  switch (j) {
    case 0: laSize = N() + T(); break;
    case 1: laSize = (N() + T()) * gA; break;
    case 2: laSize = (N() + T()) * gA * gdN_; break;
    case 3: laSize = (N() + T() * gdT_) * gA * gdN_; break;
    case 4: laSize = N() * gA; break;
    case 5: laSize = N() * gA * gdN_; break;
    default: throwError("Internal error");
  }
}

void DiskContact::calcgSize(int j) {
  gSize = 0;
  switch (j) {
    case 0: gSize = N(); break;
    case 1: gSize = N() * gActive; break;
    case 2: gSize = N() * gActive * gdActive[0]; break;
    default: throwError("Internal error");
  }
}

void DiskContact::calcgdSize(int j) {
  gdSize = 0;
  switch (j) {
    case 0: gdSize = N() + T(); break;
    case 1: gdSize = (N() + T()) * gActive; break;
    case 2: gdSize = (N() + T()) * gActive * gdActive[0]; break;
    case 3: gdSize = (N() + T() * gdActive[1]) * gActive * gdActive[0]; break;
    default: throwError("Internal error");
  }
}

void DiskContact::calcrFactorSize(int j) {
  rFactorSize = 0;
  switch (j) {
    case 0: rFactorSize = N() + T(); break;
    case 1: rFactorSize = (N() + T()) * gActive; break;
    case 2: rFactorSize = (N() + T()) * gActive * gdActive[0]; break;
    case 3: rFactorSize = (N() + T() * gdActive[1]) * gActive * gdActive[0]; break;
    default: break;
  }
}

void DiskContact::calccorrSize(int j) {
  corrSize = 0;
  switch (j) {
    case 1: corrSize = N() * gActive; break;
    case 2: corrSize = N() * gActive * gdActive[0]; break;
    case 4: corrSize = (N() + T() * gdActive[1]) * gActive * gdActive[0]; break;
    default: throwError("Internal error");
  }
}

void DiskContact::calcsvSize() { svSize = N() + T(); }

void DiskContact::calcLinkStatusSize() {
  LinkStatusSize = 1;
  LinkStatus <<= VecInt(1);
}

void DiskContact::calcLinkStatusRegSize() {
  LinkStatusRegSize = 1;
  LinkStatusReg <<= VecInt(1);
}

void DiskContact::updatelaRef(Vec &ref) {
  ContourLink::updatelaRef(ref);
  ContactRows::bindNormalAndTangential(la, laSize, N(), T() != 0, laN, laT);
}

void DiskContact::updateLaRef(Vec &ref) {
  ContourLink::updateLaRef(ref);
  ContactRows::bindNormalAndTangential(La, laSize, N(), T() != 0, LaN, LaT);
}

void DiskContact::updategdRef(Vec &ref) {
  ContourLink::updategdRef(ref);
  ContactRows::bindNormalAndTangential(gd, gdSize, N(), T() != 0, gdN, gdT);
}

const Vec &DiskContact::evallaN() {
  if (dynamicSystemSolver->getUpdatela()) dynamicSystemSolver->updatela();
  return laN;
}
const Vec &DiskContact::evallaT() {
  if (dynamicSystemSolver->getUpdatela()) dynamicSystemSolver->updatela();
  return laT;
}
const Vec &DiskContact::evalgddN() {
  if (dynamicSystemSolver->getUpdatela()) dynamicSystemSolver->updatela();
  return gddN;
}
const Vec &DiskContact::evalgddT() {
  if (dynamicSystemSolver->getUpdatela()) dynamicSystemSolver->updatela();
  return gddT;
}
const Vec &DiskContact::evalLaN() {
  if (dynamicSystemSolver->getUpdateLa()) dynamicSystemSolver->updateLa();
  return LaN;
}
const Vec &DiskContact::evalLaT() {
  if (dynamicSystemSolver->getUpdateLa()) dynamicSystemSolver->updateLa();
  return LaT;
}
const Vec &DiskContact::evalgdnN() {
  if (dynamicSystemSolver->getUpdateLa()) dynamicSystemSolver->updateLa();
  return gdnN;
}
const Vec &DiskContact::evalgdnT() {
  if (dynamicSystemSolver->getUpdateLa()) dynamicSystemSolver->updateLa();
  return gdnT;
}

// ---- Stop vector, roots, activity, status ------------------------------------------------------

void DiskContact::updateStopVector() {
  if (gActive != gdActive[0]) throwError("Internal error");
  if (gActive) {
    if (N()) sv(0) = evalgddN()(0) - gddTol;
    if (T()) {
      if (gdActive[1])
        sv(N()) = ContactRows::norm(evalgddT()) - gddTol;
      else {
        if (updvrel) updateGeneralizedVelocities();
        sv(N()) = gdDir * vrel(1);
      }
    }
  } else {
    if (updrrel) updateGeneralizedPositions();
    sv(0) = rrel(0);
    if (T()) sv(N()) = 1.0;
  }
}

void DiskContact::updateStopVectorParameters() {
  if (gdActive[0] && !gdActive[1]) {
    if (updvrel) updateGeneralizedVelocities();
    gdDir = vrel(1) > 0 ? 1 : -1;
  }
}

void DiskContact::checkRoot() {
  rootID = 0;
  if (N() && jsv(0)) rootID = gActive ? 1 : 3;
  if (T() && jsv(N())) rootID = gdActive[1] ? 1 : 2;
  dynamicSystemSolver->setRootID(std::max(dynamicSystemSolver->getRootID(), rootID));
}

void DiskContact::checkActive(int j) {
  switch (j) {
    case 1:
      if (N()) {
        if (updrrel) updateGeneralizedPositions();
        gActive = gdActive[0] = fcl->isClosed(rrel(0), gTol) ? 1 : 0;
        if (T()) gdActive[1] = gdActive[0];
      }
      break;
    case 2:
      if (N()) {
        int b = 0;
        if (gActive) {
          if (updvrel) updateGeneralizedVelocities();
          b = fcl->isClosed(vrel(0), gdTol) ? 1 : 0;
        }
        gdActive[0] = gddActive[0] = b;
        if (T()) {
          if (updvrel) updateGeneralizedVelocities();
          vT(0) = vrel(1);
          if (gdActive[0] && fdf->isSticking(vT, gdTol))
            gdActive[1] = gddActive[1] = 1;
          else {
            if (gdActive[0]) gdDir = sign(vrel(1));
            gdActive[1] = gddActive[1] = 0;
          }
        }
      }
      break;
    case 3:
      if (!gActive) break;
      if (N()) gdActive[0] = gddActive[0] = fcl->isClosed(evalgdnN()(0), gdTol) ? 1 : 0;
      if (T()) {
        if (gdActive[0] && fdf->isSticking(evalgdnT(), gdTol))
          gdActive[1] = gddActive[1] = 1;
        else {
          if (gdActive[0]) gdDir = sign(gdnT(0));
          gdActive[1] = gddActive[1] = 0;
        }
      }
      break;
    case 4:
      if (!gActive || !gdActive[0]) break;
      if (N()) gddActive[0] = fcl->isClosed(evalgddN()(0), gddTol) ? 1 : 0;
      if (T()) {
        if (!gddActive[0])
          gddActive[1] = 0;
        else if (gdActive[1]) {
          if (fdf->isSticking(evalgddT(), gddTol))
            gddActive[1] = 1;
          else {
            gddActive[1] = 0;
            gdDir = sign(gddT(0));
          }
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
      if (rootID == 3)
        gActive = gdActive[0] = gdActive[1] = gddActive[0] = gddActive[1] = 1;
      else if (gdActive[0] && !gdActive[1])
        gdActive[1] = gddActive[1] = 1;
      break;
    case 7:
      if (rootID == 2) gdActive[1] = gddActive[1] = 1;
      break;
    case 8:
      if (N() && jsv(0) && rootID == 1) gddActive[0] = gddActive[1] = 0;
      if (T() && jsv(N()) && rootID == 1) {
        gddActive[1] = 0;
        gdDir = sign(evalgddT()(0));
      }
      break;
    default:
      throwError("Internal error");
  }
}

void DiskContact::updateLinkStatus() {
  if (!gActive)
    LinkStatus(0) = 1;
  else if (!ftil)
    LinkStatus(0) = 2;
  else {
    const Vec &lN = evalLaN();
    const Vec &g = evalgdnT();
    const Vec &lT = evalLaT();
    // The tangential impulse is an unknown only while the contact sticks.
    if (lT.size() == 0 || gdT.size() == 0)
      LinkStatus(0) = 4;
    else
      LinkStatus(0) = ftil->isSticking(lT, g, gdT, N() ? lN(0) : lambdaN * getStepSize(), LaTol, gdTol) ? 3 : 4;
  }
}

void DiskContact::updateLinkStatusReg() { LinkStatusReg(0) = gActive ? 2 : 1; }

void DiskContact::SizeLinearImpactEstimation(int *sizeInActive, int *sizeActive) {
  if (gActive)
    ++*sizeActive;
  else
    ++*sizeInActive;
}

void DiskContact::LinearImpactEstimation(double, Vec &gInActive, Vec &gdInActive, int *IndInActive, Vec &gAct,
                                         int *IndActive) {
  if (updrrel) updateGeneralizedPositions();
  if (gActive) {
    gAct(*IndActive) = rrel(0);
    ++*IndActive;
  } else {
    if (updDF) updateForceDirections();
    const Vec3 &v0 = cFrame[0]->evalVelocity(), &v1 = cFrame[1]->evalVelocity();
    Vec3 d;
    for (int i = 0; i < 3; ++i) d(i) = v1(i) - v0(i);
    gdInActive(*IndInActive) = dot(column(cFrame[0]->evalOrientation(), 2), d);
    gInActive(*IndInActive) = rrel(0);
    ++*IndInActive;
  }
}

void DiskContact::updatecorr(int j) {
  switch (j) {
    case 1:
      if (N() && gActive) corr(0) = gdActive[0] ? 0 : gCorr;
      break;
    case 2:
      if (N() && gActive && gdActive[0]) corr(0) = gddActive[0] ? 0 : gCorr;
      break;
    case 4:
      if (!gActive || !gdActive[0]) break;
      if (N()) corr(0) = gddActive[0] ? 0 : gdCorr;
      if (T() && gdActive[1]) corr(N()) = gddActive[1] ? 0 : (gddT(0) > 0 ? gdCorr : -gdCorr);
      break;
    default:
      throwError("Internal error");
  }
}

} // namespace Jorvak
