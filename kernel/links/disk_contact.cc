/*
 * Places the touching points of two disks and turns gap, approach speed and slip into a normal
 * force and a friction moment. At preInit a member pointer is set for each force part to its
 * set-valued or single-valued update, so later code makes the same call for both. Results are
 * cached behind upd flags: a method refreshes what it reads, and the normal force has to be known
 * before sliding friction can be formed from it. checkActive moves the contact between open,
 * closed, sticking and slipping, and keeps gdDir, the remembered slip direction, which the
 * friction force, V and the stop value all read.
 */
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
// Zero counts as -1, so gdDir gets a direction even when the slip is exactly zero.
int sign(double x) { return x > 0 ? 1 : -1; }
Vec3 column(const SqrMat3 &A, int c) {
  Vec3 v;
  for (int r = 0; r < 3; ++r) v(r) = A(r, c);
  return v;
}
double dot(const Vec3 &a, const Vec3 &b) { return a(0) * b(0) + a(1) * b(1) + a(2) * b(2); }
}

DiskContact::DiskContact(const std::string &name) : FrictionalContact(name) {}

DiskContact::~DiskContact() {
  delete fcl;
  delete fdf;
  delete fnil;
  delete ftil;
}

bool DiskContact::hasInequalityLaws() const { return ContactLaws::hasInequalities(fcl, fdf); }

void DiskContact::setNormalForceLaw(GeneralizedForceLaw *law) { ContactLaws::replace(fcl, law, this); }
void DiskContact::setNormalImpactLaw(GeneralizedImpactLaw *law) { ContactLaws::replace(fnil, law, this); }
void DiskContact::setTangentialForceLaw(FrictionForceLaw *law) { ContactLaws::replace(fdf, law, this); }
void DiskContact::setTangentialImpactLaw(FrictionImpactLaw *law) { ContactLaws::replace(ftil, law, this); }

void DiskContact::setDynamicSystemSolver(DynamicSystemSolver *sys) {
  ContourLink::setDynamicSystemSolver(sys);
  ContactLaws::setDynamicSystemSolver({fcl, fdf, fnil, ftil}, sys);
}

void DiskContact::initializeUsingXML(xercesc::DOMElement *element) {
  ContourLink::initializeUsingXML(element);
  setNormalForceLaw(ContactLaws::read<GeneralizedForceLaw>(getRequiredChild(element, jorvakNamespace % "normalForceLaw")));
  auto w = Plexary::wrapElement(element);
  // The impact laws are optional here; one left out stays null until init asks the matching force
  // law for a default.
  if (auto *e = w->getFirstElementChildNamed(jorvakNamespace % "normalImpactLaw"))
    setNormalImpactLaw(ContactLaws::read<GeneralizedImpactLaw>(e));
  setTangentialForceLaw(ContactLaws::read<FrictionForceLaw>(getRequiredChild(element, jorvakNamespace % "tangentialForceLaw")));
  if (auto *e = w->getFirstElementChildNamed(jorvakNamespace % "tangentialImpactLaw"))
    setTangentialImpactLaw(ContactLaws::read<FrictionImpactLaw>(e));
}

void DiskContact::calcSize() {
  // One gap, but two relative velocities and two force entries: normal first, then friction.
  ng = 1;
  ngd = nla = 2;
  updSize = false;
}

