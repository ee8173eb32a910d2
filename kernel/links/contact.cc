/*
 * Joins two contours through one contact kinematics and up to four laws, normal and tangential,
 * each for force and impact, and spreads them over a vector of single contacts, one per possible
 * contact point. init resolves the contour paths, then at preInit settles the laws, chooses the
 * kinematics for the contour pair and builds the points, which share the laws and kinematics that
 * this object owns. From then on, an evaluation of the positions is one call of the kinematics for
 * the whole vector, while settings and state references are passed on point by point. The checks
 * of the start state compare each gap with the position tolerance and warn or throw, depending on
 * the law, the depth and the initial projection.
 */
#include "kernel/links/contact.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <typeinfo>
#include <vector>

#include "kernel/contact_kinematics/contact_kinematics.h"
#include "kernel/contact_kinematics/spatial_contour_spatial_contour.h"
#include "kernel/contours/contour.h"
#include "kernel/contact_kinematics/contact_pairing.h"
#include "kernel/contours/circle.h"
#include "kernel/contours/compound_contour.h"
#include "kernel/contours/gear_contour.h"
#include "kernel/contours/nurbs_contours.h"
#include "kernel/contours/planar_contour.h"
#include "kernel/contours/plane.h"
#include "kernel/contours/point.h"
#include "kernel/contours/sphere.h"
#include "kernel/bodies/contour_frame.h"
#include "kernel/bodies/rigid_body.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/admissible.h"
#include "kernel/core/namespace.h"
#include "kernel/core/system_membership.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/xml_util.h"
#include "kernel/laws/constitutive_laws.h"
#include "kernel/links/contact_laws.h"
#include "kernel/laws/regularized_laws.h"
#include "matrix/linear_algebra.h"
#include "xmlhelper/dom.h"

using namespace talvix;

namespace Jorvak {

// Makes the class known to the object factory under its XML name, so that a model file can create
// it.
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, Contact)

Contact::Contact(const std::string &name) : SingleContactGroup(name) {}

// The laws and the kinematics are deleted here and nowhere else, although each single contact
// holds the same pointers. The points are destroyed after this body has run, so their destructors
// must not touch a law. Optional laws may be null, which delete accepts.
Contact::~Contact() {
  delete contactKinematics;
  delete fcl;
  delete fdf;
  delete fnil;
  delete ftil;
}

// A law handed to one of these setters belongs to the contact, whose destructor deletes it: it
// must come from new and must not be given to a second contact. init uses the same setters for the
// default impact laws.
void Contact::setNormalForceLaw(GeneralizedForceLaw *law) { ContactLaws::replace(fcl, law, this); }
void Contact::setNormalImpactLaw(GeneralizedImpactLaw *law) { ContactLaws::replace(fnil, law, this); }
void Contact::setTangentialForceLaw(FrictionForceLaw *law) { ContactLaws::replace(fdf, law, this); }
void Contact::setTangentialImpactLaw(FrictionImpactLaw *law) { ContactLaws::replace(ftil, law, this); }

// A kinematics set here before preInit takes precedence: init chooses one by contour type only if
// there is none.
void Contact::setContactKinematics(ContactKinematics *ck) {
  install(contactKinematics, ck, this, nullptr, "contact kinematics");
}

int Contact::getFrictionDirections() const { return fdf ? fdf->getFrictionDirections() : 0; }
bool Contact::isSetValued() const { return (fcl && fcl->isSetValued()) || (fdf && fdf->isSetValued()); }
// Not the negation of isSetValued: this asks the normal law alone. A regularized normal law beside
// set-valued friction makes both true.
bool Contact::isSingleValued() const { return !fcl || !fcl->isSetValued(); }
bool Contact::hasInequalityLaws() const { return ContactLaws::hasInequalities(fcl, fdf); }

void Contact::setDynamicSystemSolver(DynamicSystemSolver *sys) {
  Link::setDynamicSystemSolver(sys);
  // Before preInit there are no points yet, so this reaches none of them; init hands the solver to
  // the points it builds.
  each([sys](SingleContact &sc) { sc.setDynamicSystemSolver(sys); });
  ContactLaws::setDynamicSystemSolver({fcl, fdf, fnil, ftil}, sys);
}

