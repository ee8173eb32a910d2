/*
 * Computes the normal forces of a group of contacts that influence each other through elastic
 * contours. Pairs and influence functions come from XML or from direct calls; the resolveStringRef
 * stage turns stored paths into contours, and preInit builds the single contacts for each pair. At
 * run time the penetrating points are collected, their influence coefficients and gaps form a
 * linear complementarity problem, and its solution is added to a damping force in each single
 * contact. Friction and impacts are left to the single contacts, which share this element's laws.
 * The pair lists and the point list are matched by index, so their order must not change between
 * these steps.
 */
#include "kernel/links/maxwell_contact.h"

#include <cmath>
#include <limits>
#include <memory>
#include <typeinfo>

#include "kernel/contact_kinematics/contact_kinematics.h"
#include "kernel/contact_kinematics/contact_pairing.h"
#include "kernel/contours/contour.h"
#include "kernel/core/admissible.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/owned.h"
#include "kernel/core/system_membership.h"
#include "kernel/core/type_name.h"
#include "kernel/core/xml_util.h"
#include "kernel/functions/force/influence_functions.h"
#include "kernel/links/contact_laws.h"
#include "kernel/numerics/criteria_functions.h"
#include "matrix/linear_algebra.h"
#include "matrix/matrix_writer.h"
#include "xmlhelper/dom.h"

using namespace talvix;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, MaxwellContact)

MaxwellUnilateralConstraint::~MaxwellUnilateralConstraint() = default;

// The LCP starts with an empty matrix and vector; updateGeneralizedForces gives it the real system
// before each solve.
MaxwellContact::MaxwellContact(const std::string &name)
    : SingleContactGroup(name), lcp(SymMat(), Vec(), Standard, LCPSpecial) {}

// The contact owns the kinematics of its pairs, its four laws and its influence functions. A
// coupling sits in the map under one key for both contour orders, so it is deleted once. Laws that
// were not set are null, which delete accepts.
MaxwellContact::~MaxwellContact() {
  for (auto *ck : contactKinematics) delete ck;
  delete fcl;
  delete fdf;
  delete fnil;
  delete ftil;
  for (auto &c : couplings) delete c.second;
}

void MaxwellContact::setNormalForceLaw(GeneralizedForceLaw *law) { ContactLaws::replace(fcl, law, this); }
void MaxwellContact::setNormalImpactLaw(GeneralizedImpactLaw *law) { ContactLaws::replace(fnil, law, this); }
void MaxwellContact::setTangentialForceLaw(FrictionForceLaw *law) { ContactLaws::replace(fdf, law, this); }
void MaxwellContact::setTangentialImpactLaw(FrictionImpactLaw *law) { ContactLaws::replace(ftil, law, this); }

int MaxwellContact::getFrictionDirections() const { return fdf ? fdf->getFrictionDirections() : 0; }

// One set-valued law is enough here, and this is not the opposite of isSingleValued. With a
// set-valued normal law and a single-valued friction law, both methods return true.
bool MaxwellContact::isSetValued() const {
  bool sv = fcl && fcl->isSetValued();
  if (fdf && fdf->isSetValued()) sv = true;
  return sv;
}

bool MaxwellContact::isSingleValued() const {
  // Without a normal law the contact counts as single-valued, whatever the friction law is.
  if (!fcl || !fcl->isSetValued()) return true;
  return fdf && !fdf->isSetValued();
}

void MaxwellContact::setDynamicSystemSolver(DynamicSystemSolver *sys) {
  Link::setDynamicSystemSolver(sys);
  // Before preInit there are no single contacts to reach, so preInit hands the solver to the new
  // ones again.
  each([sys](SingleContact &sc) { sc.setDynamicSystemSolver(sys); });
  ContactLaws::setDynamicSystemSolver({fcl, fdf, fnil, ftil}, sys);
}

void MaxwellContact::setPlotFeatureContactKinematics(const std::string &pairingName, const PlotFeatureEnum &pf,
                                                     bool value) {
  // The pair must already be connected, because its name is looked up here; an unknown name
  // changes nothing. For pairs read from XML the names exist only after the resolveStringRef
  // stage.
  for (const auto &n : contactPairingNames)
    if (n == pairingName) {
      // The key holds the address of the feature, not a copy, so the object passed in must outlive
      // the map.
      plotFeatureMap.emplace(std::make_pair(pairingName, &pf), value);
      return;
    }
}