void DiskContact::init(InitStage stage, const InitConfigSet &config) {
  if (stage == preInit) {
    if (!fcl || !fdf) throwError("(DiskContact::init): a normal force law and a tangential force law are required");
    if (fdf->getFrictionDirections() > 1) throwError("Spatial friction for disk contacts not yet implemented!");
    // checkActive updates the closed flags in steps 1 to 3 under nN() alone, and set-valued
    // friction depends on those flags. This refusal also fixes the friction column in W at 1.
    if (!nN() && rT())
      throwError("(DiskContact::init): a set-valued tangential force law needs a set-valued normal force law");
    for (Contour *c : contour)
      if (!dynamic_cast<Disk *>(c))
        throwError("(DiskContact::init): both contours must be disks, not " +
                   (c ? c->getClassName() + " \"" + c->getPath() + "\"" : std::string("none")));
    auto *d0 = static_cast<Disk *>(contour[0]), *d1 = static_cast<Disk *>(contour[1]);
    const double ro = std::min(d0->getOuterRadius(), d1->getOuterRadius());
    const double ri = std::max(d0->getInnerRadius(), d1->getInnerRadius());
    // Written as a negated comparison so that NaN radii are refused too; equal radii would make
    // the divisor of rEff zero.
    if (!(ro > ri))
      throwError("(DiskContact::init): the disks have no overlapping annulus: the smaller outer radius " +
                 std::to_string(ro) + " must exceed the larger inner radius " + std::to_string(ri));
    // Mean friction radius under uniform pressure. For ro = 2 and ri = 1 it gives 2/3 · 7/3 =
    // 1.556, slightly more than the middle radius 1.5, because the outer rings have more area; for
    // ri = 0 it is 2/3 · ro.
    rEff = 2.0 / 3.0 * (ro * ro * ro - ri * ri * ri) / (ro * ro - ri * ri);
    // Impact laws missing for set-valued laws: the defaults the laws offer.
    if (nN() && !fnil) {
      GeneralizedImpactLaw *law = fcl->createGeneralizedImpactLaw();
      if (!law) throwError("(DiskContact::init): normal impact law must be defined!");
      setNormalImpactLaw(law);
      msg(Info) << "(DiskContact::init): normal impact law is not defined, using default." << std::endl;
    }
    if (rT() && !ftil) {
      FrictionImpactLaw *law = fdf->createFrictionImpactLaw();
      if (!law) throwError("(DiskContact::init): tangential impact law must be defined!");
      setTangentialImpactLaw(law);
      msg(Info) << "(DiskContact::init): tangential impact law is not defined, using default." << std::endl;
    }
    startRunClosed(true);
    updateGeneralizedNormalForce_ =
        nN() ? &DiskContact::updateGeneralizedNormalForceM : &DiskContact::updateGeneralizedNormalForceS;
    updateGeneralizedTangentialForce_ =
        rT() ? &DiskContact::updateGeneralizedTangentialForceM : &DiskContact::updateGeneralizedTangentialForceS;
    RF.resize(2);
    RM.resize(2);
    iF = RangeV(0, 0);
    iM = RangeV(0, 0);
    // One column each is enough, since the force acts along the normal and the friction moment
    // about that same line.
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
  // Runs after the defaults have been set, so impact laws created at preInit are initialised
  // together with the given ones.
  ContactLaws::init({fcl, fdf, fnil, ftil}, stage, config);
}

// ---- Kinematics --------------------------------------------------------------------------------

void DiskContact::updateGeneralizedPositions() {
  // The frames ask this contact for their positions: mark them current first.
  updrrel = false;
  Disk *disk[2] = {static_cast<Disk *>(contour[0]), static_cast<Disk *>(contour[1])};
  const Vec3 *rR[2];
  const SqrMat3 *A[2];
  for (int k = 0; k < 2; ++k) {
    Frame *R = disk[k]->getFrameOfReference();
    rR[k] = &R->evalPosition();
    A[k] = &R->evalOrientation();
  }
  // Each disk touches with the side that faces the other disk's centre (the side along its
  // axis when the centres lie in one plane across it): a disk resting on another touches
  // with its lower face, whichever way its own axis points.
  Vec3 r[2];
  int side[2];
  for (int k = 0; k < 2; ++k) {
    const SqrMat3 &Ak = *A[k];
    // Projects the line between the centres on the disk's own axis. Take both axes along +z,
    // widths 0.2 and centres at z = 0 and 0.5: disk 0 gets side 1 and touches at 0.1, disk 1 gets
    // side -1 and touches at 0.4.
    double towards = 0;
    for (int i = 0; i < 3; ++i) towards += Ak(i, 2) * ((*rR[1 - k])(i) - (*rR[k])(i));
    side[k] = towards >= 0 ? 1 : -1;
    for (int i = 0; i < 3; ++i) r[k](i) = (*rR[k])(i) + side[k] * disk[k]->getWidth() / 2 * Ak(i, 2);
    cFrame[k]->getOrientation(false) = Ak;
    cFrame[k]->getPosition(false) = r[k];
  }
  // The normal is disk 0's axis turned towards disk 1.
  normalSide = side[0];
  const SqrMat3 &A0 = *A[0];
  // Measured along the turned normal, so a positive value is a gap and a negative one an overlap.
  // The sides at 0.1 and 0.4 give 0.3.
  rrel(0) = normalSide *
            (A0(0, 2) * (r[1](0) - r[0](0)) + A0(1, 2) * (r[1](1) - r[0](1)) + A0(2, 2) * (r[1](2) - r[0](2)));
}

// It does not matter which frame asks: one pass places both, and updrrel keeps the second request
// from repeating it.
void DiskContact::updatePositions(Frame *) {
  if (updrrel) updateGeneralizedPositions();
}

void DiskContact::updateForceDirections() {
  const SqrMat3 &A = cFrame[0]->evalOrientation();
  // normalSide is set along with the frame positions, so the orientation is evaluated first and
  // the sign read afterwards.
  for (int r = 0; r < 3; ++r) DF(r, 0) = DM(r, 0) = normalSide * A(r, 2);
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
  // Positive while the disks move apart, because the normal points from disk 0 to disk 1.
  vrel(0) = sv;
  // The angular speed becomes a slip speed at rEff: a relative turn of 10 with rEff 0.15 gives
  // 1.5. The moment uses the same factor, so slip times friction force equals angular speed times
  // moment.
  vrel(1) = rEff * sw;
  updvrel = false;
}

// ---- Forces ---------------------------------------------------------------------------------

void DiskContact::updateGeneralizedForces() {
  // The normal part goes first because sliding friction is computed from it. The flags are cleared
  // here by the caller, not inside the updates reached through the member pointers.
  if (updlaN) {
    (this->*updateGeneralizedNormalForce_)();
    updlaN = false;
  }
  lambda(0) = generalizedNormalForce;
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
  generalizedNormalForce = (*fcl)(rrel(0), vrel(0));
}

void DiskContact::updateGeneralizedNormalForceM() {
  // An open contact yields zero without asking the solver for laN.
  generalizedNormalForce = state.closedOnVelocity() ? evallaN()(0) : 0;
}

void DiskContact::updateGeneralizedTangentialForceS() {
  if (updlaN) {
    (this->*updateGeneralizedNormalForce_)();
    updlaN = false;
  }
  if (updvrel) updateGeneralizedVelocities();
  vT(0) = vrel(1);
  // The friction law gets the magnitude of the normal force, so the sign of that force cannot turn
  // the friction round.
  lambdaT = (*fdf)(vT, std::fabs(generalizedNormalForce));
}

void DiskContact::updateGeneralizedTangentialForceM() {
  // Three cases: while sticking, friction is an unknown of the solver; while open it is zero;
  // while slipping it is the normal force times the law's ratio at the current slip.
  if (state.sticks()) {
    const Vec &l = evallaT();
    lambdaT(0) = l.size() > 0 ? l(0) : 0;
  } else if (!state.closedOnVelocity())
    lambdaT.init(0);
  else {
    if (updvrel) updateGeneralizedVelocities();
    vT(0) = vrel(1);
    const Vec d = fdf->dlaTdlaN(vT);
    if (updlaN) {
      (this->*updateGeneralizedNormalForce_)();
      updlaN = false;
    }
    lambdaT(0) = generalizedNormalForce * d(0);
    // Near the end of a slip phase vrel(1) can step past zero before the event is handled, and the
    // friction would flip at once. With gdDir = 1, a tiny negative slip, d(0) = 0.3 and a normal
    // force of 100, the 30 is turned back to -30, the value for forward slip.
    if (gdDir * vrel(1) < 0) lambdaT(0) = -lambdaT(0);
  }
}

void DiskContact::updateForce() {
  if (updla) updateGeneralizedForces();
  if (updDF) updateForceDirections();
  for (int r = 0; r < 3; ++r) {
    // The friction entry lambda(1) adds nothing here; it acts purely as a moment in updateMoment.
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
  for (int r = 0; r < 3; ++r) f(r) = DF(r, 0) * generalizedNormalForce;
  Vec3 m;
  // Sticking friction of a set-valued law is an unknown that enters through its column of W, so it
  // is kept out of h.
  if (!rT() || !state.sticks()) {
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
  if (nN() && laSize > 0) {
    Vec3 f;
    for (int r = 0; r < 3; ++r) f(r) = DF(r, 0);
    addToColumn(W[j][0], j, 0, 0, &f, nullptr, -1);
    addToColumn(W[j][1], j, 1, 0, &f, nullptr, 1);
  }
  // The column exists while friction has its own unknown. It holds a moment of rEff per unit of
  // friction force, with opposite signs on the two disks.
  if (rT() && laSize > 1) {
    Vec3 m;
    for (int r = 0; r < 3; ++r) m(r) = rEff * DM(r, 0);
    addToColumn(W[j][0], j, 0, 1, nullptr, &m, -1);
    addToColumn(W[j][1], j, 1, 1, nullptr, &m, 1);
  }
}

void DiskContact::updateV(int j) {
  // V is needed just for slip under a set-valued normal law. There friction has no unknown of its
  // own but must follow the normal one, so it goes into the normal's column 0. When sticking, W
  // already carries it.
  if (!state.closedOnVelocity() || (state.sticks() && rT()) || !nN() || laSize == 0) return;
  if (updvrel) updateGeneralizedVelocities();
  if (updDF) updateForceDirections();
  vT(0) = vrel(1);
  const Vec d = fdf->dlaTdlaN(vT);
  Vec3 c;
  // Applies the same reversal by gdDir as updateGeneralizedTangentialForceM; the two have to
  // agree, or the solver would work with friction of the other sign.
  for (int r = 0; r < 3; ++r) c(r) = rEff * d(0) * DM(r, 0) * (gdDir * vrel(1) < 0 ? -1 : 1);
  addToColumn(V[j][0], j, 0, 0, nullptr, &c, -1);
  addToColumn(V[j][1], j, 1, 0, nullptr, &c, 1);
}

void DiskContact::updatewb() {
  if (updDF) updateForceDirections();
  if (nN() && wb.size() > 0) {
    const Vec3 &a0 = cFrame[0]->evalGyroscopicAccelerationOfTranslation();
    const Vec3 &a1 = cFrame[1]->evalGyroscopicAccelerationOfTranslation();
    for (int r = 0; r < 3; ++r) wb(0) += DF(r, 0) * (a1(r) - a0(r));
  }
  // The friction entry sits behind the normal one and exists only while sticking, hence the size
  // test. It is scaled by rEff to match vrel(1).
  if (rT() && state.sticks() && wb.size() > nN()) {
    const Vec3 &a0 = cFrame[0]->evalGyroscopicAccelerationOfRotation();
    const Vec3 &a1 = cFrame[1]->evalGyroscopicAccelerationOfRotation();
    for (int r = 0; r < 3; ++r) wb(nN()) += rEff * DM(r, 0) * (a1(r) - a0(r));
  }
}

// ---- Stop vector, activity --------------------------------------------------------------------

double DiskContact::slidingStopValue() {
  if (updvrel) updateGeneralizedVelocities();
  // Positive while the slip keeps the direction gdDir, and zero when it comes to rest: gdDir = -1
  // with vrel(1) = -0.2 gives 0.2.
  return gdDir * vrel(1);
}

bool DiskContact::updateStopVectorParameters() {
  noteStickSpeed();
  noteNormalMotion();
  if (state.closedOnVelocity() && !state.sticks()) {
    if (updvrel) updateGeneralizedVelocities();
    // Aligning gdDir with the present slip makes slidingStopValue start out non-negative.
    gdDir = vrel(1) > 0 ? 1 : -1;
  }
  return false;
}

// The steps build on each other: 1 judges the gap, 2 the velocities, 3 the velocities after an
// impact, 4 the accelerations, and 8 acts on the stop entries marked in jsv. Steps 5 to 7 are
// passed on to checkActiveAtEvent.
void DiskContact::checkActive(int j) {
  switch (j) {
    case 1:
      if (nN()) {
        if (updrrel) updateGeneralizedPositions();
        state.setClosedOnPosition(fcl->isClosed(rrel(0), gTol), rT());
      }
      break;
    case 2:
      if (nN()) {
        // Stays 0 for a contact open in position, so closing in velocity requires closing in
        // position first.
        int b = 0;
        if (state.closed()) {
          if (updvrel) updateGeneralizedVelocities();
          b = fcl->isClosed(vrel(0), gdTol) ? 1 : 0;
        }
        state.setClosedOnVelocity(b);
        if (rT()) {
          if (updvrel) updateGeneralizedVelocities();
          vT(0) = vrel(1);
          if (state.closedOnVelocity() && fdf->isSticking(vT, gdTol))
            state.stick();
          else {
            if (state.closedOnVelocity()) gdDir = sign(vrel(1));
            state.slip();
          }
        }
      }
      break;
    case 3:
      if (!state.closed()) break;
      if (nN()) {
        state.setClosedOnVelocity(staysClosedAfterImpact(evalgdnN()(0)));
      }
      if (rT()) {
        if (state.closedOnVelocity() && fdf->isSticking(evalgdnT(), gdTol))
          state.stick();
        else {
          // gdnT is current here: with the contact closed on velocity, the condition above has
          // already called evalgdnT.
          if (state.closedOnVelocity()) gdDir = sign(gdnT(0));
          state.slip();
        }
      }
      break;
    case 4:
      if (!state.closed() || !state.closedOnVelocity()) break;
      // Set before the friction part, which reads this flag and cannot stay stuck once the normal
      // contact lets go.
      if (nN()) state.setClosedOnAcceleration(fcl->isClosed(evalgddN()(0), gddTol));
      if (rT()) {
        if (!state.closedOnAcceleration())
          state.setStickingOnAcceleration(false);
        else if (state.sticks()) {
          if (fdf->isSticking(evalgddT(), gddTol))
            state.setStickingOnAcceleration(true);
          else {
            state.setStickingOnAcceleration(false);
            // A contact just breaking loose has no slip velocity yet, so the direction comes from
            // its tangential acceleration.
            gdDir = sign(gddT(0));
          }
        }
      }
      break;
    case 5:
    case 6:
    case 7:
      checkActiveAtEvent(j);
      break;
    case 8:
      if (nN() && jsv(0) && state.root() == 1 && normalJump() > 0) {
        // Its base dropped away or stopped under it: it leaves as it moves. Or its gap drifted
        // off: it stays, and the event's projection takes it back.
        if (leftByItsBase()) state.open();
      } else if (nN() && jsv(0) && state.root() == 1)
        state.letGoOnAcceleration();
      // Friction's stop entry follows the normal one, at nN(). This runs after the normal part,
      // which may have opened the contact.
      if (rT() && jsv(nN()) && state.root() == 1) {
        if (stickingSlipSpeed() > 0) {
          // Its base jumped under it: it slips at the velocity it has.
          state.slip();
          gdDir = vrel(1) > 0 ? 1 : -1;
        } else {
          state.setStickingOnAcceleration(false);
          gdDir = sign(evalgddT()(0));
        }
      }
      break;
    default:
      throwError("Internal error");
  }
}

// Gives the same value as vrel(0) but leaves vrel and updvrel untouched. updateForceDirections is
// called for its side effect of bringing normalSide up to date.
double DiskContact::normalVelocity() {
  if (updDF) updateForceDirections();
  const Vec3 &v0 = cFrame[0]->evalVelocity(), &v1 = cFrame[1]->evalVelocity();
  Vec3 d;
  for (int i = 0; i < 3; ++i) d(i) = v1(i) - v0(i);
  return normalSide * dot(column(cFrame[0]->evalOrientation(), 2), d);
}

} // namespace Jorvak