// connect and normalForceLaw are required, the other children are optional, and a missing one
// leaves its member as it was. The contour paths are only stored here, because the contours they
// name may not exist yet; init looks them up.
void Contact::initializeUsingXML(xercesc::DOMElement *element) {
  Link::initializeUsingXML(element);
  auto w = Plexary::wrapElement(element);
  auto child = [&w](const char *name) { return w->getFirstElementChildNamed(jorvakNamespace % name); };
  auto c = Plexary::wrapElement(getRequiredChild(element, jorvakNamespace % "connect"));
  saved_ref1 = c->hasAttribute("ref1") ? c->getAttribute("ref1") : "";
  saved_ref2 = c->hasAttribute("ref2") ? c->getAttribute("ref2") : "";
  setNormalForceLaw(ContactLaws::read<GeneralizedForceLaw>(getRequiredChild(element, jorvakNamespace % "normalForceLaw")));
  if (auto *e = child("normalImpactLaw")) setNormalImpactLaw(ContactLaws::read<GeneralizedImpactLaw>(e));
  if (auto *e = child("tangentialForceLaw")) setTangentialForceLaw(ContactLaws::read<FrictionForceLaw>(e));
  if (auto *e = child("tangentialImpactLaw")) setTangentialImpactLaw(ContactLaws::read<FrictionImpactLaw>(e));
  if (auto *e = child("globalSearch")) globalSearch = Plexary::wrapElement(e)->getText<bool>();
  if (auto *e = child("initialGlobalSearch")) initialGlobalSearch = Plexary::wrapElement(e)->getText<bool>();
  if (auto *e = child("initialGuess")) {
    VecV v;
    readMatrixText(e, v);
    requireFinite(e, v);
    // The text is read as a vector but kept as a matrix of one column, the form in which init
    // hands it to the kinematics.
    initialGuess <<= MatV(v.size(), 1);
    for (int i = 0; i < v.size(); ++i) initialGuess(i, 0) = v(i);
  }
  // The limit is the one setTolerance keeps: strictly above zero.
  if (auto *e = child("tolerance")) tolerance = readAbove(e, 0);
  if (auto *e = child("maximumNumberOfContacts"))
    maximumNumberOfContacts = Plexary::wrapElement(e)->getText<int>();
}

// Chooses the kinematics for the contour pair and stores it without looking at the old pointer, so
// it may run only while none is set. The dynamic types of the contours decide, not their declared
// ones.
void Contact::createContactKinematics() {
  Contour *c1 = contour[0], *c2 = contour[1];
  const std::type_info &T1 = typeid(*c1), &T2 = typeid(*c2);
  // Each contour is asked with its own type first, then each with the types swapped, and the first
  // hit wins. A pairing registered with only one of the two contours, or in only one order, is
  // therefore still found.
  ContactKinematics *ck = c1->findContactPairingWith(T1, T2);
  if (!ck) ck = c2->findContactPairingWith(T2, T1);
  if (!ck) ck = c1->findContactPairingWith(T2, T1);
  if (!ck) ck = c2->findContactPairingWith(T1, T2);
  // The general search looks for an isolated point where the surfaces meet; two planes meet in
  // an area or not at all, and the search would fail at its first step with a singular matrix.
  if (!ck && dynamic_cast<Plane *>(c1) && dynamic_cast<Plane *>(c2))
    throwError("There is no contact kinematics for the contours " + c1->getPath() + " (" + c1->getClassName() +
               ") and " + c2->getPath() + " (" + c2->getClassName() +
               "): two planes touch in an area or not at all, with no contact point to follow.");
  // Throws for contours that the general search cannot follow; on return with no pairing found,
  // the fallback below is allowed.
  if (!ck) refuseGeneralSearch(*c1, *c2);
  // Only a kinematics found by type is checked here. It is not yet stored in the member, so the
  // destructor would not free it, and it has to be deleted before the throw.
  if (ck) {
    const std::string why = unservedSide(*c1, *c2);
    if (!why.empty()) {
      delete ck;
      throwError("The contact cannot take the contours " + c1->getPath() + " (" + c1->getClassName() + ") and " +
                 c2->getPath() + " (" + c2->getClassName() + "): " + why + ".");
    }
  }
  if (!ck) ck = new ContactKinematicsSpatialContourSpatialContour;
  contactKinematics = ck;
  ck->setOwner(this);
}