// ---- XML -------------------------------------------------------------------------------------

void MaxwellContact::initializeUsingXML(xercesc::DOMElement *element) {
  Link::initializeUsingXML(element);
  auto w = Plexary::wrapElement(element);
  auto child = [&w](const char *name) { return w->getFirstElementChildNamed(jorvakNamespace % name); };
  const Plexary::FQN connectName = jorvakNamespace % "connect";
  // The connect elements must follow one another: the loop ends at the first sibling with another
  // tag.
  for (xercesc::DOMElement *e = child("connect"); e && Plexary::wrapElement(e)->getTagName() == connectName;
       e = e->getNextElementSibling()) {
    auto c = Plexary::wrapElement(e);
    // Only the paths are kept here. The contours are looked up in init, at the resolveStringRef
    // stage.
    references.push_back({c->getAttribute("ref1"), c->getAttribute("ref2"),
                          c->hasAttribute("name") ? c->getAttribute("name") : std::string()});
  }
  if (auto *e = child("normalForceLaw")) {
    setNormalForceLaw(ContactLaws::read<GeneralizedForceLaw>(e));
    // Remembered because preInit replaces this law with its own and then warns that the given one
    // is not used.
    givenNormalForceLaw = true;
  }
  if (auto *e = child("normalImpactLaw")) setNormalImpactLaw(ContactLaws::read<GeneralizedImpactLaw>(e));
  if (auto *e = child("tangentialForceLaw")) setTangentialForceLaw(ContactLaws::read<FrictionForceLaw>(e));
  if (auto *e = child("tangentialImpactLaw")) setTangentialImpactLaw(ContactLaws::read<FrictionImpactLaw>(e));
  if (auto *e = child("globalSearch")) globalSearch = Plexary::wrapElement(e)->getText<bool>();
  if (auto *e = child("initialGlobalSearch")) initialGlobalSearch = Plexary::wrapElement(e)->getText<bool>();
  if (auto *e = child("initialGuess")) {
    VecV v;
    readMatrixText(e, v);
    // The guess is read as a vector but handed on as a matrix with one column: three values become
    // a 3 by 1 matrix.
    initialGuess <<= MatV(v.size(), 1);
    for (int i = 0; i < v.size(); ++i) initialGuess(i, 0) = v(i);
  }
  if (auto *e = child("tolerance")) tolerance = readAbove(e, 0);
  // Unlike the connect loop, this one does not compare tags: each sibling after the first
  // InfluenceFunction is read as another one, so these elements must come last.
  for (xercesc::DOMElement *e = child("InfluenceFunction"); e; e = e->getNextElementSibling()) {
    auto *f = e->getFirstElementChild();
    if (!f) throw Plexary::DOMEvalException("An influence function element is expected here.", e);
    auto fw = Plexary::wrapElement(f);
    xmlInfo info;
    // The contour names are attributes of the inner function element, not of the InfluenceFunction
    // element around it.
    info.name1 = fw->getAttribute("contourName1");
    info.name2 = fw->getAttribute("contourName2");
    info.function = ObjectFactory::createAndInit<InfluenceFunction>(f);
    referencedFunctions.push_back(info);
  }
}

// ---- Pairs and couplings ---------------------------------------------------------------------------

void MaxwellContact::connect(Contour *contour1, Contour *contour2, ContactKinematics *ck, const std::string &name_) {
  // Every refusal comes before the pair is added: a refused pair leaves the contact as it was.
  if (!contour1 || !contour2)
    throwError(std::string("(MaxwellContact::connect): the ") + (contour1 ? "second" : "first") +
               " contour of the pair is missing (null): a pair needs two contours.");
  refuseOtherSystemsWhereGiven(*this, {{contour1, "contour"}, {contour2, "contour"}});
  std::unique_ptr<ContactKinematics> found;
  if (ck) {
    // The contact deletes each pair's kinematics: one that another contact or another pair
    // of this one holds would be deleted twice. This contact owns only its pairs' kinematics.
    if (ck->getOwner() == this)
      throwError("The contact kinematics given is held by \"" + getPath() +
                 "\" for another pair already; each pair needs one of its own.");
    takeOverObject(this, static_cast<const ContactKinematics *>(nullptr), ck, "contact kinematics");
  } else {
    const std::type_info &T1 = typeid(*contour1), &T2 = typeid(*contour2);
    // Both contours are asked, with the types in either order, and the first pairing found wins.
    // Whichever call succeeds, the contours keep the order the caller gave them.
    found.reset(contour1->findContactPairingWith(T1, T2));
    if (!found) found.reset(contour2->findContactPairingWith(T2, T1));
    if (!found) found.reset(contour1->findContactPairingWith(T2, T1));
    if (!found) found.reset(contour2->findContactPairingWith(T1, T2));
    if (!found)
      throwError("(MaxwellContact::init): Unknown contact pairing between Contour \"" + demangledTypeName(T1) +
                 "\" and Contour \"" + demangledTypeName(T2) + "\"!");
    // Only kinematics found by the lookup are checked this way; kinematics passed in by the caller
    // skip this test.
    const std::string why = unservedSide(*contour1, *contour2);
    if (!why.empty())
      throwError("(MaxwellContact::init): the contact pairing between " + contour1->getPath() + " and " +
                 contour2->getPath() + " cannot take them: " + why + ".");
    // From here on ck is a plain view of the object; found still owns it, so an exception before
    // the release frees it.
    ck = found.get();
  }
  // Taken before the pair is added, so default names count from zero: the third pair of a contact
  // named "mc" becomes "mc_2".
  const int i = static_cast<int>(contactKinematics.size());
  const std::string pairName = name_.empty() ? name + "_" + std::to_string(i) : name_;
  // The two contour lists, the kinematics and the pair names grow together. Entry i of each
  // belongs to the same pair, and preInit relies on that.
  contour[0].push_back(contour1);
  contour[1].push_back(contour2);
  contactKinematics.push_back(ck);
  // Released only once the list holds the pointer; from then on the destructor frees it.
  found.release();
  ck->setOwner(this);
  contactPairingNames.push_back(pairName);
}

namespace {
// Orders the two contours by address, so that (a, b) and (b, a) reach the same entry. Passing one
// contour twice gives the key for its influence on itself, which the matrix diagonal needs.
std::pair<Contour *, Contour *> key(Contour *a, Contour *b) { return a < b ? std::make_pair(a, b) : std::make_pair(b, a); }
}

void MaxwellContact::addContourCoupling(Contour *contour1, Contour *contour2, InfluenceFunction *function) {
  const auto k = key(contour1, contour2);
  const auto held = couplings.find(k);
  // The coupling held for the pair again changes nothing; one owned elsewhere (or held for
  // another pair) is refused before anything changes. Another one for a pair that has one is
  // not taken: it stays its giver's.
  if (!takeOver(this, held == couplings.end() ? nullptr : held->second, function, "function", "coupling")) return;
  if (held != couplings.end()) {
    msg(Warn) << "Function existed for contour-pair: \"" << contour1->getPath() << "\" + \"" << contour2->getPath()
              << "\"." << std::endl
              << "No Function has been added." << std::endl;
    return;
  }
  // Reached only when the pair has no entry yet, so an existing function is never overwritten.
  couplings[k] = function;
  adopt(function, this, nullptr);
}

// Returns null where no function was given for the pair. The coefficient sums then skip that
// combination.
InfluenceFunction *MaxwellContact::coupling(Contour *a, Contour *b) const {
  auto it = couplings.find(key(a, b));
  return it == couplings.end() ? nullptr : it->second;
}

void MaxwellContact::initializeContourCouplings() {
  for (auto &info : referencedFunctions) {
    Contour *c1 = getByPath<Contour>(info.name1);
    Contour *c2 = getByPath<Contour>(info.name2);
    // The function read is this element's to free where the pair kept the one it had.
    std::unique_ptr<InfluenceFunction> read(info.function);
    // Cleared so that the list no longer points to an object the smart pointer may free, also when
    // the next call throws.
    info.function = nullptr;
    addContourCoupling(c1, c2, read.get());
    // Comparing pointers shows whether the function was taken. If two elements name the same
    // contour pair, the first function is stored and the second is freed at the end of its loop
    // pass.
    if (coupling(c1, c2) == read.get()) read.release();
  }
  referencedFunctions.clear();
}

// ---- Initialisation -----------------------------------------------------------------------------