namespace {

// Why the general search cannot serve a contour, or empty: it follows the closest points of
// two surfaces of two parameters each, on their outer sides.
std::string unsearchable(Contour &c) {
  const std::string type = fixXMLLocalName(c.getClassName());
  // Points and curves have fewer than two surface parameters, so there is nothing for the search
  // to vary.
  if (dynamic_cast<Point *>(&c) || dynamic_cast<Line *>(&c) || dynamic_cast<Circle *>(&c) ||
      dynamic_cast<Edge *>(&c) || dynamic_cast<PlanarContour *>(&c) || dynamic_cast<PlanarNurbsContour *>(&c))
    return "a " + type + " has no surface of two parameters";
  if (dynamic_cast<CompoundContour *>(&c)) return "a " + type + " is paired element by element";
  if (dynamic_cast<GearContour *>(&c)) return "a " + type + " meshes only through the kinematics of a gear pair, which choose the tooth flank it shows";
  // Only the hollow cylinder is refused. A solid one falls through to the empty result and can be
  // searched, since its contact side is the outer one.
  if (auto *z = dynamic_cast<Cylinder *>(&c); z && !z->getSolid())
    return "it would take the hollow " + type + " (solid 0) for a solid one";
  return "";
}

// Joins names into a phrase: A; A and B; A, B and C. The test for the first name comes before the
// one for the last, so a single name gets no "and".
std::string listOf(const std::vector<std::string> &names) {
  if (names.empty()) return "no other contour";
  std::string s;
  for (size_t i = 0; i < names.size(); ++i) s += (i == 0 ? "" : (i + 1 == names.size() ? " and " : ", ")) + names[i];
  return s;
}

} // namespace

// Returns silently if both contours can be searched. Otherwise it throws with the first reason
// found and lists for both contours the types they can be paired with, so that the user can pick
// another contour.
void Contact::refuseGeneralSearch(Contour &c1, Contour &c2) {
  std::string why = unsearchable(c1);
  if (why.empty()) why = unsearchable(c2);
  if (why.empty()) return;
  const auto offered = [](Contour &c) {
    return "a " + fixXMLLocalName(c.getClassName()) + " with " + listOf(pairedContourTypes(typeid(c)));
  };
  throwError("There is no contact kinematics for the contours " + c1.getPath() + " (" + c1.getClassName() + ") and " +
             c2.getPath() + " (" + c2.getClassName() + "), and the general search cannot take them: " + why +
             ". Contacts are offered for " + offered(c1) + "; for " + offered(c2) + ".");
}

void Contact::connect(Contour *contour0, Contour *contour1) { connectPair(*this, contour, contour0, contour1, "contour"); }

void Contact::refuseElementsOfOtherSystems(const DynamicSystemSolver *system) const {
  refusePairOfOtherSystems(*this, system, contour, "contour");
}

// Does not look at whether the force law is regularized: the caller must have established that.
// Without an impact law there is nothing to refuse.
void Contact::refuseImpactLawBesideRegularizedLaw(const Law *forceLaw, const Law *impactLaw, const char *direction) const {
  if (!impactLaw)
    return;
  auto name = [](const Law *law) {
    std::string n = law->getClassName();
    // Drops the namespace by cutting after the last colon: "Jorvak::X" becomes "X", and a name
    // without a colon stays whole.
    return n.substr(n.rfind(':') == std::string::npos ? 0 : n.rfind(':') + 1);
  };
  throwError(std::string("The ") + direction + " impact law \"" + name(impactLaw) + "\" acts only beside a set-valued " +
             direction + " force law, but the " + direction + " force law \"" + name(forceLaw) +
             "\" is regularized: the impact law would be ignored. Remove the " + direction +
             " impact law, or choose a set-valued " + direction + " force law.");
}