void MaxwellContact::init(InitStage stage, const InitConfigSet &config) {
  if (stage == resolveStringRef) {
    // This also empties the list of functions read, so running the stage again adds none of them
    // twice.
    initializeContourCouplings();
    for (const auto &r : references)
      if (!r.name1.empty() && !r.name2.empty()) {
        Contour *c2 = getByPath<Contour>(r.name2);
        Contour *c1 = getByPath<Contour>(r.name1);
        connect(c1, c2, nullptr, r.contourPairingName);
      }
    // Tested after the references are resolved, so pairs added by direct calls to connect count as
    // well.
    if (contour[0].empty()) throwError("no connection given!");
    std::vector<UsedElement> used;
    for (const auto &side : contour)
      for (Contour *c : side) used.push_back({c, "contour"});
    refuseOtherSystems(*this, dynamicSystemSolver, used);
    Link::init(stage, config);
  } else if (stage == preInit) {
    Link::init(stage, config);
    // The normal forces are this element's: single contacts ask it (no normal law at their
    // preInit). A law given in the model would make them evaluate the replacement law.
    if (givenNormalForceLaw)
      msg(Warn) << "(MaxwellContact::init): the normal forces are computed by the contact; the given normal force "
                   "law is not used."
                << std::endl;
    if (ftil && !fdf) throwError("(MaxwellContact::init): a tangential impact law needs a tangential force law!");
    // Single contacts are rebuilt from the pairs, so a repeated preInit does not add to the old
    // ones.
    contacts.clear();
    contacts.reserve(contactKinematics.size());
    for (size_t i = 0; i < contactKinematics.size(); ++i) {
      ContactKinematics *ck = contactKinematics[i];
      ck->setGlobalSearch(globalSearch);
      ck->setInitialGlobalSearch(initialGlobalSearch);
      ck->setInitialGuess(initialGuess);
      ck->setTolerance(tolerance);
      ck->assignContours(contour[0][i], contour[1][i]);
      // The maximum number fixes the size of the inner list, which updateg later fills; a pair has
      // this many single contacts even while they are open.
      const int n = ck->getMaximumNumberOfContacts();
      contacts.emplace_back(n);
      for (int k = 0; k < n; ++k) {
        SingleContact &sc = contacts[i][k];
        // A pair with one contact passes on its name unchanged; a pair "p" with three gives "p_0",
        // "p_1" and "p_2".
        sc.setName(contactPairingNames[i] + (n > 1 ? "_" + std::to_string(k) : std::string()));
        sc.connect(contour[0][i], contour[1][i]);
        sc.setPlotFeatureTables(plotFeature, plotFeatureForChildren);
        handOnPlotFeatures();
        sc.setGeneralizedRelativePositionTolerance(gTol);
        sc.setGeneralizedRelativeVelocityTolerance(gdTol);
        sc.setGeneralizedRelativeAccelerationTolerance(gddTol);
        sc.setGeneralizedForceTolerance(laTol);
        sc.setGeneralizedImpulseTolerance(LaTol);
        sc.setrMax(rMax);
      }
    }
    if (fdf) {
      // One message for the element: a pair the law does not fit first, else the first pair
      // with more tangents than the law has directions, else the first (for the impact law).
      const int n = fdf->getFrictionDirections();
      const auto rank = [n](const ContactKinematics *ck) {
        const int d = ck->getTangentialDirections();
        // With a law of two directions, a pair with one tangent ranks 2, one with three ranks 1
        // and one with two ranks 0. The strict comparison below keeps the first pair among equal
        // ranks.
        return d < n ? 2 : d > n ? 1 : 0;
      };
      size_t pick = 0;
      for (size_t i = 1; i < contactKinematics.size(); ++i)
        if (rank(contactKinematics[i]) > rank(contactKinematics[pick])) pick = i;
      if (pick < contactKinematics.size())
        ContactLaws::checkFrictionDirections(contour[0][pick], contour[1][pick],
                                             contactKinematics[pick]->getTangentialDirections(), fdf, n, ftil,
                                             ftil ? ftil->getFrictionDirections() : 0);
    }
    each([&](SingleContact &sc) {
      sc.setParent(this);
      sc.setDynamicSystemSolver(dynamicSystemSolver);
      sc.setNormalForceLaw(nullptr);
      sc.setNormalImpactLaw(fnil);
      sc.setTangentialForceLaw(fdf);
      sc.setTangentialImpactLaw(ftil);
      sc.init(stage, config);
    });
    // This must follow the loop above, which initialises the single contacts with no normal law.
    // Any law set earlier is replaced, and the single contacts then get the new one.
    setNormalForceLaw(new MaxwellUnilateralConstraint);
    each([&](SingleContact &sc) { sc.setNormalForceLaw(fcl); });
  } else if (stage == plotting) {
    // This stage calls Element::init directly and so passes over Link::init, unlike the other
    // stages.
    Element::init(stage, config);
    each([&](SingleContact &sc) { sc.init(stage, config); });
  } else {
    Link::init(stage, config);
    each([&](SingleContact &sc) { sc.init(stage, config); });
  }
  // Runs last so that the normal law created in preInit goes through that stage too.
  ContactLaws::init({fcl, fdf, fnil, ftil}, stage, config);
}