// The stages build on each other: the contours stand after resolveStringRef, the laws, the
// kinematics and the points after preInit. Each branch passes the stage on to the base class and,
// once they exist, to the points. The laws get every stage at the very end, including preInit, so
// that default laws created there are initialized too.
void Contact::init(InitStage stage, const InitConfigSet &config) {
  if (stage == resolveStringRef) {
    if (!saved_ref1.empty() && !saved_ref2.empty()) {
      Contour *c2 = getByPath<Contour>(saved_ref2);
      connect(getByPath<Contour>(saved_ref1), c2);
    }
    // The checks below dereference both contours, so this one comes first. With only one path
    // given, nothing has been connected above, and the contact ends here unless it was connected
    // in code.
    if (!contour[0] || !contour[1]) throwError("Not all connections are given!");
    refuseElementsOfOtherSystems(dynamicSystemSolver);
    // Comes before the test for a common body, which a contour paired with itself would also meet,
    // but with a less fitting message.
    if (!saved_ref2.empty() && contour[0] == contour[1])
      refuseConnectionToItself(*this, *contour[0], "contour", "contours");
    // Two contours of one rigid body never move relative to each other.
    if (auto *body = dynamic_cast<RigidBody *>(contour[0]->getParent()); body && body == contour[1]->getParent())
      throwError("The contact connects two contours of one rigid body, " + contour[0]->getPath() + " and " +
                 contour[1]->getPath() + ": they never move relative to each other, so the contact could neither "
                 "open nor close. Connect contours of two bodies, or of a body and its surroundings.");
    Link::init(stage, config);
  } else if (stage == preInit) {
    Link::init(stage, config);
    if (!fcl) throwError("(Contact::init): normal force law must be defined!");
    // A friction impact law takes its number of directions from the friction law.
    if (ftil && !fdf) throwError("(Contact::init): a tangential impact law needs a tangential force law!");
    // Remembered before a default may fill ftil, so that the check of the friction directions
    // below can tell a law the user gave from one made here.
    FrictionImpactLaw *givenImpactLaw = ftil;
    // Both refusals come before the defaults, which are made only beside set-valued force laws. An
    // impact law found beside a regularized one was therefore given by the user.
    if (!fcl->isSetValued())
      refuseImpactLawBesideRegularizedLaw(fcl, fnil, "normal");
    if (fdf && !fdf->isSetValued())
      refuseImpactLawBesideRegularizedLaw(fdf, ftil, "tangential");
    // The force law supplies its own matching default; a UnilateralConstraint gives a Newton
    // impact with restitution 0. A force law that returns null has no default, and the user must
    // name an impact law.
    if (fcl->isSetValued() && !fnil) {
      GeneralizedImpactLaw *law = fcl->createGeneralizedImpactLaw();
      if (!law) throwError("(Contact::init): normal impact law must be defined!");
      setNormalImpactLaw(law);
      msg(Info) << "(Contact::init): normal impact law is not defined, using default." << std::endl;
    }
    if (fdf && fdf->isSetValued() && !ftil) {
      FrictionImpactLaw *law = fdf->createFrictionImpactLaw();
      if (!law) throwError("(Contact::init): tangential impact law must be defined!");
      setTangentialImpactLaw(law);
      msg(Info) << "(Contact::init): tangential impact law is not defined, using default." << std::endl;
    }
    if (!contactKinematics) createContactKinematics();
    contactKinematics->setGlobalSearch(globalSearch);
    contactKinematics->setInitialGlobalSearch(initialGlobalSearch);
    // A negative maximum means that none was given, so the kinematics keeps its own number. Zero
    // is passed on and leaves the contact without points.
    if (maximumNumberOfContacts >= 0) contactKinematics->setMaximumNumberOfContacts(maximumNumberOfContacts);
    contactKinematics->assignContours(contour[0], contour[1]);
    contactKinematics->setTolerance(tolerance);
    if (fcl->isSetValued() && contactKinematics->seesPenetrationOnly())
      warnAtElement("The contact pairs " + contour[0]->getPath() + " with " + contour[1]->getPath() +
                    ", a pair with a polynomial frustum that sees the other contour only once it is inside the "
                    "frustum (its gap is 1 outside, with no approach to follow): with a set-valued "
                    "normal force law the contact closes only at a state inside, and a step that carries it through "
                    "the wall passes it unseen. Set the integrator's maximumStepSize below the wall's depth over the "
                    "speed it is met at, or take a regularized normal force law.");
    if (fdf)
      ContactLaws::checkFrictionDirections(contour[0], contour[1], contactKinematics->getTangentialDirections(), fdf,
                                           fdf->getFrictionDirections(), givenImpactLaw,
                                           givenImpactLaw ? givenImpactLaw->getFrictionDirections() : 0);
    // A kinematics that allows no contact point (a maximum of zero or below) gets no single
    // contact; a negative size must not reach the vector.
    const int n = std::max(contactKinematics->getMaximumNumberOfContacts(), 0);
    // Built in place: single contacts are not copied.
    contacts = std::vector<SingleContact>(n);
    for (int i = 0; i < n; ++i) {
      SingleContact &sc = contacts[i];
      // One point is called name_0; several are called name_0_0, name_0_1 and so on, which keeps
      // their names distinct.
      sc.setName(name + "_0" + (n > 1 ? "_" + std::to_string(i) : std::string()));
      sc.connect(contour[0], contour[1]);
      sc.setPlotFeatureTables(plotFeature, plotFeatureForChildren);
      handOnPlotFeatures();
      // The points keep tolerances, correction values and rMax of their own, so what was set on
      // the contact before preInit has to be copied to each.
      sc.setGeneralizedRelativePositionTolerance(gTol);
      sc.setGeneralizedRelativeVelocityTolerance(gdTol);
      sc.setGeneralizedRelativeAccelerationTolerance(gddTol);
      sc.setGeneralizedForceTolerance(laTol);
      sc.setGeneralizedImpulseTolerance(LaTol);
      sc.setGeneralizedRelativePositionCorrectionValue(gCorr);
      sc.setGeneralizedRelativeVelocityCorrectionValue(gdCorr);
      sc.setrMax(rMax);
    }
    // One law serves the points together, so it takes the tolerance once, here. It scales the
    // speed below which restitution fades: at 1e-13 a limit of 0.01 acts as 1e-5. A contact with a
    // regularized normal law has no impact law.
    if (fnil) fnil->takeVelocityTolerance(gdTol);
    // A second pass, once the points carry their settings: each gets its surroundings, the shared
    // laws and the kinematics before its own init runs with them.
    for (auto &sc : contacts) {
      sc.setParent(this);
      sc.setDynamicSystemSolver(dynamicSystemSolver);
      sc.setNormalForceLaw(fcl);
      sc.setNormalImpactLaw(fnil);
      sc.setTangentialForceLaw(fdf);
      sc.setTangentialImpactLaw(ftil);
      // The distance from the start of the vector is the point's index, by which the shared
      // kinematics tells the points apart.
      sc.setKinematics(contactKinematics, static_cast<int>(&sc - contacts.data()));
      sc.init(stage, config);
    }
  } else if (stage == plotting) {
    // Calls Element::init and passes over Link::init, which the other stages use, so that Link's
    // own work for this stage is left out.
    Element::init(stage, config);
    each([&](SingleContact &sc) { sc.init(stage, config); });
  } else {
    Link::init(stage, config);
    each([&](SingleContact &sc) { sc.init(stage, config); });
    // The kinematics may be missing here: it is created only at preInit, and stages before that
    // also take this branch.
    if (contactKinematics) contactKinematics->setInitialGuess(initialGuess);
  }
  ContactLaws::init({fcl, fdf, fnil, ftil}, stage, config);
}

void Contact::updateGeneralizedPositions() {
  // Cleared first: the kinematics may ask the contact frames, which ask this contact.
  updrrel = false;
  // Each evaluation starts from the frames' rates; a kinematics that writes a gap of its own
  // says its rate (ContactPoint::setWrittenGapRate).
  each([](SingleContact &sc) { sc.takeGapRateFromFrames(); });
  ContactLaws::locatedKinematics(*this, contour[0], contour[1], [this] { contactKinematics->updateg(contacts); });
}

namespace {

// ∫ from g (< 0) to 0 of the law's force at rest: the work it does as the penetration opens.
// Composite Simpson over 64 intervals, exact for the linear laws' quadratic energy.
double storedEnergy(GeneralizedForceLaw &law, double g) {
  // Simpson's rule needs an even number of intervals; the inner points are weighted 4, 2, 4 and so
  // on. The law is asked at zero velocity, so damping does not enter. With a force of 1000·depth
  // and g = -0.01, the result is 0.5·1000·0.01² = 0.05.
  const int n = 64;
  const double h = -g / n;
  double sum = law(g, 0) + law(0, 0);
  for (int k = 1; k < n; ++k) sum += (k % 2 ? 4 : 2) * law(g + k * h, 0);
  return sum * h / 3;
}

// The gap (≤ 0) at which the law's force at rest is `force` (> 0), by bisection; the law's force
// grows with the depth.
double gapOfForce(GeneralizedForceLaw &law, double force, double below) {
  // Kept below zero, because doubling zero would never reach a depth. The doubling then finds a
  // bracket: with 1000 per metre, a force of 5 and a start at -0.001, it stops at -0.008, and the
  // bisection between there and 0 closes in on -0.005. Both loops are capped, so they end even if
  // the force is never reached.
  double deep = std::min(below, -1e-12);
  for (int i = 0; i < 200 && law(deep, 0) < force; ++i) deep *= 2;
  double shallow = 0;
  for (int i = 0; i < 200 && shallow - deep > 1e-15 * -deep; ++i) {
    const double mid = 0.5 * (deep + shallow);
    (law(mid, 0) < force ? shallow : deep) = mid;
  }
  return 0.5 * (deep + shallow);
}

} // namespace