void MaxwellContact::updateGeneralizedPositions() {
  updrrel = false;
  for (size_t i = 0; i < contactKinematics.size(); ++i)
    ContactLaws::locatedKinematics(*this, contour[0][i], contour[1][i],
                                   [&] { contactKinematics[i]->updateg(contacts[i]); });
}

// ---- Force computation ------------------------------------------------------------------------------

void MaxwellContact::updateGeneralizedForces() {
  // The flags are cleared first because this method writes the normal forces itself.
  each([](SingleContact &sc) { sc.setUpdateGeneralizedNormalForce(false); });
  updatePossibleContactPoints();
  each([this](SingleContact &sc) {
    double force = 0;
    if (sc.getUpdaterrel()) sc.updateGeneralizedPositions();
    const double g = sc.getGeneralizedRelativePosition()(0);
    // Damping acts below the gap limit and only while the gap is closing. A coefficient of 100 and
    // a gap velocity of -0.2 give a force of 20; a contact that is opening gets none.
    if (g < dampingGapLimit) {
      const double gd = sc.evalGeneralizedRelativeVelocity()(0);
      if (gd < 0) force = -dampingCoefficient * gd;
    }
    // Overwrites the force of the previous call, also with zero for open contacts. The elastic
    // part is added afterwards, so this loop must run before the solve.
    sc.setGeneralizedNormalForce(force);
  });
  // With no penetrating point the damping forces are the whole result, and no system of size zero
  // reaches the solver.
  if (possibleContactPoints.empty()) return;
  updateInfluenceMatrix();
  updateRigidBodyGap();
  const int n = static_cast<int>(possibleContactPoints.size());
  // The solver looks for non-negative forces and remaining gaps whose products vanish, where the
  // remaining gap is the matrix times the forces plus the rigid gap. For a single point with
  // influence 1e-6 and gap -1e-3, the force is 1000.
  lcp.setSystem(influenceMatrix, rigidBodyGap);
  RangeTolerances tolerances;
  // The solution has 2n entries, first the remaining gaps and then the forces, each half with its
  // own tolerance. For three points these are entries 0 to 2 and 3 to 5.
  tolerances[RangeV(0, n - 1)] = 1e-8;
  tolerances[RangeV(n, 2 * n - 1)] = 1e-3;
  // Rebuilt on each solve because the ranges depend on n. The member keeps the object alive, since
  // the solver is given only a raw pointer.
  lcpCriteria = std::make_unique<LocalResidualCriteriaFunction>(tolerances);
  lcp.setNewtonCriteriaFunction(lcpCriteria.get());
  // The previous solution serves as the starting point for the new solve.
  lastSolution <<= lcp.solve(lastSolution);
  if (msgAct(Debug)) {
    Vec la(n);
    for (int i = 0; i < n; ++i) la(i) = lastSolution(n + i);
    msg(Debug) << "lambda = " << la << std::endl;
  }
  // Force i lies at n + i and belongs to point i of the list. Adding keeps the damping share: 20
  // from damping and 150 from the solver make 170.
  for (int i = 0; i < n; ++i) contact(possibleContactPoints[i]).getGeneralizedNormalForce() += lastSolution(n + i);
}

void MaxwellContact::updatePossibleContactPoints() {
  possibleContactPoints.clear();
  for (int i = 0; i < static_cast<int>(contacts.size()); ++i)
    for (int k = 0; k < static_cast<int>(contacts[i].size()); ++k) {
      SingleContact &sc = contacts[i][k];
      if (sc.getUpdaterrel()) sc.updateGeneralizedPositions();
      // Only real penetration counts; a gap of exactly zero is left out. The order in which points
      // are stored fixes the rows of the matrix, the gap vector and the solution.
      if (sc.getGeneralizedRelativePosition()(0) < 0) possibleContactPoints.emplace_back(i, k);
    }
}