// Estimates the energy the normal law would hold if the given points rested under the present
// loads. It solves for the forces that make their normal accelerations vanish, turns each force
// into a gap and adds up the work stored there. The loads are the whole of h without the normal
// forces of these points.
double Contact::staticRestEnergy(const std::vector<SingleContact *> &points) {
  // W: the generalized direction of each point's normal force (its share of h per newton).
  DynamicSystemSolver &s = *dynamicSystemSolver;
  const int n = s.gethSize(0), k = static_cast<int>(points.size());
  Mat W(n, k, INIT, 0.);
  Vec hOther = s.evalh(0);
  for (int c = 0; c < k; ++c) {
    SingleContact &sc = *points[c];
    const Mat3xV &D = sc.evalGlobalForceDirection();
    for (int i = 0; i < 2; ++i) {
      const Mat3xV &JT = sc.getContourFrame(i)->evalJacobianOfTranslation(0);
      // A contour's share goes to its own block of h. The smaller of the block's size and the
      // Jacobian's column count bounds the loop, so that neither is read or written past its end.
      const int at = sc.getContour(i)->gethInd(0), size = std::min(sc.getContour(i)->gethSize(0), JT.cols());
      // The normal force acts on the two contours in opposite directions: minus on the first, plus
      // on the second. The first column of D is the normal.
      for (int j = 0; j < size; ++j) W(at + j, c) += (i ? 1 : -1) * (JT(0, j) * D(0, 0) + JT(1, j) * D(1, 0) + JT(2, j) * D(2, 0));
    }
    // h already contains the force the law exerts at the start depth. It is taken out here, since
    // the rest force is the unknown of the system below.
    const double force = sc.evalGeneralizedNormalForce();
    for (int j = 0; j < n; ++j) hOther(j) -= W(j, c) * force;
  }
  // At rest the points' normal accelerations vanish: W^T M^-1 (hOther + W la) = 0.
  Mat MinvW(W);
  // solveMinv leaves its result in its argument, so it works on separate variables: W itself is
  // still needed for the products with its transpose.
  Vec MinvH(hOther);
  s.solveMinv(MinvW);
  s.solveMinv(MinvH);
  SqrMat G(k, INIT, 0.);
  Vec b(k, INIT, 0.);
  for (int r = 0; r < k; ++r) {
    // b = -W^T M^-1 hOther and G = W^T M^-1 W, so that G la = b is the rest condition.
    for (int j = 0; j < n; ++j) b(r) -= W(j, r) * MinvH(j);
    for (int c = 0; c < k; ++c)
      for (int j = 0; j < n; ++j) G(r, c) += W(j, r) * MinvW(j, c);
  }
  int info = 0;
  const Vec la = slvLU(G, b, info);
  // A singular G, as when several points bear on the same motion, gives no unique distribution of
  // forces. The energy at rest then counts as 0, and the caller compares the stored energy with
  // nothing.
  if (info != 0) return 0;
  double energy = 0;
  // A point that would have to pull to stay at rest bears no load there and adds no energy.
  for (int c = 0; c < k; ++c)
    if (la(c) > 0) energy += storedEnergy(*fcl, gapOfForce(*fcl, la(c), points[c]->getGeneralizedRelativePosition()(0)));
  return energy;
}

void Contact::warnOfPenetratedStart() {
  // Meant for the regularized unilateral law alone: it turns a start penetration into a spring
  // force. Set-valued laws are handled by refuseStartInside.
  if (!fcl || !dynamic_cast<RegularizedUnilateralConstraint *>(fcl) || contacts.empty()) return;
  // Brings the gaps up to date first, since the loops here and in staticRestEnergy read them
  // through the plain getter.
  evalGeneralizedRelativePosition();
  double deepest = 0, energy = 0;
  std::vector<SingleContact *> penetrated;
  for (auto &sc : contacts) {
    const double g = sc.getGeneralizedRelativePosition()(0);
    // Written as a negation so that a NaN gap is skipped as well.
    if (!(g < -gTol)) continue;
    penetrated.push_back(&sc);
    deepest = std::min(deepest, g);
    energy += storedEnergy(*fcl, g);
  }
  if (penetrated.empty()) return;
  // A start at (or short of) the static rest under its loads releases nothing: the loads hold it.
  const double rest = staticRestEnergy(penetrated);
  // The small relative margin keeps a start placed exactly at its static rest from warning through
  // rounding in the integration and the bisection.
  if (!(energy > rest * (1 + 1e-6))) return;
  std::ostringstream text;
  text.precision(6);
  text << "The contact starts penetrated by " << -deepest << " (gap " << deepest << " at ";
  if (contacts.size() > 1) text << penetrated.size() << " of " << contacts.size() << " points, the deepest";
  else text << "its point";
  text << "; tolerance " << gTol << "): its normal force law stores " << energy << " J there, " << energy - rest
       << " J more than at its static rest under the start's loads, which the start releases into the motion. "
          "Start the contours touching, apart or at that rest.";
  warnAtElement(text.str());
}

namespace {

// How deep behind a contour a start still counts as come from its outside: its thickness,
// but a `Plane` has none (its pairs meet it at any depth) and a `Point` is no contour a point
// gets behind (its pair's other contour decides).
double depthHeld(const Contour *c) {
  // A Plate is a Plane by type but does have a thickness, so it is let through to the last line.
  if (dynamic_cast<const Plane *>(c) && !dynamic_cast<const Plate *>(c)) return 0;
  // Infinity never wins the minimum taken by the caller, so the other contour's depth decides.
  if (dynamic_cast<const Point *>(c)) return std::numeric_limits<double>::infinity();
  return c->getThickness();
}

} // namespace

// Looks at set-valued normal laws only, since a regularized one pushes back from any depth. For
// each point inside beyond the tolerance it warns or throws; the parameter tells whether the
// initial projection is on.
void Contact::refuseStartInside(bool projected) {
  if (!fcl || !fcl->isSetValued()) return;
  // A start within the thickness behind the contour counts as come from its outside, so the
  // contact holds it there; deeper, it came from behind, and a contour met at any depth (a
  // plane) would hold a point the pair's search passes through from there.
  const double held = contour[0] && contour[1] ? std::min(depthHeld(contour[0]), depthHeld(contour[1])) : 0;
  // Two points give an infinite depth, which would accept any start; it is replaced by 0, so
  // nothing is held.
  const double thickness = std::isfinite(held) ? held : 0;
  for (auto &sc : contacts) {
    // Only a point whose kinematics is marked as out of date is evaluated again before its gap is
    // read.
    if (sc.getUpdaterrel()) sc.updateGeneralizedPositions();
    const double g = sc.normalGap();
    if (!(g < -gTol)) continue;
    const std::string where = contacts.size() > 1 ? "its point " + sc.getName() : std::string("its point");
    std::ostringstream text;
    text.precision(6);
    // The only tolerated case: active, no projection, and no deeper than the thickness. With a
    // thickness of 0.01, a gap of -0.004 warns and the loop goes on to the remaining points, while
    // -0.02 falls through to the error.
    if (sc.isActive() && !projected && !(g < -thickness)) {
      text << "The contact starts " << -g << " m inside its contour (gap " << g << " at " << where << ", tolerance "
           << gTol << "), within the contours' thickness " << thickness
           << ": it counts as touching and is held at that depth, since the initial projection is off.";
      warnAtElement(text.str());
      continue;
    }
    text << "The contact starts " << -g << " m deep inside its contour (gap " << g << " at " << where << ", tolerance "
         << gTol << "), ";
    if (!sc.isActive())
      text << "deeper than the initial projection undoes (the point separates at the start, so the projection leaves "
              "it there)";
    else if (projected)
      text << "deeper than the initial projection undoes";
    else
      text << "deeper than the contours' thickness " << thickness << " with the initial projection off";
    text << ": the contact would never act and the contours would pass through each other. Start the contours "
            "touching or apart.";
    throwError(text.str());
  }
}