void MaxwellContact::updateRigidBodyGap() {
  const int n = static_cast<int>(possibleContactPoints.size());
  rigidBodyGap <<= Vec(n);
  for (int i = 0; i < n; ++i) {
    SingleContact &sc = contact(possibleContactPoints[i]);
    if (sc.getUpdaterrel()) sc.updateGeneralizedPositions();
    // These entries are negative, because only points with a negative gap were collected.
    rigidBodyGap(i) = sc.getGeneralizedRelativePosition()(0);
  }
  if (msgAct(Debug)) msg(Debug) << "rigidBodyGap: " << rigidBodyGap << std::endl;
}

void MaxwellContact::updateInfluenceMatrix() {
  const int n = static_cast<int>(possibleContactPoints.size());
  influenceMatrix <<= SymMat(n);
  for (int i = 0; i < n; ++i) {
    influenceMatrix(i, i) = computeInfluenceCoefficient(possibleContactPoints[i]);
    // Only the upper triangle is computed, as the matrix is symmetric: three points need six
    // coefficients instead of nine.
    for (int j = i + 1; j < n; ++j)
      influenceMatrix(i, j) = computeInfluenceCoefficient(possibleContactPoints[i], possibleContactPoints[j]);
  }
  // The eigenvalues are worked out only when debug output is active, since the solve does not use
  // them.
  if (msgAct(Debug)) {
    msg(Debug) << "The InfluenceMatrix is: " << influenceMatrix << std::endl;
    msg(Debug) << "With eigenvalues: " << eigval(influenceMatrix) << std::endl;
  }
}

// Diagonal entry: the elasticity of both contours at one point, added up. One contour may lack a
// function of its own, as long as the other supplies a value.
double MaxwellContact::computeInfluenceCoefficient(const ContactPointIndex &point) {
  SingleContact &sc = contact(point);
  double c = 0;
  for (int k = 0; k < 2; ++k) {
    Contour *K = sc.getContour(k);
    if (InfluenceFunction *f = coupling(K, K))
      c += (*f)(std::make_pair(K, sc.getContourFrame(k)), std::make_pair(K, sc.getContourFrame(k)));
  }
  // A sum of practically zero means that no force could close the gap at this point, so it is
  // refused here instead of reaching the solver.
  if (std::fabs(c) <= std::numeric_limits<double>::epsilon())
    throwError("No elasticity is given for one of the following contours:\n  -" + sc.getContour(0)->getPath() +
               "\n  -" + sc.getContour(1)->getPath() + "\nThat is not an option!");
  return c;
}

// Off-diagonal entry: adds the influence over the four combinations of contours at the two points.
// If both points lie on P, with Q and R opposite, and only P with P has a function, that one term
// remains. Unlike on the diagonal, a sum of zero is allowed and means the points do not affect
// each other.
double MaxwellContact::computeInfluenceCoefficient(const ContactPointIndex &A, const ContactPointIndex &B) {
  SingleContact &a = contact(A), &b = contact(B);
  double c = 0;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      if (InfluenceFunction *f = coupling(a.getContour(i), b.getContour(j)))
        c += (*f)(std::make_pair(a.getContour(i), a.getContourFrame(i)), std::make_pair(b.getContour(j), b.getContourFrame(j)));
  return c;
}

void MaxwellContact::computeMaterialConstant() {
  // The constant is computed once and then kept, even if the matrix changes later. Returning on an
  // empty point list also avoids dividing by zero below.
  if (materialConstantSet || possibleContactPoints.empty()) return;
  const Vec ev = eigval(influenceMatrix);
  double s = 0;
  for (int i = 0; i < ev.size(); ++i) s += ev(i);
  // The mean eigenvalue of the influence matrix: eigenvalues 2 and 4 give 3.
  materialConstant = s / ev.size();
  materialConstantSet = true;
}

// ---- Forwarding -------------------------------------------------------------------------------------

void MaxwellContact::updatewb() { each([](SingleContact &sc) { sc.updatewb(); }); }
void MaxwellContact::updatecorrRef(Vec &ref) { each([&ref](SingleContact &sc) { sc.updatecorrRef(ref); }); }

// The value is checked before it is stored, so a refused one leaves the old tolerance in place. It
// reaches the kinematics in preInit; a later change does not affect them.
void MaxwellContact::setTolerance(double tol) {
  const std::string problem = settingAbove("tolerance", tol, 0);
  if (!problem.empty()) throwError(problem);
  tolerance = tol;
}

} // namespace Jorvak