// How far a gap may be off through the integrator's tolerances on the positions. It grows with the
// distance of the contact frames from the origin: 1e-6 for both tolerances and a farthest frame at
// 10 gives 1.1e-5. Without an inequality in the normal direction the allowance is 0.
double Contact::gapErrorAllowedBy(double aTol, double rTol) {
  if (!fcl || !fcl->isSetValued() || fcl->isBilateral()) return 0;
  double farthest = 0;
  for (auto &sc : contacts)
    for (int i = 0; i < 2; ++i) farthest = std::max(farthest, nrm2(sc.getContourFrame(i)->evalPosition()));
  return aTol + rTol * farthest;
}

// Points that are not active on velocity level are passed over. The index goes along because the
// one kinematics serves every point.
void Contact::updatewb() {
  for (int i = 0; i < static_cast<int>(contacts.size()); ++i)
    if (contacts[i].getgdActive(0)) {
      contacts[i].updatewb();
      contactKinematics->updatewb(contacts[i], i);
    }
}

// ---- What only a contact hands on ---------------------------------------------------------------

bool Contact::updateStopVectorParameters() {
  bool changed = false;
  // The call stands left of the ||, so it runs for every point; the other way round, the first
  // change would short-circuit the rest and leave their parameters stale.
  each([&changed](SingleContact &sc) { changed = sc.updateStopVectorParameters() || changed; });
  return changed;
}
void Contact::updatecorrRef(Vec &ref) {
  Link::updatecorrRef(ref);
  each([&ref](SingleContact &sc) { sc.updatecorrRef(ref); });
}
void Contact::updateInternalStateRef(Vec &curis_, Vec &nextis_) {
  Link::updateInternalStateRef(curis_, nextis_);
  // Passes on the members, not the arguments: Link has just set them to this contact's own part of
  // the state, and the kinematics counts its entries from 0 there, as set in calcisSize.
  if (contactKinematics) contactKinematics->updateInternalStateRef(curis, nextis);
}

void Contact::aboutToUpdateInternalState() {
  SingleContactGroup::aboutToUpdateInternalState();
  // The kinematics may carry a state from step to step, and this is where it learns that the
  // present one is accepted.
  if (contactKinematics) contactKinematics->acceptState();
}

void Contact::calcisSize() {
  // Starts from zero so that a repeated call does not add up. The states of the contact are those
  // of its kinematics alone, hence the index 0 within the contact's part.
  isSize = 0;
  if (contactKinematics) {
    contactKinematics->calcisSize();
    contactKinematics->setisInd(0);
    isSize += contactKinematics->getisSize();
  }
}

// Once the points exist they hold values of their own, so setting the link alone would not reach
// them. What is returned is the link's result; the points' results are dropped.
double Contact::setGeneralizedRelativePositionCorrectionValue(double value) {
  const double kept = Link::setGeneralizedRelativePositionCorrectionValue(value);
  each([value](SingleContact &sc) { sc.setGeneralizedRelativePositionCorrectionValue(value); });
  return kept;
}
double Contact::setGeneralizedRelativeVelocityCorrectionValue(double value) {
  const double kept = Link::setGeneralizedRelativeVelocityCorrectionValue(value);
  each([value](SingleContact &sc) { sc.setGeneralizedRelativeVelocityCorrectionValue(value); });
  return kept;
}

// A refused value throws before the member changes. The kinematics receives the tolerance at
// preInit, so it has to be set before then to take effect.
void Contact::setTolerance(double tol) {
  const std::string problem = settingAbove("tolerance", tol, 0);
  if (!problem.empty()) throwError(problem);
  tolerance = tol;
}

} // namespace Jorvak
