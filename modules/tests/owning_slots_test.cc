// Every slot of the kernel and the modules that takes an object over, put through the same
// uses: the object it holds given again, one object given to two slots of one owner, and an
// object that another owner holds. Each works or is refused with the owner's error; nothing
// is deleted twice or while it is in use, and a refusal leaves the object where it was.
//
// The probes count their destructions by serial number, so that a double deletion shows as a
// count of 2 (or as the sanitizer's report) instead of as a crash somewhere later.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/bodies/function_adaptors.h"
#include "kernel/bodies/rigid_body.h"
#include "kernel/constraints/generalized_position_constraint.h"
#include "kernel/constraints/generalized_state_constraint.h"
#include "kernel/constraints/inverse_kinematics_constraint.h"
#include "kernel/contact_kinematics/point_flat.h"
#include "kernel/contact_kinematics/polar_contour_function.h"
#include "kernel/contours/compound_contour.h"
#include "kernel/contours/planar_contour.h"
#include "kernel/contours/plane.h"
#include "kernel/contours/point.h"
#include "kernel/core/jorvak_error.h"
#include "kernel/functions/bidirectional_function.h"
#include "kernel/functions/composite_function.h"
#include "kernel/functions/continued_function.h"
#include "kernel/functions/force/influence_functions.h"
#include "kernel/functions/force/regularized_force_laws.h"
#include "kernel/functions/force/spring_damper_force.h"
#include "kernel/functions/piecewise_defined_function.h"
#include "kernel/functions/vector_valued_function.h"
#include "kernel/laws/planar_friction.h"
#include "kernel/laws/regularized_laws.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "kernel/laws/spatial_coulomb_friction.h"
#include "kernel/laws/spatial_stribeck_friction.h"
#include "kernel/links/contact.h"
#include "kernel/links/disk_contact.h"
#include "kernel/links/elastic_joint.h"
#include "kernel/links/generalized_connection.h"
#include "kernel/links/generalized_elastic_structure.h"
#include "kernel/links/generalized_friction.h"
#include "kernel/links/generalized_kinematic_excitation.h"
#include "kernel/links/generalized_spring_damper.h"
#include "kernel/links/isotropic_rotational_spring_damper.h"
#include "kernel/links/joint.h"
#include "kernel/links/kinetic_excitation.h"
#include "kernel/links/maxwell_contact.h"
#include "kernel/links/spring_damper.h"
#include "kernel/links/tyre_contact.h"
#include "kernel/tyres/magic_formula_sharp.h"
#include "modules/control/linear_system_analyzer.h"
#include "modules/control/object_sensors.h"
#include "modules/control/signal_routing.h"
#include "modules/control/transfer_systems.h"
#include "modules/electronics/electronic_links.h"
#include "modules/flexiblebody/ffr/flexible_ffr_body.h"
#include "modules/hydraulics/checkvalve.h"
#include "modules/hydraulics/closable_pressure_losses.h"
#include "modules/hydraulics/controlvalve43.h"
#include "modules/hydraulics/leakage_lines.h"
#include "modules/hydraulics/leakage_pressure_losses.h"
#include "modules/hydraulics/leakages_without_state.h"
#include "modules/hydraulics/line_pressure_losses.h"
#include "modules/hydraulics/mechanical_nodes.h"
#include "modules/hydraulics/nodes.h"
#include "modules/hydraulics/prescribed_flow_lines.h"
#include "modules/hydraulics/rigid_lines.h"
#include "modules/physics/aerodynamics.h"
#include "modules/physics/buoyancy.h"
#include "modules/physics/drag.h"
#include "modules/physics/weight.h"
#include "testsupport/captured_messages.h"
#include "testsupport/kernel_test_objects.h"

using namespace Jorvak;
using talvix::RotMat3;
using talvix::Vec;
using talvix::Vec2;
using talvix::Vec3;
using talvix::VecV;

namespace {

// ---- Probes ----------------------------------------------------------------------------

std::vector<int> &destructions() {
  // The counts live in a function-local static, built at the first call, so a probe may be created
  // from another static initialiser. Entries are appended and not removed: a serial number stays a
  // valid index after its object is gone, which is when the tests read it.
  static std::vector<int> counts;
  return counts;
}

// Mixed into the probe classes as a second base, so that counting works whatever the first base
// is. Copying is deleted because a copy would carry the same serial number, and its own
// destruction would then look like a second deletion of the original.
class Counted {
 public:
  // The serial number is the size of the list before the new entry is added, so the first probe
  // gets 0 and its entry starts at zero. The member is initialised before the body runs, which is
  // what keeps number and entry in step.
  Counted() : serial(static_cast<int>(destructions().size())) { destructions().push_back(0); }
  virtual ~Counted() { ++destructions()[serial]; }
  Counted(const Counted &) = delete;
  Counted &operator=(const Counted &) = delete;
  const int serial;
};

// Casts sideways from the Element part of a probe to its Counted part; an object that is no probe
// makes the reference cast throw std::bad_cast. The number has to be taken while the object is
// alive, which is why the tests store it soon after making a value and ask destroyed() with the
// number later.
int serialOf(Element *e) { return dynamic_cast<Counted &>(*e).serial; }
int destroyed(int serial) { return destructions()[serial]; }
// Every destruction of a probe so far: a refusal must leave this as it was.
int destructionsSoFar() {
  // Sums over all probes, not just the two in hand, so comparing the sum before and after a
  // refusal also catches an unrelated probe that went with it. Objects that are not probes, such
  // as the owners, do not show up here.
  int n = 0;
  for (int d : destructions()) n += d;
  return n;
}

// Declared without a definition: the two specializations below cover functions of one and of two
// arguments, and a slot for any other signature fails to compile instead of getting a probe that
// does not fit.
template <class Sig>
class ProbeFunction;
template <class R, class A>
class ProbeFunction<R(A)> final : public Function<R(A)>, public Counted {
 public:
  // Returns a default-constructed value because the ownership tests do not look at results; the
  // override is there to make the class concrete, so that it can be created with new.
  R operator()(const A &) override { return R(); }
};
template <class R, class A1, class A2>
class ProbeFunction<R(A1, A2)> final : public Function<R(A1, A2)>, public Counted {
 public:
  R operator()(const A1 &, const A2 &) override { return R(); }
};
// Turns a concrete law, model or frame into a probe. The inherited constructors let it be made
// with the arguments C takes, such as the name of a terminal. Counted is the later base, so on
// destruction the count goes up before C's own destructor runs.
template <class C>
class Probed final : public C, public Counted {
 public:
  using C::C;
};

// The probe for a parameter type: a function of that signature, or a concrete law or model.
template <class V>
struct ProbeOf;
// Matches a setter whose parameter is a Function of some signature; make returns the probe as that
// Function type, so slotBy can treat function slots and law slots alike. Types that are no
// Function need a line in the PROBE_AS list.
template <class Sig>
struct ProbeOf<Function<Sig>> {
  static Function<Sig> *make() { return new ProbeFunction<Sig>; }
};
// V is the type the setter takes and C a concrete class derived from it, or V itself as for
// FixedRelativeFrame. C is built without arguments, so a class that needs one gets a
// specialization written out, like the terminal below. A new slot type without an entry fails to
// compile, as the primary ProbeOf has no definition.
#define PROBE_AS(V, C)                           \
  template <>                                    \
  struct ProbeOf<V> {                            \
    static V *make() { return new Probed<C>; } \
  };
PROBE_AS(GeneralizedForceLaw, BilateralConstraint)
PROBE_AS(GeneralizedImpactLaw, BilateralImpact)
PROBE_AS(FrictionForceLaw, SpatialCoulombFriction)
PROBE_AS(FrictionImpactLaw, SpatialCoulombImpact)
PROBE_AS(TyreModel, MagicFormulaSharp)
PROBE_AS(InfluenceFunction, ConstantInfluenceFunction)
PROBE_AS(RigidContour, Point)
PROBE_AS(FixedRelativeFrame, FixedRelativeFrame)
PROBE_AS(JorvakHydraulics::LinePressureLoss, JorvakHydraulics::ZetaLinePressureLoss)
PROBE_AS(JorvakHydraulics::ClosablePressureLoss, JorvakHydraulics::RelativeAreaZetaClosablePressureLoss)
PROBE_AS(JorvakHydraulics::UnidirectionalPressureLoss, JorvakHydraulics::UnidirectionalZetaPressureLoss)
PROBE_AS(JorvakHydraulics::LeakagePressureLoss, JorvakHydraulics::PlaneLeakagePressureLoss)
PROBE_AS(JorvakHydraulics::PlaneLeakagePressureLoss, JorvakHydraulics::PlaneLeakagePressureLoss)
PROBE_AS(JorvakHydraulics::CircularLeakagePressureLoss, JorvakHydraulics::EccentricCircularLeakagePressureLoss)
#undef PROBE_AS
template <>
struct ProbeOf<JorvakElectronics::Terminal> {
  // The terminal is built with a name, which PROBE_AS cannot pass, since its make calls new
  // without arguments.
  static JorvakElectronics::Terminal *make() { return new Probed<JorvakElectronics::Terminal>("T"); }
};

template <class O>
O *makeOwner() {
  // Owners that can be built from a string get the name Owner, the others are default-constructed.
  // if constexpr drops the branch that does not apply, so an owner without a constructor from
  // std::string still compiles.
  if constexpr (std::is_constructible_v<O, std::string>)
    return new O("Owner");
  else
    return new O;
}

// Follows the parents upwards instead of comparing one level, since an owner may keep the object
// inside a member element of its own. The loop starts with e itself, so holds(x, x) is true, and
// the answer is false when the chain reaches a null parent. e must be alive, because its parent is
// read.
bool holds(const Element *owner, const Element *e) {
  for (; e; e = e->getParent())
    if (e == owner) return true;
  return false;
}

// ---- The table -------------------------------------------------------------------------

// How a slot takes its object: it replaces what it holds (the same object again changes
// nothing), or it appends (the same object again would be held twice: refused).
enum class Form { replaces, appends };

// One row of the table with the concrete types erased: the tests see Element pointers, and put
// casts back to the owner and value type of the row. The two type_index fields let a test pair
// rows that share an owner class or a value type without knowing either.
struct Slot {
  std::string header;  // where the setter is declared (the scan below finds it there)
  std::string name;    // Class::setter
  std::string place;   // the member it fills: overloads and aliases of one member share it
  Form form;
  std::type_index owner, value;
  std::function<Element *()> makeOwner, makeValue;
  std::function<void(Element *, Element *)> put;
};

template <class O, class V, class Put>
Slot slotBy(const char *header, const char *name, Put put, const char *place = nullptr,
            Form form = Form::replaces) {
  // The fields follow the order of the Slot declaration. Without a place the setter's name serves
  // as one, so rows with different names then count as different places. The value goes through a
  // pointer cast that lets a null pass as null, which the null test relies on; the owner goes
  // through a reference cast, which throws std::bad_cast for an owner of another class.
  return {header,
          name,
          place ? place : name,
          form,
          typeid(O),
          typeid(V),
          [] { return static_cast<Element *>(makeOwner<O>()); },
          [] { return static_cast<Element *>(ProbeOf<V>::make()); },
          [put](Element *o, Element *v) { put(dynamic_cast<O &>(*o), dynamic_cast<V *>(v)); }};
}

// The setter may be a member of a base of O (a mixin such as LeakageGap): it is called on that
// base, so the call is one the type of the object allows.
template <class O, class V, class B>
Slot slot(const char *header, const char *name, void (B::*set)(V *), const char *place = nullptr,
          Form form = Form::replaces) {
  // B is deduced from the member pointer and may be a base of O. V is given explicitly by the row,
  // which fixes the parameter type of the setter and so picks one overload of a name such as
  // RigidBody::setTranslation.
  static_assert(std::is_base_of_v<B, O>, "the setter belongs to the owner's type");
  return slotBy<O, V>(header, name, [set](O &o, V *v) { (static_cast<B &>(o).*set)(v); }, place, form);
}

// A position excitation that borrows a function it keeps the last share of (as after the
// constraint that shared it replaced its own): given one to own, it lets the borrowed one go
// only once the new one is in, never on a refusal.
template <class S>
S afterASharedFunction(S s) {
  // s is a copy of the row, and its name and makeOwner are what changes. place stays as it was, so
  // in the two-places test this row and the plain one count as the same member, and an object
  // given through one is accepted again through the other.
  s.name += " (after a shared one)";
  s.makeOwner = [] {
    auto *o = new GeneralizedPositionExcitation("Owner");
    // The shared pointer is a temporary, so after the call the excitation's copy is the last
    // share. The borrowed function is a probe as well, so a refusal that let it go too early would
    // raise destructionsSoFar and fail the tests below.
    o->setExcitationFunction(std::shared_ptr<Function<VecV(double)>>(new ProbeFunction<VecV(double)>));
    return static_cast<Element *>(o);
  };
  return s;
}

// Two contours that only serve as the keys of the couplings.
Contour *keyContour(int i) {
  // Static, so that the contours outlive the contacts that use their addresses as keys and
  // repeated calls return the same object. Any index other than 0 or 1 gives the third contour.
  static Point a("A"), b("B"), c("C");
  return i == 0 ? &a : i == 1 ? &b : &c;
}

using F11 = Function<double(double)>;
using F21 = Function<double(double, double)>;
using Comp = CompositeFunction<double(double(double))>;
namespace H = JorvakHydraulics;
namespace P = JorvakPhysics;
namespace C = JorvakControl;
namespace FB = JorvakFlexibleBody;
namespace E = JorvakElectronics;

const std::vector<Slot> &slots() {
  // Built once, at the first call, which comes from the test registration below before the test
  // bodies run. The tests refer to rows by index, and the index shows in the test names: a row put
  // in between renumbers those after it. Setters that fill the same member share a place, like the
  // twelve translation and rotation rows of RigidBody with their two.
  static const std::vector<Slot> table = {
    // bodies
    slot<RigidBody, Function<Vec3(VecV, double)>>("kernel/bodies/rigid_body.h", "RigidBody::setGeneralTranslation",
                                                   &RigidBody::setGeneralTranslation, "translation"),
    slot<RigidBody, Function<RotMat3(VecV, double)>>("kernel/bodies/rigid_body.h", "RigidBody::setGeneralRotation",
                                                      &RigidBody::setGeneralRotation, "rotation"),
    slot<RigidBody, Function<Vec3(double)>>("kernel/bodies/rigid_body.h", "RigidBody::setTimeDependentTranslation",
                                            &RigidBody::setTimeDependentTranslation, "translation"),
    slot<RigidBody, Function<Vec3(VecV)>>("kernel/bodies/rigid_body.h", "RigidBody::setStateDependentTranslation",
                                          &RigidBody::setStateDependentTranslation, "translation"),
    slot<RigidBody, Function<RotMat3(double)>>("kernel/bodies/rigid_body.h", "RigidBody::setTimeDependentRotation",
                                               &RigidBody::setTimeDependentRotation, "rotation"),
    slot<RigidBody, Function<RotMat3(VecV)>>("kernel/bodies/rigid_body.h", "RigidBody::setStateDependentRotation",
                                             &RigidBody::setStateDependentRotation, "rotation"),
    slot<RigidBody, Function<Vec3(VecV, double)>>("kernel/bodies/rigid_body.h", "RigidBody::setTranslation",
                                                   &RigidBody::setTranslation, "translation"),
    slot<RigidBody, Function<Vec3(double)>>("kernel/bodies/rigid_body.h", "RigidBody::setTranslation",
                                            &RigidBody::setTranslation, "translation"),
    slot<RigidBody, Function<Vec3(VecV)>>("kernel/bodies/rigid_body.h", "RigidBody::setTranslation",
                                          &RigidBody::setTranslation, "translation"),
    slot<RigidBody, Function<RotMat3(VecV, double)>>("kernel/bodies/rigid_body.h", "RigidBody::setRotation",
                                                      &RigidBody::setRotation, "rotation"),
    slot<RigidBody, Function<RotMat3(double)>>("kernel/bodies/rigid_body.h", "RigidBody::setRotation",
                                               &RigidBody::setRotation, "rotation"),
    slot<RigidBody, Function<RotMat3(VecV)>>("kernel/bodies/rigid_body.h", "RigidBody::setRotation",
                                             &RigidBody::setRotation, "rotation"),
    // constraints
    slot<GeneralizedStateConstraint, Function<VecV(VecV, double)>>(
      "kernel/constraints/generalized_state_constraint.h", "GeneralizedStateConstraint::setGeneralConstraintFunction",
      &GeneralizedStateConstraint::setGeneralConstraintFunction, "constraint"),
    slot<GeneralizedStateConstraint, Function<VecV(double)>>(
      "kernel/constraints/generalized_state_constraint.h",
      "GeneralizedStateConstraint::setTimeDependentConstraintFunction",
      &GeneralizedStateConstraint::setTimeDependentConstraintFunction, "constraint"),
    slot<GeneralizedStateConstraint, Function<VecV(VecV)>>(
      "kernel/constraints/generalized_state_constraint.h",
      "GeneralizedStateConstraint::setStateDependentConstraintFunction",
      &GeneralizedStateConstraint::setStateDependentConstraintFunction, "constraint"),
    slot<GeneralizedStateConstraint, Function<VecV(VecV, double)>>(
      "kernel/constraints/generalized_state_constraint.h", "GeneralizedStateConstraint::setConstraintFunction",
      &GeneralizedStateConstraint::setConstraintFunction, "constraint"),
    slot<GeneralizedStateConstraint, Function<VecV(double)>>("kernel/constraints/generalized_state_constraint.h",
                                                             "GeneralizedStateConstraint::setConstraintFunction",
                                                             &GeneralizedStateConstraint::setConstraintFunction,
                                                             "constraint"),
    slot<GeneralizedStateConstraint, Function<VecV(VecV)>>("kernel/constraints/generalized_state_constraint.h",
                                                           "GeneralizedStateConstraint::setConstraintFunction",
                                                           &GeneralizedStateConstraint::setConstraintFunction,
                                                           "constraint"),
    slot<GeneralizedPositionConstraint, Function<VecV(double)>>(
      "kernel/constraints/generalized_position_constraint.h", "GeneralizedPositionConstraint::setConstraintFunction",
      &GeneralizedPositionConstraint::setConstraintFunction),
    slot<InverseKinematicsConstraint, Function<Vec3(double)>>("kernel/constraints/inverse_kinematics_constraint.h",
                                                              "InverseKinematicsConstraint::setTranslation",
                                                              &InverseKinematicsConstraint::setTranslation),
    slot<InverseKinematicsConstraint, Function<RotMat3(double)>>("kernel/constraints/inverse_kinematics_constraint.h",
                                                                 "InverseKinematicsConstraint::setRotation",
                                                                 &InverseKinematicsConstraint::setRotation),
    // contours and their functions
    slot<PolarContourFunction, F11>("kernel/contact_kinematics/polar_contour_function.h",
                                    "PolarContourFunction::setRadiusFunction", &PolarContourFunction::setRadiusFunction),
    slot<PlanarContour, Function<Vec3(double)>>("kernel/contours/planar_contour.h", "PlanarContour::setContourFunction",
                                                &PlanarContour::setContourFunction),
    slot<SpatialContour, Function<Vec3(Vec2)>>("kernel/contours/planar_contour.h", "SpatialContour::setContourFunction",
                                               &SpatialContour::setContourFunction),
    slot<CompoundContour, RigidContour>("kernel/contours/compound_contour.h", "CompoundContour::addContour",
                                        &CompoundContour::addContour, nullptr, Form::appends),
    slot<CompoundContour, FixedRelativeFrame>("kernel/contours/compound_contour.h", "CompoundContour::addFrame",
                                              &CompoundContour::addFrame, nullptr, Form::appends),
    // force functions and laws
    slot<NonlinearSpringDamperForce, F11>("kernel/functions/force/spring_damper_force.h",
                                          "NonlinearSpringDamperForce::setForceDeflectionFunction",
                                          &NonlinearSpringDamperForce::setForceDeflectionFunction),
    slot<NonlinearSpringDamperForce, F11>("kernel/functions/force/spring_damper_force.h",
                                          "NonlinearSpringDamperForce::setForceVelocityFunction",
                                          &NonlinearSpringDamperForce::setForceVelocityFunction),
    slot<LinearRegularizedStribeckFriction, F11>("kernel/functions/force/regularized_force_laws.h",
                                                 "LinearRegularizedStribeckFriction::setFrictionFunction",
                                                 &LinearRegularizedStribeckFriction::setFrictionFunction),
    slot<RegularizedBilateralConstraint, F21>("kernel/laws/regularized_laws.h", "RegularizedConstraint::setForceFunction",
                                              &RegularizedBilateralConstraint::setForceFunction),
    slot<RegularizedPlanarFriction, Function<Vec(Vec, double)>>(
      "kernel/laws/regularized_laws.h", "RegularizedFriction::setFrictionForceFunction",
      &RegularizedPlanarFriction::setFrictionForceFunction),
    slot<PlanarStribeckFriction, F11>("kernel/laws/planar_friction.h", "PlanarStribeckFriction::setFrictionFunction",
                                      &PlanarStribeckFriction::setFrictionFunction),
    slot<PlanarStribeckImpact, F11>("kernel/laws/planar_friction.h", "PlanarStribeckImpact::setFrictionFunction",
                                    &PlanarStribeckImpact::setFrictionFunction),
    slot<SpatialStribeckFriction, F11>("kernel/laws/spatial_stribeck_friction.h",
                                       "SpatialStribeckFriction::setFrictionFunction",
                                       &SpatialStribeckFriction::setFrictionFunction),
    slot<SpatialStribeckImpact, F11>("kernel/laws/spatial_stribeck_friction.h",
                                     "SpatialStribeckImpact::setFrictionFunction",
                                     &SpatialStribeckImpact::setFrictionFunction),
    // function combinators
    slot<Comp, F11>("kernel/functions/composite_function.h", "CompositeFunction::setOuterFunction",
                    &Comp::setOuterFunction),
    slot<Comp, F21>("kernel/functions/composite_function.h", "CompositeFunction::setOuterFunction (binary)",
                    &Comp::setOuterFunction),
    slot<Comp, F11>("kernel/functions/composite_function.h", "CompositeFunction::setInnerFunction",
                    &Comp::setInnerFunction, "inner"),
    slot<Comp, F11>("kernel/functions/composite_function.h", "CompositeFunction::addInnerFunction",
                    &Comp::addInnerFunction, "inner", Form::appends),
    slot<BidirectionalFunction<double(double)>, F11>(
      "kernel/functions/bidirectional_function.h", "BidirectionalFunction::setNegativeDirectionalFunction",
      &BidirectionalFunction<double(double)>::setNegativeDirectionalFunction),
    slot<BidirectionalFunction<double(double)>, F11>(
      "kernel/functions/bidirectional_function.h", "BidirectionalFunction::setPositiveDirectionalFunction",
      &BidirectionalFunction<double(double)>::setPositiveDirectionalFunction),
    slot<ContinuedFunction<double(double)>, F11>("kernel/functions/continued_function.h",
                                                 "ContinuedFunction::setFunction",
                                                 &ContinuedFunction<double(double)>::setFunction),
    slot<ContinuedFunction<double(double)>, F11>("kernel/functions/continued_function.h",
                                                 "ContinuedFunction::setContinuationRule",
                                                 &ContinuedFunction<double(double)>::setContinuationRule),
    slot<VectorValuedFunction<VecV(double)>, F11>("kernel/functions/vector_valued_function.h",
                                                  "VectorValuedFunction::addComponent",
                                                  &VectorValuedFunction<VecV(double)>::addComponent, nullptr,
                                                  Form::appends),
    slotBy<PiecewiseDefinedFunction<double(double)>, F11>(
      "kernel/functions/piecewise_defined_function.h", "PiecewiseDefinedFunction::addLimitedFunction",
      [](PiecewiseDefinedFunction<double(double)> &o, F11 *f) { o.addLimitedFunction({f, 1.0}); }, nullptr,
      Form::appends),
    // links
    slot<Contact, GeneralizedForceLaw>("kernel/links/contact.h", "Contact::setNormalForceLaw",
                                       &Contact::setNormalForceLaw),
    slot<Contact, GeneralizedImpactLaw>("kernel/links/contact.h", "Contact::setNormalImpactLaw",
                                        &Contact::setNormalImpactLaw),
    slot<Contact, FrictionForceLaw>("kernel/links/contact.h", "Contact::setTangentialForceLaw",
                                    &Contact::setTangentialForceLaw),
    slot<Contact, FrictionImpactLaw>("kernel/links/contact.h", "Contact::setTangentialImpactLaw",
                                     &Contact::setTangentialImpactLaw),
    slot<DiskContact, GeneralizedForceLaw>("kernel/links/disk_contact.h", "DiskContact::setNormalForceLaw",
                                           &DiskContact::setNormalForceLaw),
    slot<DiskContact, GeneralizedImpactLaw>("kernel/links/disk_contact.h", "DiskContact::setNormalImpactLaw",
                                            &DiskContact::setNormalImpactLaw),
    slot<DiskContact, FrictionForceLaw>("kernel/links/disk_contact.h", "DiskContact::setTangentialForceLaw",
                                        &DiskContact::setTangentialForceLaw),
    slot<DiskContact, FrictionImpactLaw>("kernel/links/disk_contact.h", "DiskContact::setTangentialImpactLaw",
                                         &DiskContact::setTangentialImpactLaw),
    slot<MaxwellContact, GeneralizedForceLaw>("kernel/links/maxwell_contact.h", "MaxwellContact::setNormalForceLaw",
                                              &MaxwellContact::setNormalForceLaw),
    slot<MaxwellContact, GeneralizedImpactLaw>("kernel/links/maxwell_contact.h", "MaxwellContact::setNormalImpactLaw",
                                               &MaxwellContact::setNormalImpactLaw),
    slot<MaxwellContact, FrictionForceLaw>("kernel/links/maxwell_contact.h", "MaxwellContact::setTangentialForceLaw",
                                           &MaxwellContact::setTangentialForceLaw),
    slot<MaxwellContact, FrictionImpactLaw>("kernel/links/maxwell_contact.h",
                                            "MaxwellContact::setTangentialImpactLaw",
                                            &MaxwellContact::setTangentialImpactLaw),
    slotBy<MaxwellContact, InfluenceFunction>(
      "kernel/links/maxwell_contact.h", "MaxwellContact::addContourCoupling (A, B)",
      [](MaxwellContact &o, InfluenceFunction *f) { o.addContourCoupling(keyContour(0), keyContour(1), f); }),
    slotBy<MaxwellContact, InfluenceFunction>(
      "kernel/links/maxwell_contact.h", "MaxwellContact::addContourCoupling (A, C)",
      [](MaxwellContact &o, InfluenceFunction *f) { o.addContourCoupling(keyContour(0), keyContour(2), f); }),
    slot<TyreContact, TyreModel>("kernel/links/tyre_contact.h", "TyreContact::setTyreModel",
                                 &TyreContact::setTyreModel),
    slot<Joint, GeneralizedForceLaw>("kernel/links/joint.h", "Joint::setForceLaw", &Joint::setForceLaw),
    slot<Joint, GeneralizedForceLaw>("kernel/links/joint.h", "Joint::setMomentLaw", &Joint::setMomentLaw),
    slot<ElasticJoint, Function<VecV(VecV, VecV)>>("kernel/links/elastic_joint.h",
                                                   "ElasticJoint::setGeneralizedForceFunction",
                                                   &ElasticJoint::setGeneralizedForceFunction),
    slot<GeneralizedElasticStructure, Function<VecV(VecV, VecV)>>(
      "kernel/links/generalized_elastic_structure.h", "GeneralizedElasticStructure::setGeneralizedForceFunction",
      &GeneralizedElasticStructure::setGeneralizedForceFunction),
    slot<GeneralizedSpringDamper, F21>("kernel/links/generalized_spring_damper.h",
                                       "GeneralizedSpringDamper::setGeneralizedForceFunction",
                                       &GeneralizedSpringDamper::setGeneralizedForceFunction),
    slot<GeneralizedElasticConnection, Function<VecV(VecV, VecV)>>(
      "kernel/links/generalized_spring_damper.h", "GeneralizedElasticConnection::setGeneralizedForceFunction",
      &GeneralizedElasticConnection::setGeneralizedForceFunction),
    slot<GeneralizedConnection, GeneralizedForceLaw>("kernel/links/generalized_connection.h",
                                                     "GeneralizedConnection::setGeneralizedForceLaw",
                                                     &GeneralizedConnection::setGeneralizedForceLaw),
    slot<GeneralizedGear, GeneralizedForceLaw>("kernel/links/generalized_connection.h",
                                               "GeneralizedGear::setGeneralizedForceLaw",
                                               &GeneralizedGear::setGeneralizedForceLaw),
    slot<GeneralizedPositionExcitation, GeneralizedForceLaw>("kernel/links/generalized_kinematic_excitation.h",
                                                             "GeneralizedKinematicExcitation::setGeneralizedForceLaw",
                                                             &GeneralizedPositionExcitation::setGeneralizedForceLaw),
    slotBy<GeneralizedPositionExcitation, Function<VecV(double)>>(
      "kernel/links/generalized_kinematic_excitation.h", "GeneralizedPositionExcitation::setExcitationFunction",
      [](GeneralizedPositionExcitation &o, Function<VecV(double)> *f) { o.setExcitationFunction(f); }),
    afterASharedFunction(slotBy<GeneralizedPositionExcitation, Function<VecV(double)>>(
      "kernel/links/generalized_kinematic_excitation.h", "GeneralizedPositionExcitation::setExcitationFunction",
      [](GeneralizedPositionExcitation &o, Function<VecV(double)> *f) { o.setExcitationFunction(f); })),
    slot<GeneralizedVelocityExcitation, Function<VecV(VecV)>>("kernel/links/generalized_kinematic_excitation.h",
                                                              "GeneralizedStateExcitation::setExcitationFunction",
                                                              &GeneralizedVelocityExcitation::setExcitationFunction,
                                                              "excitation"),
    slot<GeneralizedVelocityExcitation, Function<VecV(double)>>("kernel/links/generalized_kinematic_excitation.h",
                                                                "GeneralizedStateExcitation::setExcitationFunction",
                                                                &GeneralizedVelocityExcitation::setExcitationFunction,
                                                                "excitation"),
    slot<GeneralizedFriction, FrictionForceLaw>("kernel/links/generalized_friction.h",
                                                "GeneralizedFriction::setGeneralizedFrictionForceLaw",
                                                &GeneralizedFriction::setGeneralizedFrictionForceLaw),
    slot<GeneralizedFriction, FrictionImpactLaw>("kernel/links/generalized_friction.h",
                                                 "GeneralizedFriction::setGeneralizedFrictionImpactLaw",
                                                 &GeneralizedFriction::setGeneralizedFrictionImpactLaw),
    slot<GeneralizedClutch, F11>("kernel/links/generalized_friction.h",
                                 "GeneralizedFriction::setGeneralizedNormalForceFunction",
                                 &GeneralizedClutch::setGeneralizedNormalForceFunction),
    slot<GeneralizedClutch, F11>("kernel/links/generalized_friction.h", "GeneralizedClutch::setEngagementFunction",
                                 &GeneralizedClutch::setEngagementFunction),
    slot<IsotropicRotationalSpringDamper, F11>("kernel/links/isotropic_rotational_spring_damper.h",
                                               "IsotropicRotationalSpringDamper::setElasticMomentFunction",
                                               &IsotropicRotationalSpringDamper::setElasticMomentFunction),
    slot<IsotropicRotationalSpringDamper, F11>("kernel/links/isotropic_rotational_spring_damper.h",
                                               "IsotropicRotationalSpringDamper::setDissipativeMomentFunction",
                                               &IsotropicRotationalSpringDamper::setDissipativeMomentFunction),
    slot<KineticExcitation, Function<VecV(double)>>("kernel/links/kinetic_excitation.h",
                                                    "KineticExcitation::setForceFunction",
                                                    &KineticExcitation::setForceFunction),
    slot<KineticExcitation, Function<VecV(double)>>("kernel/links/kinetic_excitation.h",
                                                    "KineticExcitation::setMomentFunction",
                                                    &KineticExcitation::setMomentFunction),
    slot<SpringDamper, F21>("kernel/links/spring_damper.h", "SpringDamper::setForceFunction",
                            &SpringDamper::setForceFunction),
    slot<DirectionalSpringDamper, F21>("kernel/links/spring_damper.h", "DirectionalSpringDamper::setForceFunction",
                                       &DirectionalSpringDamper::setForceFunction),
    // control module
    slot<C::FunctionSensor, Function<VecV(double)>>("modules/control/object_sensors.h", "FunctionSensor::setFunction",
                                                    &C::FunctionSensor::setFunction),
    slot<C::SignalOperation, Function<VecV(VecV)>>("modules/control/signal_routing.h", "SignalOperation::setFunction",
                                                   &C::SignalOperation::setFunction, "unary"),
    slot<C::SignalOperation, Function<VecV(VecV, VecV)>>("modules/control/signal_routing.h",
                                                         "SignalOperation::setFunction", &C::SignalOperation::setFunction,
                                                         "binary"),
    slot<C::NonlinearTransferSystem, Function<VecV(VecV, VecV)>>("modules/control/transfer_systems.h",
                                                                 "NonlinearTransferSystem::setSystemFunction",
                                                                 &C::NonlinearTransferSystem::setSystemFunction),
    slot<C::NonlinearTransferSystem, Function<VecV(VecV, VecV)>>("modules/control/transfer_systems.h",
                                                                 "NonlinearTransferSystem::setOutputFunction",
                                                                 &C::NonlinearTransferSystem::setOutputFunction),
    // physics module
    slot<P::Weight, F11>("modules/physics/weight.h", "Weight::setGravityFunction", &P::Weight::setGravityFunction),
    slot<P::Drag, F11>("modules/physics/drag.h", "Drag::setDragFunction", &P::Drag::setDragFunction),
    slot<P::Aerodynamics, F11>("modules/physics/aerodynamics.h", "Aerodynamics::setDensityFunction",
                               &P::Aerodynamics::setDensityFunction),
    slot<P::Aerodynamics, Function<Vec3(Vec2)>>("modules/physics/aerodynamics.h",
                                                "Aerodynamics::setCoefficientFunction",
                                                &P::Aerodynamics::setCoefficientFunction),
    slot<P::Buoyancy, F11>("modules/physics/buoyancy.h", "Buoyancy::setDensityFunction",
                           &P::Buoyancy::setDensityFunction),
    slot<P::Buoyancy, F11>("modules/physics/buoyancy.h", "Buoyancy::setGravityFunction",
                           &P::Buoyancy::setGravityFunction),
    // flexible-body module
    slot<FB::FlexibleFfrBody, Function<Vec3(VecV, double)>>("modules/flexiblebody/ffr/generic_flexible_ffr_body.h",
                                                            "GenericFlexibleFfrBody::setGeneralTranslation",
                                                            &FB::FlexibleFfrBody::setGeneralTranslation, "translation"),
    slot<FB::FlexibleFfrBody, Function<RotMat3(VecV, double)>>("modules/flexiblebody/ffr/generic_flexible_ffr_body.h",
                                                               "GenericFlexibleFfrBody::setGeneralRotation",
                                                               &FB::FlexibleFfrBody::setGeneralRotation, "rotation"),
    slot<FB::FlexibleFfrBody, Function<Vec3(double)>>("modules/flexiblebody/ffr/generic_flexible_ffr_body.h",
                                                      "GenericFlexibleFfrBody::setTimeDependentTranslation",
                                                      &FB::FlexibleFfrBody::setTimeDependentTranslation, "translation"),
    slot<FB::FlexibleFfrBody, Function<Vec3(VecV)>>("modules/flexiblebody/ffr/generic_flexible_ffr_body.h",
                                                    "GenericFlexibleFfrBody::setStateDependentTranslation",
                                                    &FB::FlexibleFfrBody::setStateDependentTranslation, "translation"),
    slot<FB::FlexibleFfrBody, Function<RotMat3(double)>>("modules/flexiblebody/ffr/generic_flexible_ffr_body.h",
                                                         "GenericFlexibleFfrBody::setTimeDependentRotation",
                                                         &FB::FlexibleFfrBody::setTimeDependentRotation, "rotation"),
    slot<FB::FlexibleFfrBody, Function<RotMat3(VecV)>>("modules/flexiblebody/ffr/generic_flexible_ffr_body.h",
                                                       "GenericFlexibleFfrBody::setStateDependentRotation",
                                                       &FB::FlexibleFfrBody::setStateDependentRotation, "rotation"),
    // hydraulics module
    slot<H::Checkvalve, F21>("modules/hydraulics/checkvalve.h", "Checkvalve::setSpringForceFunction",
                             &H::Checkvalve::setSpringForceFunction),
    slot<H::Checkvalve, GeneralizedForceLaw>("modules/hydraulics/checkvalve.h", "Checkvalve::setSeatContactForceLaw",
                                             &H::Checkvalve::setSeatContactForceLaw),
    slot<H::Checkvalve, GeneralizedImpactLaw>("modules/hydraulics/checkvalve.h",
                                              "Checkvalve::setSeatContactImpactLaw",
                                              &H::Checkvalve::setSeatContactImpactLaw),
    slot<H::Checkvalve, GeneralizedForceLaw>("modules/hydraulics/checkvalve.h",
                                             "Checkvalve::setMaximalContactForceLaw",
                                             &H::Checkvalve::setMaximalContactForceLaw),
    slot<H::Checkvalve, GeneralizedImpactLaw>("modules/hydraulics/checkvalve.h",
                                              "Checkvalve::setMaximalContactImpactLaw",
                                              &H::Checkvalve::setMaximalContactImpactLaw),
    slot<H::Controlvalve43, F11>("modules/hydraulics/controlvalve43.h", "Controlvalve43::setRelativeAlphaFunction",
                                 &H::Controlvalve43::setRelativeAlphaFunction),
    slot<H::Controlvalve43, F11>("modules/hydraulics/controlvalve43.h", "Controlvalve43::setPositionFunction",
                                 &H::Controlvalve43::setPositionFunction),
    slot<H::PlaneLeakage0DOF, F11>("modules/hydraulics/leakage_gap.h", "LeakageGap::setSurface1VelocityFunction",
                                   &H::PlaneLeakage0DOF::setSurface1VelocityFunction),
    slot<H::PlaneLeakage0DOF, F11>("modules/hydraulics/leakage_gap.h", "LeakageGap::setSurface2VelocityFunction",
                                   &H::PlaneLeakage0DOF::setSurface2VelocityFunction),
    slot<H::PlaneLeakage0DOF, F11>("modules/hydraulics/leakage_gap.h", "LeakageGap::setGapLengthFunction",
                                   &H::PlaneLeakage0DOF::setGapLengthFunction),
    slot<H::PlaneLeakage0DOF, H::PlaneLeakagePressureLoss>("modules/hydraulics/leakages_without_state.h",
                                                           "PlaneLeakage0DOF::setPlaneLeakagePressureLoss",
                                                           &H::PlaneLeakage0DOF::setPlaneLeakagePressureLoss),
    slot<H::CircularLeakage0DOF, H::CircularLeakagePressureLoss>(
      "modules/hydraulics/leakages_without_state.h", "CircularLeakage0DOF::setCircularLeakagePressureLoss",
      &H::CircularLeakage0DOF::setCircularLeakagePressureLoss),
    slot<H::PlaneLeakageLine, H::PlaneLeakagePressureLoss>("modules/hydraulics/leakage_lines.h",
                                                           "PlaneLeakageLine::setPlaneLeakagePressureLoss",
                                                           &H::PlaneLeakageLine::setPlaneLeakagePressureLoss),
    slot<H::CircularLeakageLine, H::CircularLeakagePressureLoss>(
      "modules/hydraulics/leakage_lines.h", "CircularLeakageLine::setCircularLeakagePressureLoss",
      &H::CircularLeakageLine::setCircularLeakagePressureLoss),
    slot<H::SerialResistanceLinePressureLoss, H::LinePressureLoss>(
      "modules/hydraulics/line_pressure_losses.h", "SerialResistanceLinePressureLoss::addLinePressureLoss",
      &H::SerialResistanceLinePressureLoss::addLinePressureLoss, nullptr, Form::appends),
    slotBy<H::ParallelResistanceLinePressureLoss, H::LinePressureLoss>(
      "modules/hydraulics/line_pressure_losses.h", "ParallelResistanceLinePressureLoss::setLinePressureLoss",
      [](H::ParallelResistanceLinePressureLoss &o, H::LinePressureLoss *l) { o.setLinePressureLoss(l, 2); }),
    slot<H::TabularLinePressureLoss, F11>("modules/hydraulics/line_pressure_losses.h",
                                          "TabularLinePressureLoss::setFunction",
                                          &H::TabularLinePressureLoss::setFunction),
    slot<H::ConstrainedNodeMec, F11>("modules/hydraulics/mechanical_nodes.h", "ConstrainedNodeMec::setpFunction",
                                     &H::ConstrainedNodeMec::setpFunction),
    slot<H::ConstrainedNode, F11>("modules/hydraulics/nodes.h", "ConstrainedNode::setpFunction",
                                  &H::ConstrainedNode::setpFunction),
    slot<H::ConstrainedLine, F11>("modules/hydraulics/prescribed_flow_lines.h", "ConstrainedLine::setQFunction",
                                  &H::ConstrainedLine::setQFunction),
    slot<H::StatelessOrifice, F11>("modules/hydraulics/prescribed_flow_lines.h",
                                   "StatelessOrifice::setInflowPressureFunction",
                                   &H::StatelessOrifice::setInflowPressureFunction),
    slot<H::StatelessOrifice, F11>("modules/hydraulics/prescribed_flow_lines.h",
                                   "StatelessOrifice::setOutflowPressureFunction",
                                   &H::StatelessOrifice::setOutflowPressureFunction),
    slot<H::StatelessOrifice, F11>("modules/hydraulics/prescribed_flow_lines.h", "StatelessOrifice::setOpeningFunction",
                                   &H::StatelessOrifice::setOpeningFunction),
    slot<H::RigidLine, H::LinePressureLoss>("modules/hydraulics/rigid_lines.h", "RigidLine::setLinePressureLoss",
                                            &H::RigidLine::setLinePressureLoss),
    slot<H::ClosableRigidLine, H::ClosablePressureLoss>("modules/hydraulics/rigid_lines.h",
                                                        "ClosableRigidLine::setClosablePressureLoss",
                                                        &H::ClosableRigidLine::setClosablePressureLoss),
    slot<H::ClosableRigidLine, F11>("modules/hydraulics/rigid_lines.h", "ClosableRigidLine::setFunction",
                                    &H::ClosableRigidLine::setFunction),
    // electronics module
    slot<E::VoltageSource, Function<VecV(double)>>("modules/electronics/electronic_links.h",
                                                   "VoltageSource::setVoltageSignal",
                                                   &E::VoltageSource::setVoltageSignal),
    slotBy<E::Resistor, E::Terminal>(
      "modules/electronics/component.h", "ElectronicComponent::addTerminal",
      [](E::Resistor &o, E::Terminal *t) { o.addTerminal(t); }, nullptr, Form::appends),
    slot<E::Switch, Function<VecV(double)>>("modules/electronics/electronic_links.h", "Switch::setVoltageSignal",
                                            &E::Switch::setVoltageSignal),
    slot<H::UnidirectionalRigidLine, H::UnidirectionalPressureLoss>(
      "modules/hydraulics/rigid_lines.h", "UnidirectionalRigidLine::setUnidirectionalPressureLoss",
      &H::UnidirectionalRigidLine::setUnidirectionalPressureLoss),
  };
  return table;
}

// Setters of a taken-over type that have no row of their own, with the reason: they own
// nothing, or they are the slot behind a setter of the table, or their owner is no element.
const std::map<std::string, std::string> &coveredElsewhere() {
  // Keys have the form header, one space, method, as the scan at the end builds them. An entry
  // stands for one declaration of that name in that header and is added to the rows of the table.
  // A setter left out of both makes the scan fail.
  static const std::map<std::string, std::string> list = {
    {"kernel/links/single_contact.h setNormalForceLaw", "the contact's law, shared with its single contacts"},
    {"kernel/links/single_contact.h setNormalImpactLaw", "the contact's law, shared with its single contacts"},
    {"kernel/links/single_contact.h setTangentialForceLaw", "the contact's law, shared with its single contacts"},
    {"kernel/links/single_contact.h setTangentialImpactLaw", "the contact's law, shared with its single contacts"},
    {"kernel/links/generalized_kinematic_excitation.h setExcitationFunction",
     "the function of (x, t) is borrowed: a row of lentSlots"},
    {"kernel/links/spring_damper.h setLaw", "the slot behind SpringDamper::setForceFunction"},
    {"modules/control/linear_system_analyzer.h setExcitationAmplitudeFunction", "no element: AnalyzerSlots"},
    {"modules/control/linear_system_analyzer.h setExcitationPhaseFunction", "no element: AnalyzerSlots"},
    {"modules/hydraulics/checkvalve.h setLinePressureLoss", "handed on to the valve's line"},
    {"modules/hydraulics/leakages_without_state.h setLeakagePressureLoss",
     "protected: the slot behind setPlane- and setCircularLeakagePressureLoss"},
    {"modules/hydraulics/leakage_lines.h setLeakagePressureLoss",
     "protected: the slot behind setPlane- and setCircularLeakagePressureLoss"},
    {"kernel/laws/stribeck_function.h set", "the slot behind the Stribeck laws' setFrictionFunction"},
    {"modules/electronics/electronic_links.h takeVoltageSignal", "the slot behind setVoltageSignal"},
  };
  return list;
}

// Google Test wants names of letters, digits and underscores that are unique within a suite. The
// row number in front makes them unique where overloads share a setter name, and other characters
// become underscores: row 0 is 0_RigidBody__setGeneralTranslation.
std::string describe(const testing::TestParamInfo<size_t> &info) {
  std::string n = std::to_string(info.param) + "_" + slots()[info.param].name;
  // The cast to unsigned char below keeps isalnum defined for characters with a negative value.
  for (char &c : n)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
}

// A part common to the refusal messages. The tests search for it instead of comparing the whole
// text, which also names the object, its holder and the slot asked for.
const char *const refusal = "an element has one owner only.";

class OwningSlot : public testing::TestWithParam<size_t> {
 protected:
  // Refers into the static table, so the reference outlives the fixture; the parameter is already
  // set when Google Test constructs the fixture.
  const Slot &s = slots()[GetParam()];
};

// Separates the two forms: a replacing slot must accept its own object silently, an appending one
// must refuse it, as the list would otherwise delete it twice. In both cases the object is still
// alive after the second call and goes with the owner, once.
TEST_P(OwningSlot, TheObjectItHoldsAgainChangesNothing) {
  std::unique_ptr<Element> owner(s.makeOwner());
  Element *v = s.makeValue();
  const int id = serialOf(v);
  s.put(owner.get(), v);
  if (s.form == Form::appends) {
    try {
      s.put(owner.get(), v);
      ADD_FAILURE() << s.name << " took the object it holds a second time";
    } catch (const JorvakError &e) {
      EXPECT_NE(std::string(e.what()).find(refusal), std::string::npos) << e.what();
    }
  } else
    EXPECT_NO_THROW(s.put(owner.get(), v));
  // Zero here catches a setter that deletes the old object before it looks at the new one: with
  // both the same, it would keep a pointer to freed memory. The explicit reset below makes the
  // owner's destructor run while the count can still be checked.
  EXPECT_EQ(destroyed(id), 0);
  EXPECT_TRUE(holds(owner.get(), v));
  owner.reset();
  EXPECT_EQ(destroyed(id), 1);
}

TEST_P(OwningSlot, AnObjectOfAnotherOwnerIsRefusedAndStaysThere) {
  std::unique_ptr<Element> first(s.makeOwner()), second(s.makeOwner());
  Element *v = s.makeValue(), *w = s.makeValue();
  const int idV = serialOf(v), idW = serialOf(w);
  s.put(first.get(), v);
  // The second owner is filled before it is offered v. A setter that freed its present object
  // first and checked the new one afterwards would lose w here, which the sum of destructions then
  // shows.
  s.put(second.get(), w);
  // Recorded instead of assumed to be first: the parent may be an element inside the owner, and
  // what counts is that the refusal did not change it.
  const Element *parent = v->getParent();
  const int freed = destructionsSoFar();
  try {
    s.put(second.get(), v);
    ADD_FAILURE() << s.name << " took an object of another owner";
  } catch (const JorvakError &e) {
    EXPECT_NE(std::string(e.what()).find(refusal), std::string::npos) << e.what();
  }
  EXPECT_EQ(v->getParent(), parent);
  EXPECT_EQ(destructionsSoFar(), freed) << "the refusal freed an object";
  // The refusing owner goes first. If it had kept a pointer to v despite the refusal, v would be
  // deleted now, while first still holds it; the counts 1 for w and 0 for v rule that out before
  // first is deleted in turn.
  second.reset();
  EXPECT_EQ(destroyed(idW), 1);
  EXPECT_EQ(destroyed(idV), 0);
  first.reset();
  EXPECT_EQ(destroyed(idV), 1);
}

TEST_P(OwningSlot, AFreeObjectAfterARefusalIsStillTaken) {
  // A refusal leaves nothing half done: the owner takes the next object as it would have.
  std::unique_ptr<Element> first(s.makeOwner()), second(s.makeOwner());
  Element *v = s.makeValue(), *w = s.makeValue();
  const int idW = serialOf(w);
  s.put(first.get(), v);
  const int freed = destructionsSoFar();
  // Here the test has given the second owner nothing when the refusal comes, unlike in the test
  // above, so the path through a slot still as constructed is checked too, and the same owner must
  // then accept w.
  EXPECT_THROW(s.put(second.get(), v), JorvakError);
  EXPECT_EQ(destructionsSoFar(), freed) << "the refusal freed what the owner held";
  s.put(second.get(), w);
  EXPECT_TRUE(holds(second.get(), w));
  second.reset();
  EXPECT_EQ(destroyed(idW), 1);
}

// The parameters are row indices, not rows, which keeps them printable and lets describe and the
// fixture look the row up in the same table. With n rows they run from 0 to n - 1.
INSTANTIATE_TEST_SUITE_P(KernelAndModules, OwningSlot, testing::Range<size_t>(0, slots().size()), describe);

// Gives the indices of the matching rows in table order, so a narrower suite can reuse the fixture
// and describe, which both expect an index into slots().
std::vector<size_t> rowsWhere(const std::function<bool(const Slot &)> &pred) {
  std::vector<size_t> rows;
  for (size_t i = 0; i < slots().size(); ++i)
    if (pred(slots()[i])) rows.push_back(i);
  return rows;
}

// An owning list holds objects only: a null entry would be evaluated, and deleted, later.
class AppendingSlot : public OwningSlot {};

TEST_P(AppendingSlot, NullIsRefused) {
  std::unique_ptr<Element> owner(s.makeOwner());
  Element *v = s.makeValue();
  const int id = serialOf(v);
  s.put(owner.get(), v);
  try {
    // The pointer cast in slotBy turns this null into a null of the value type, so the setter
    // itself sees it. The object given before has to stay in the list, and the owner has to stay
    // usable: the next append must work and the owner must free both.
    s.put(owner.get(), nullptr);
    ADD_FAILURE() << s.name << " appended a null";
  } catch (const JorvakError &e) {
    EXPECT_NE(std::string(e.what()).find("given (a null pointer)."), std::string::npos) << e.what();
  }
  // The list goes on as it was: the next object is taken, and each is freed once.
  Element *w = s.makeValue();
  const int idW = serialOf(w);
  s.put(owner.get(), w);
  owner.reset();
  EXPECT_EQ(destroyed(id), 1);
  EXPECT_EQ(destroyed(idW), 1);
}

INSTANTIATE_TEST_SUITE_P(KernelAndModules, AppendingSlot,
                         testing::ValuesIn(rowsWhere([](const Slot &s) { return s.form == Form::appends; })),
                         describe);

// A slot that replaces an object deletes the one it held or gives it back to whoever gave it
// (its parent cleared): every slot of one class does the same, so that a caller of any of
// them knows whether the replaced object is still its to free.
TEST(OwningSlots, EverySlotOfAClassDisposesOfAReplacedObjectAlike) {
  std::map<std::type_index, std::pair<std::string, bool>> firstOfClass;  // the first slot, and whether it deletes
  for (const Slot &s : slots()) {
    if (s.form != Form::replaces) continue;
    SCOPED_TRACE(s.name);
    std::unique_ptr<Element> owner(s.makeOwner());
    Element *v = s.makeValue(), *w = s.makeValue();
    const int id = serialOf(v), idW = serialOf(w);
    s.put(owner.get(), v);
    // After this second call v has been deleted, handed back without a parent, or kept because the
    // slot does not replace; the lines below tell the three apart.
    s.put(owner.get(), w);
    const bool deletes = destroyed(id) == 1;
    // holds reads v's parent, so it may be called only when v was not deleted; the short circuit
    // takes care of that order. The coupling of a contour pair is such a slot: it keeps v, w is
    // left to the test to delete, and the row stays out of the comparison because nothing was
    // replaced.
    if (!deletes && holds(owner.get(), v)) {
      // A slot that keeps the first it was given leaves the other to its giver.
      EXPECT_EQ(destroyed(idW), 0) << "the object not taken was deleted";
      if (destroyed(idW) == 0 && !holds(owner.get(), w)) delete w;
      continue;
    }
    if (!deletes) {
      EXPECT_EQ(v->getParent(), nullptr) << "the replaced object is neither deleted nor given back";
      delete v;
    }
    // emplace leaves an existing entry alone, so the first slot of a class sets the standard and
    // its name is kept for the message. isFirst is false from the second compared row of that
    // class on, and then the two answers must be equal. A class with one row passes without a
    // comparison.
    const auto [first, isFirst] = firstOfClass.emplace(s.owner, std::make_pair(s.name, deletes));
    if (!isFirst) {
      EXPECT_EQ(deletes, first->second.second)
          << s.name << (deletes ? " deletes" : " gives back") << " the object it replaces, " << first->second.first
          << (deletes ? " gives it back" : " deletes it");
    }
  }
}

// One object given to two places of one owner: refused (naming where it is), held once,
// freed once. A place that is the member holding it already (an overload, an alias, the
// first inner function after the first append) takes it as the same again.
TEST(OwningSlots, OneObjectInTwoPlacesOfOneOwnerIsRefused) {
  for (const Slot &a : slots())
    for (const Slot &b : slots()) {
      // The loops run through ordered pairs, so a then b and b then a are both tried: the order
      // matters where one of them appends. Rows that differ in owner or value type are skipped, as
      // one object and one owner could not serve both.
      if (&a == &b || a.owner != b.owner || a.value != b.value) continue;
      SCOPED_TRACE(a.name + " then " + b.name);
      std::unique_ptr<Element> owner(a.makeOwner());
      Element *v = a.makeValue();
      const int id = serialOf(v);
      a.put(owner.get(), v);
      const Element *parent = v->getParent();
      // The same place and a replacing b mean that b finds its own object and must accept it. For
      // CompositeFunction, addInnerFunction then setInnerFunction is accepted, while
      // setInnerFunction then addInnerFunction is refused, since appending would hold the object
      // twice.
      if (a.place == b.place && b.form == Form::replaces)
        EXPECT_NO_THROW(b.put(owner.get(), v));
      else {
        try {
          b.put(owner.get(), v);
          ADD_FAILURE() << "taken into a second place";
        } catch (const JorvakError &e) {
          const std::string what = e.what();
          EXPECT_NE(what.find(refusal), std::string::npos) << what;
          EXPECT_NE(what.find("already"), std::string::npos) << what;
        }
        // A refusal must leave the object where the first setter put it; clearing the parent would
        // let a second owner accept it while the first still deletes it.
        EXPECT_EQ(v->getParent(), parent);
      }
      owner.reset();
      EXPECT_EQ(destroyed(id), 1);
    }
}

// The message names the place the object fills and the one asked for.
TEST(OwningSlots, TheRefusalNamesBothPlaces) {
  // Uses one law with two slots of the same type, so the message has to tell them apart: the first
  // fragment searched for is the place that holds the function, the second the slot that was asked
  // for.
  NonlinearSpringDamperForce law;
  auto *f = new ProbeFunction<double(double)>;
  law.setForceDeflectionFunction(f);
  try {
    law.setForceVelocityFunction(f);
    FAIL() << "taken twice";
  } catch (const JorvakError &e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("[ForceDeflection]\" is held by"), std::string::npos) << what;
    EXPECT_NE(what.find("its slot \"ForceVelocity\""), std::string::npos) << what;
  }
  // The getter shows that the refused slot stayed empty; if it had stored the pointer, f would be
  // deleted twice when law goes out of scope.
  EXPECT_EQ(law.getForceVelocityFunction(), nullptr);
}

// An element cannot hold itself or an element that holds it: each would delete the other.
TEST(OwningSlots, AnOwnerOrItsHolderIsRefused) {
  auto *outer = new CompositeFunction<double(double(double))>;
  auto *inner = new CompositeFunction<double(double(double))>;
  // outer now holds inner, so both calls below would close a ring: outer in itself, and outer in
  // an element that outer holds. The check therefore has to look up the parents of the owner, not
  // just at the object's own parent, which is null for outer.
  outer->setInnerFunction(inner);
  EXPECT_THROW(outer->setOuterFunction(outer), JorvakError);
  EXPECT_THROW(inner->setOuterFunction(outer), JorvakError);
  EXPECT_EQ(outer->getParent(), nullptr);
  // outer is still without an owner, so the test deletes it, and inner goes with it as its inner
  // function.
  delete outer;
}

// Constructors that take several objects: one object twice, or one of another owner, is
// refused and every object given goes back as it was (the caller frees them).
TEST(OwningSlots, ConstructorsRefuseOneObjectTwiceAndGiveEverythingBack) {
  struct Case {
    const char *name;
    // Builds one combinator from two functions. When the constructor throws, new releases the
    // storage but the object's own destructor does not run, so parents set on the way have to be
    // cleared before the exception reaches the caller.
    std::function<Element *(F11 *, F11 *)> make;
  };
  const std::vector<Case> cases = {
    {"CompositeFunction(f, g)", [](F11 *f, F11 *g) { return new Comp(f, g); }},
    {"BidirectionalFunction(n, p)", [](F11 *f, F11 *g) { return new BidirectionalFunction<double(double)>(f, g); }},
    {"VectorValuedFunction({a, b})", [](F11 *f, F11 *g) { return new VectorValuedFunction<VecV(double)>({f, g}); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto *f = new ProbeFunction<double(double)>, *g = new ProbeFunction<double(double)>;
    const int idF = f->serial;
    std::unique_ptr<Element> made(c.make(f, g));  // two distinct objects: taken, freed once each
    made.reset();
    EXPECT_EQ(destroyed(idF), 1);

    f = new ProbeFunction<double(double)>;
    const int idTwice = f->serial;
    // The same object in both arguments: after the throw its parent must be null again and its
    // count 0, since the test deletes it below. A constructor that kept the first of the two would
    // leave f with a parent that no longer exists.
    EXPECT_THROW(c.make(f, f), JorvakError);
    EXPECT_EQ(f->getParent(), nullptr);
    EXPECT_EQ(destroyed(idTwice), 0);
    delete f;

    NonlinearSpringDamperForce other;
    f = new ProbeFunction<double(double)>;
    g = new ProbeFunction<double(double)>;
    // g belongs to other before the constructor sees it, while f is free. The refusal has to tell
    // them apart when giving back: f ends without a parent and is deleted by the test, while g
    // keeps other as its parent and goes with it at the end of the loop body.
    other.setForceDeflectionFunction(g);
    EXPECT_THROW(c.make(f, g), JorvakError);
    EXPECT_EQ(f->getParent(), nullptr);
    EXPECT_EQ(g->getParent(), &other);
    delete f;
  }
}

TEST(OwningSlots, AdaptorsRefuseAFunctionOfAnotherOwner) {
  KineticExcitation other("Other");
  auto *f = new ProbeFunction<VecV(double)>;
  other.setForceFunction(f);
  // The adaptor takes its function in the constructor, so the refusal has to come from there and
  // no adaptor comes into being; f is left to other. The second half is the plain case, where an
  // adaptor given a free function deletes it at the end of its scope.
  EXPECT_THROW(TimeDependentFunction<VecV> adaptor(f), JorvakError);
  EXPECT_EQ(f->getParent(), &other);
  auto *state = new ProbeFunction<VecV(VecV)>;
  const int id = state->serial;
  { StateDependentFunction<VecV> adaptor(state); }
  EXPECT_EQ(destroyed(id), 1);
}

// The analyzer is no element: an element of its own stands for it as the parent of its two
// functions, so that its slots follow the same rules, in both directions.
TEST(OwningSlots, AnalyzerSlots) {
  auto analyzer = std::make_unique<C::LinearSystemAnalyzer>();
  auto *f = new ProbeFunction<VecV(double)>;
  const int id = f->serial;
  analyzer->setExcitationAmplitudeFunction(f);
  // The parent is an element that the analyzer does not show to the test, so its address is kept
  // for the later comparison. The assertion stops the test if there is none, as the refusals below
  // depend on a parent being set.
  const Element *standIn = f->getParent();
  ASSERT_NE(standIn, nullptr);
  EXPECT_NO_THROW(analyzer->setExcitationAmplitudeFunction(f));
  EXPECT_EQ(destroyed(id), 0);
  EXPECT_THROW(analyzer->setExcitationPhaseFunction(f), JorvakError);
  // The analyser's function is refused by an element, and an element's by the analyser.
  auto excitation = std::make_unique<KineticExcitation>("Other");
  try {
    excitation->setForceFunction(f);
    ADD_FAILURE() << "the analyser's function was taken by an excitation";
  } catch (const JorvakError &e) {
    EXPECT_NE(std::string(e.what()).find(refusal), std::string::npos) << e.what();
  }
  EXPECT_EQ(f->getParent(), standIn);
  auto *g = new ProbeFunction<VecV(double)>;
  const int idG = g->serial;
  excitation->setForceFunction(g);
  // The other direction: g belongs to the excitation, and the analyzer's still empty phase slot
  // must refuse it without changing the parent.
  EXPECT_THROW(analyzer->setExcitationPhaseFunction(g), JorvakError);
  EXPECT_EQ(g->getParent(), excitation.get());
  // Each owner frees its own once, whichever goes first.
  analyzer.reset();
  EXPECT_EQ(destroyed(id), 1);
  EXPECT_EQ(destroyed(idG), 0);
  excitation.reset();
  EXPECT_EQ(destroyed(idG), 1);
}

// A contour pair has one coupling: another one for it (in either order) is not taken, with
// the warning, and stays its giver's; the one kept is freed once, with the contact.
TEST(OwningSlots, AContourPairKeepsItsCouplingAndLeavesAnotherToItsGiver) {
  // Starts collecting before the contact is used, because the notice about the second coupling is
  // a message and not an exception.
  plexary_test::CapturedMessages messages;
  auto contact = std::make_unique<MaxwellContact>("Owner");
  Element *kept = ProbeOf<InfluenceFunction>::make(), *other = ProbeOf<InfluenceFunction>::make();
  const int idKept = serialOf(kept), idOther = serialOf(other);
  contact->addContourCoupling(keyContour(0), keyContour(1), dynamic_cast<InfluenceFunction *>(kept));
  // The contours are swapped to show that the pair has no direction. The notice names them in the
  // order of this second call, B before A, which the expected text follows.
  contact->addContourCoupling(keyContour(1), keyContour(0), dynamic_cast<InfluenceFunction *>(other));
  EXPECT_NE(messages.str().find("Function existed for contour-pair: \"" + keyContour(1)->getPath() + "\" + \"" +
                                keyContour(0)->getPath() + "\".\nNo Function has been added.\n"),
            std::string::npos)
      << messages.str();
  // An assertion and not an expectation, because the next lines read and delete other; going on
  // after it had been freed could crash the program instead of reporting.
  ASSERT_EQ(destroyed(idOther), 0) << "the function not taken was deleted";
  EXPECT_EQ(other->getParent(), nullptr);
  EXPECT_TRUE(holds(contact.get(), kept));
  delete other;
  contact.reset();
  EXPECT_EQ(destroyed(idKept), 1);
}

// The contact kinematics is no element: it records the contact that owns it in place of a
// parent. The same one again changes nothing; a contact whose system runs takes no other (the
// run evaluates the one it started with, which must not be freed under it); a contact outside
// a run takes a free one and frees the one it held.
TEST(OwningSlots, TheContactKinematicsSlot) {
  auto system = jorvak_test::ballsOnFloor(1, 1, 0.5);
  auto *contact = dynamic_cast<Contact *>(system->getLinks().at(0));
  ASSERT_NE(contact, nullptr);
  // The slot is filled before the test gives it anything, and handing the same pointer back must
  // neither throw nor delete it: the run below still evaluates it.
  ContactKinematics *used = contact->getContactKinematics();
  ASSERT_NE(used, nullptr);
  EXPECT_NO_THROW(contact->setContactKinematics(used));
  auto *late = new Probed<ContactKinematicsPointPlane>;
  const int idLate = late->serial;
  std::string refused;
  // The callback is called from within the run, which is the moment when the kinematics must not
  // be exchanged. refused is set at the first call in either case, so later plots return at once
  // and the outcome of the first attempt is what is checked.
  system->onPlot = [&] {
    if (!refused.empty()) return;
    try {
      contact->setContactKinematics(late);
      refused = "taken";
    } catch (const JorvakError &e) {
      refused = e.what();
    }
  };
  jorvak_test::runDOPRI5(*system, 0.2, 0.1, 1e-8);
  EXPECT_NE(refused.find("The contact kinematics given cannot be put into \"/Link[Contact0]\" of the running system"),
            std::string::npos)
      << refused;
  EXPECT_EQ(contact->getContactKinematics(), used);
  EXPECT_EQ(destroyed(idLate), 0);

  // This contact belongs to no system and accepts the free kinematics left over from the refusal,
  // so late now has an owner. Giving next then frees late, and next goes with the contact.
  auto idle = std::make_unique<Contact>("Idle");
  idle->setContactKinematics(late);
  auto *next = new Probed<ContactKinematicsPointPlane>;
  const int idNext = next->serial;
  idle->setContactKinematics(next);
  EXPECT_EQ(destroyed(idLate), 1);
  idle.reset();
  EXPECT_EQ(destroyed(idNext), 1);
}

// A contact given the kinematics another contact owns (made at its initialisation or given
// to it) refuses it, naming both, and each keeps its own: both would delete it.
TEST(OwningSlots, AContactKinematicsHasOneContact) {
  auto system = jorvak_test::ballsOnFloor(2, 1, 0.5);
  auto *first = dynamic_cast<Contact *>(system->getLinks().at(0));
  auto *second = dynamic_cast<Contact *>(system->getLinks().at(1));
  ASSERT_TRUE(first && second);
  ContactKinematics *firstKinematics = first->getContactKinematics();
  ContactKinematics *secondKinematics = second->getContactKinematics();
  // Returns the text of the refusal, or "taken" if the setter accepts, so that the checks below
  // fail with a readable text either way. The name hides the constant of the same name inside this
  // test.
  auto refusal = [](Contact &contact, ContactKinematics *kinematics) {
    try {
      contact.setContactKinematics(kinematics);
    } catch (const JorvakError &e) {
      return std::string(e.what());
    }
    return std::string("taken");
  };
  const std::string made = refusal(*second, firstKinematics);
  EXPECT_NE(made.find("The contact kinematics given belongs to \"/Link[Contact0]\" already; it cannot be put into "
                      "\"/Link[Contact1]\" too"),
            std::string::npos)
      << made;
  // Both getters are compared, since a setter that released its own kinematics before refusing
  // would leave the second contact without any.
  EXPECT_EQ(first->getContactKinematics(), firstKinematics);
  EXPECT_EQ(second->getContactKinematics(), secondKinematics);

  // The same with contacts outside a system, where the kinematics is given by hand. taker goes
  // first: if it had kept the pointer, given would be deleted with it and the count would not be 0
  // while giver still holds it.
  auto giver = std::make_unique<Contact>("Giver");
  auto *given = new Probed<ContactKinematicsPointPlane>;
  const int idGiven = given->serial;
  giver->setContactKinematics(given);
  auto taker = std::make_unique<Contact>("Taker");
  const std::string handed = refusal(*taker, given);
  EXPECT_NE(handed.find("belongs to \"" + giver->getPath() + "\" already"), std::string::npos) << handed;
  EXPECT_EQ(taker->getContactKinematics(), nullptr);
  taker.reset();
  EXPECT_EQ(destroyed(idGiven), 0);
  giver.reset();
  EXPECT_EQ(destroyed(idGiven), 1);
}

// A Maxwell contact deletes the kinematics of each of its pairs: one given for a second pair,
// or held by another contact, is refused with nothing changed; one it holds is refused by a
// contact. Each is deleted once, by its one holder.
TEST(OwningSlots, AMaxwellContactsPairKinematicsHaveOneContact) {
  auto maxwell = std::make_unique<MaxwellContact>("Maxwell");
  auto contact = std::make_unique<Contact>("Single");
  auto *held = new Probed<ContactKinematicsPointPlane>;
  auto *contacts = new Probed<ContactKinematicsPointPlane>;
  const int idHeld = held->serial, idContacts = contacts->serial;
  Point point("P");
  Plane plane("Ground");
  // Gives held to the Maxwell contact for its first pair; contacts goes to the single contact
  // next, so each object has a holder before the exchanges are tried.
  maxwell->connect(&point, &plane, held);
  contact->setContactKinematics(contacts);
  auto refusal = [](const std::function<void()> &give) {
    try {
      give();
    } catch (const JorvakError &e) {
      return std::string(e.what());
    }
    return std::string("taken");
  };
  // The same kinematics held for two pairs would be deleted once for each of them. The refusal
  // must come before the pair is added, which the count of 1 pair further down confirms for this
  // call and the next.
  const std::string twice = refusal([&] { maxwell->connect(&point, &plane, held); });
  EXPECT_NE(twice.find("is held by \"" + maxwell->getPath() + "\" for another pair already"), std::string::npos)
      << twice;
  const std::string ofContact = refusal([&] { maxwell->connect(&point, &plane, contacts); });
  EXPECT_NE(ofContact.find("belongs to \"" + contact->getPath() + "\" already"), std::string::npos) << ofContact;
  EXPECT_EQ(maxwell->getNumberOfPairs(), 1);
  const std::string ofMaxwell = refusal([&] { contact->setContactKinematics(held); });
  EXPECT_NE(ofMaxwell.find("belongs to \"" + maxwell->getPath() + "\" already"), std::string::npos) << ofMaxwell;
  EXPECT_EQ(contact->getContactKinematics(), contacts);
  // Both are reset here, before point and plane go out of scope, so the contacts are gone before
  // the contours they were connected to, and the two counts can be read.
  maxwell.reset();
  contact.reset();
  EXPECT_EQ(destroyed(idHeld), 1);
  EXPECT_EQ(destroyed(idContacts), 1);
}

// ---- Lent slots ------------------------------------------------------------------------

// Slots that only borrow: the link evaluates a function whose giver keeps it (the constraint
// that made the link, or the caller). They set no parent and delete nothing, so that an owner
// the function has before or after is its only one.
struct LentSlot {
  // The types are erased as in Slot, but there is no factory for the value: it comes from the
  // owning slot paired by value type, or the test makes it.
  std::string name;
  std::type_index value;
  std::function<Element *()> makeBorrower;
  std::function<void(Element *, Element *)> lend;
};

template <class B, class V, class Lend>
LentSlot lentSlot(const char *name, Lend lend) {
  // The borrower's class must take a name. The value goes through a pointer cast, so one of the
  // wrong type arrives as null rather than throwing.
  return {name, typeid(V), [] { return static_cast<Element *>(new B("Borrower")); },
          [lend](Element *b, Element *v) { lend(dynamic_cast<B &>(*b), dynamic_cast<V *>(v)); }};
}

using StateTimeFunction = Function<VecV(VecV, double)>;

const std::vector<LentSlot> &lentSlots() {
  // The velocity and acceleration excitations borrow through a plain call with a function of state
  // and time, while the position excitation, which can also own its function, is told to borrow by
  // the false argument.
  static const std::vector<LentSlot> table = {
    lentSlot<GeneralizedVelocityExcitation, StateTimeFunction>(
      "GeneralizedVelocityExcitation::setExcitationFunction",
      [](GeneralizedVelocityExcitation &b, StateTimeFunction *f) { b.setExcitationFunction(f); }),
    lentSlot<GeneralizedAccelerationExcitation, StateTimeFunction>(
      "GeneralizedAccelerationExcitation::setExcitationFunction",
      [](GeneralizedAccelerationExcitation &b, StateTimeFunction *f) { b.setExcitationFunction(f); }),
    lentSlot<GeneralizedPositionExcitation, Function<VecV(double)>>(
      "GeneralizedPositionExcitation::setExcitationFunction (owner false)",
      [](GeneralizedPositionExcitation &b, Function<VecV(double)> *f) { b.setExcitationFunction(f, false); }),
  };
  return table;
}

// Every owning slot paired with every lent slot of its value type.
std::vector<std::pair<size_t, size_t>> lentAndOwned() {
  // A pair holds the owning row first and the lent row second, the order in which the fixture and
  // describePair read them. Pairs are formed by comparing value types, so a new row in either
  // table joins the matching tests by itself.
  std::vector<std::pair<size_t, size_t>> pairs;
  for (size_t l = 0; l < lentSlots().size(); ++l)
    for (size_t o = 0; o < slots().size(); ++o)
      if (slots()[o].value == lentSlots()[l].value) pairs.emplace_back(o, l);
  return pairs;
}

// The position in the list of pairs makes the name unique, since neither slot name does: one lent
// slot meets several owning slots.
std::string describePair(const testing::TestParamInfo<std::pair<size_t, size_t>> &info) {
  std::string n = std::to_string(info.index) + "_" + lentSlots()[info.param.second].name + "_then_" +
                  slots()[info.param.first].name;
  for (char &c : n)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
}

class LentSlotAndOwningSlot : public testing::TestWithParam<std::pair<size_t, size_t>> {
 protected:
  const Slot &own = slots()[GetParam().first];
  const LentSlot &lent = lentSlots()[GetParam().second];
};

TEST_P(LentSlotAndOwningSlot, LentThenOwned) {
  // Lent, its borrower deleted, then given to an owner: the borrower left nothing in it.
  {
    Element *v = own.makeValue();
    const int id = serialOf(v);
    std::unique_ptr<Element> borrower(lent.makeBorrower());
    lent.lend(borrower.get(), v);
    // Lending must not set a parent: one left behind by a deleted borrower would make the later
    // owner refuse the function, or lead a walk up the parents into freed memory.
    EXPECT_EQ(v->getParent(), nullptr);
    borrower.reset();
    EXPECT_EQ(destroyed(id), 0);
    std::unique_ptr<Element> owner(own.makeOwner());
    own.put(owner.get(), v);
    EXPECT_TRUE(holds(owner.get(), v));
    owner.reset();
    EXPECT_EQ(destroyed(id), 1);
  }
  // Lent, then owned while it is lent; the borrower goes first and leaves it to its owner.
  {
    Element *v = own.makeValue();
    const int id = serialOf(v);
    // Both exist at once here. The owner must accept v although it is lent, which works because
    // lending left no parent, and the borrower's deletion must not take v with it.
    std::unique_ptr<Element> borrower(lent.makeBorrower()), owner(own.makeOwner());
    lent.lend(borrower.get(), v);
    own.put(owner.get(), v);
    borrower.reset();
    EXPECT_EQ(destroyed(id), 0);
    EXPECT_TRUE(holds(owner.get(), v));
    owner.reset();
    EXPECT_EQ(destroyed(id), 1);
  }
}

TEST_P(LentSlotAndOwningSlot, OwnedThenLent) {
  // Both orders of deletion are tried with fresh objects, since different mistakes show in each:
  // deleting the borrower first would reveal that it frees v, deleting the owner first that it
  // touches v afterwards.
  for (const bool ownerGoesFirst : {false, true}) {
    SCOPED_TRACE(ownerGoesFirst ? "the owner deleted first" : "the borrower deleted first");
    Element *v = own.makeValue();
    const int id = serialOf(v);
    std::unique_ptr<Element> owner(own.makeOwner()), borrower(lent.makeBorrower());
    own.put(owner.get(), v);
    // With a parent already set, lending has to accept the object and leave that parent alone; the
    // rule of one owner does not apply to a borrower.
    const Element *parent = v->getParent();
    EXPECT_NO_THROW(lent.lend(borrower.get(), v));
    EXPECT_EQ(v->getParent(), parent);
    if (ownerGoesFirst) {
      owner.reset();
      EXPECT_EQ(destroyed(id), 1);
      borrower.reset();  // it holds what its giver freed, and must not touch it
    } else {
      borrower.reset();
      EXPECT_EQ(destroyed(id), 0);
      EXPECT_EQ(v->getParent(), parent);
      owner.reset();
    }
    EXPECT_EQ(destroyed(id), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(KernelAndModules, LentSlotAndOwningSlot, testing::ValuesIn(lentAndOwned()), describePair);

// A free function lent stays free: the borrower neither parents nor deletes it.
TEST(LentSlots, AFreeFunctionStaysItsGivers) {
  for (const LentSlot &l : lentSlots()) {
    SCOPED_TRACE(l.name);
    std::unique_ptr<Element> borrower(l.makeBorrower());
    // The lent slots take two value types, and the probe is chosen to match. The static_cast on
    // one arm gives the conditional a common type, as the two probe classes do not derive from
    // each other. A lent slot with a third value type needs an arm of its own here.
    Element *v = l.value == typeid(StateTimeFunction) ? static_cast<Element *>(new ProbeFunction<VecV(VecV, double)>)
                                                      : new ProbeFunction<VecV(double)>;
    const int id = serialOf(v);
    l.lend(borrower.get(), v);
    EXPECT_EQ(v->getParent(), nullptr);
    borrower.reset();
    EXPECT_EQ(destroyed(id), 0);
    delete v;
  }
}

// A function shared with the borrower (as a constraint shares its own with the link it makes),
// then lent again as the same plain pointer: nothing changes, the borrower keeps its share,
// which may be the last one (the giver replaced its function), and frees it once.
template <class Borrower, class Sig, class LendAgain>
void sharedThenLentAgain(LendAgain lendAgain) {
  auto borrower = std::make_unique<Borrower>("Borrower");
  auto *f = new ProbeFunction<Sig>;
  const int id = f->serial;
  // The shared pointer is a temporary, so the borrower's copy is the last share when f is offered
  // again as a plain pointer. A setter that dropped its share before comparing would free f and go
  // on with a dangling pointer; the count of 0 below excludes that.
  borrower->setExcitationFunction(std::shared_ptr<Function<Sig>>(f));
  lendAgain(*borrower, f);
  EXPECT_EQ(destroyed(id), 0) << "freed while the borrower holds it";
  borrower.reset();
  EXPECT_EQ(destroyed(id), 1);
}

TEST(LentSlots, ASharedFunctionLentAgainStaysShared) {
  // The position excitation is asked to borrow with false, as its call with the pointer alone
  // takes ownership; the other two borrow this type without such an argument.
  sharedThenLentAgain<GeneralizedPositionExcitation, VecV(double)>(
    [](GeneralizedPositionExcitation &b, Function<VecV(double)> *f) { b.setExcitationFunction(f, false); });
  sharedThenLentAgain<GeneralizedVelocityExcitation, VecV(VecV, double)>(
    [](GeneralizedVelocityExcitation &b, StateTimeFunction *f) { b.setExcitationFunction(f); });
  sharedThenLentAgain<GeneralizedAccelerationExcitation, VecV(VecV, double)>(
    [](GeneralizedAccelerationExcitation &b, StateTimeFunction *f) { b.setExcitationFunction(f); });
}

// A position excitation owns or borrows its function. Lent a part of the one it owns, it
// refuses it: replacing the whole would free the part with it. Lent its own as a share, the
// share deletes it from then on: it is freed once, when the last share goes.
TEST(LentSlots, APositionExcitationOwnsOrBorrowsWithoutFreeingWhatItIsGiven) {
  using TimeFunction = Function<VecV(double)>;
  auto excitation = std::make_unique<GeneralizedPositionExcitation>("Owner");
  auto *whole = new Probed<ContinuedFunction<VecV(double)>>;
  auto *part = new ProbeFunction<VecV(double)>;
  const int idWhole = whole->serial, idPart = part->serial;
  // part sits inside whole, which the excitation owns in turn, so part is held by the excitation
  // at least two levels down. This is what the refusal of the lent part has to notice, and what
  // holds confirms afterwards.
  whole->setFunction(part);
  excitation->setExcitationFunction(whole);
  EXPECT_THROW(excitation->setExcitationFunction(part, false), JorvakError);
  EXPECT_EQ(destroyed(idWhole), 0);
  EXPECT_EQ(destroyed(idPart), 0);
  EXPECT_TRUE(holds(excitation.get(), part));

  // From here a shared pointer also counts on deleting whole, while the excitation still owns it.
  // Handing over the share has to end that ownership, hence the null parent; otherwise whole would
  // be deleted by both.
  auto share = std::shared_ptr<TimeFunction>(whole);
  excitation->setExcitationFunction(share);
  EXPECT_EQ(whole->getParent(), nullptr);
  excitation.reset();
  EXPECT_EQ(destroyed(idWhole), 0) << "freed while the giver shares it";
  // The last share goes, and with it whole, which frees part through its own slot.
  share.reset();
  EXPECT_EQ(destroyed(idWhole), 1);
  EXPECT_EQ(destroyed(idPart), 1);
}

// ---- Every setter of a taken-over type has a row ------------------------------------------

std::string readFile(const std::string &path) {
  // A file that cannot be opened gives an empty string, not an error; takenOverTypes turns that
  // into a failure when it finds no lists in the binding.
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Reduces a type to one spelling, so that a header and the binding can be compared as text: const
// Jorvak::Function<double (double)> becomes Function<double(double)>. The word const is dropped
// with its space before the whitespace is removed, since afterwards it would be glued to the
// type's name.
std::string normalType(std::string t) {
  for (const char *drop : {"Jorvak::", "talvix::", "JorvakHydraulics::", "const "})
    for (size_t p; (p = t.find(drop)) != std::string::npos;) t.erase(p, strlen(drop));
  t.erase(std::remove_if(t.begin(), t.end(), [](char c) { return isspace(static_cast<unsigned char>(c)); }), t.end());
  return t;
}

// The types whose objects the kernel takes over: the binding's lists of taken-over parameter
// types, and those the binding does not wrap (the hydraulics' pressure losses).
std::set<std::string> takenOverTypes() {
  const std::string binding = readFile(std::string(JORVAK_SOURCE_DIR) + "/bindings/python/kernel_common.i");
  // Matches a %define whose name begins with JORVAK_TAKEN_OVER_ and captures its body up to
  // %enddef; the body may not contain a percent sign.
  const std::regex list(R"(%define JORVAK_TAKEN_OVER_\w+\s+([^%]*)%enddef)");
  std::set<std::string> types;
  for (auto it = std::sregex_iterator(binding.begin(), binding.end(), list); it != std::sregex_iterator(); ++it) {
    // A star ends each type in the list. Replacing the star and an optional comma after it with a
    // line break splits the list without cutting at commas inside a signature:
    // Function<double(double,double)> *, TyreModel * gives two lines.
    std::stringstream in(std::regex_replace((*it)[1].str(), std::regex(R"(\*\s*,?)"), "\n"));
    for (std::string line; std::getline(in, line);)
      if (!normalType(line).empty()) types.insert(normalType(line));
  }
  if (types.empty()) ADD_FAILURE() << "the binding's lists of taken-over laws and functions were not found";
  for (const char *t : {"LinePressureLoss", "ClosablePressureLoss", "UnidirectionalPressureLoss", "LeakagePressureLoss",
                        "PlaneLeakagePressureLoss", "CircularLeakagePressureLoss", "CheckvalveClosablePressureLoss"})
    types.insert(t);
  return types;
}

// The parameters of a declaration, split at the commas outside brackets.
std::vector<std::string> topLevelParts(const std::string &params) {
  // Starts with one empty part, so an empty parameter list gives one empty string, which the
  // pointer pattern rejects. Round and angle brackets raise the same depth:
  // Function<double(double,double)> *f, int n splits into two parts, because the comma in the
  // signature is met at depth 2.
  std::vector<std::string> parts(1);
  int depth = 0;
  for (char c : params) {
    if (c == '(' || c == '<') ++depth;
    if (c == ')' || c == '>') --depth;
    if (c == ',' && depth == 0)
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

TEST(OwningSlots, EverySetterOfATakenOverTypeHasARow) {
  const std::set<std::string> types = takenOverTypes();
  // Guards against a test that passes without checking anything: with the function types missing
  // from the list, the setters that take them would not count, and the loop below would demand no
  // rows for them.
  ASSERT_TRUE(types.count("Function<double(double)>")) << "the binding's list was not read";
  std::map<std::string, int> rows;
  for (const Slot &s : slots()) {
    // A row name such as CompositeFunction::setOuterFunction (binary) is reduced to the bare
    // method: first the class and the two colons go, then everything from the first space. Without
    // a space, find gives npos and substr keeps the whole name.
    std::string method = s.name.substr(s.name.find("::") + 2);
    method = method.substr(0, method.find(' '));
    // Counts rows per header and method, overloads together. setExcitationFunction in
    // generalized_kinematic_excitation.h gets 4 from the table, two for the position and two for
    // the velocity excitation, and 1 more from coveredElsewhere for the borrowed function, 5 in
    // all.
    ++rows[s.header + " " + method];
  }
  for (const auto &c : coveredElsewhere()) ++rows[c.first];
  std::set<std::string> headers;
  // Collects the headers of both source trees, without those below a tests directory, as paths
  // relative to the source root. That is the form the table's header fields use; an absolute path
  // would match no row.
  for (const std::string dir : {"kernel", "modules"})
    for (const auto &e : std::filesystem::recursive_directory_iterator(std::string(JORVAK_SOURCE_DIR) + "/" + dir))
      if (e.path().extension() == ".h" && e.path().string().find("/tests/") == std::string::npos)
        headers.insert(std::filesystem::relative(e.path(), JORVAK_SOURCE_DIR).string());
  const std::regex alias(R"(using\s+(\w+)\s*=\s*([^;]+);)");
  // Matches a declaration or inline definition whose name starts with set or add. The parameter
  // group allows one level of nested parentheses, which a signature inside a Function type needs:
  // without it, a list holding Function<Vec3(VecV, double)> would not be recognised as a whole.
  const std::regex setter(R"(\b((?:set|add)\w*)\s*\(((?:[^()]|\([^()]*\))*)\)\s*(?:override\s*)?[;{])");
  // Takes a parameter apart at its star: Function<double(double)> *f = nullptr gives the type in
  // front, with the parameter's name and default value ignored. A parameter without a star, such
  // as a plain number or a reference, does not match.
  const std::regex pointer(R"(^\s*(.+?)\s*\*\s*\w*\s*(?:=.*)?$)");
  for (const std::string &header : headers) {
    const std::string text = readFile(std::string(JORVAK_SOURCE_DIR) + "/" + header);
    std::map<std::string, int> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), setter); it != std::sregex_iterator(); ++it) {
      const size_t at = static_cast<size_t>(it->position());
      // A class's alias applies after its declaration: take the last one before the setter.
      std::map<std::string, std::string> aliases;
      // Just the text in front of the setter is searched for aliases, and a later one overwrites
      // an earlier one of the same name, so two classes in one header may use one alias name for
      // different types.
      const std::string before = text.substr(0, at);
      for (auto a = std::sregex_iterator(before.begin(), before.end(), alias); a != std::sregex_iterator(); ++a)
        aliases[(*a)[1]] = normalType((*a)[2]);
      bool takesOver = false;
      for (const std::string &part : topLevelParts((*it)[2])) {
        std::smatch p;
        if (!std::regex_match(part, p, pointer)) continue;
        std::string type = normalType(p[1]);
        // weight.h shows the need: setGravityFunction takes a GravityLaw *, and the alias there
        // turns it into Function<double(double)>, which is in the list of taken-over types.
        if (aliases.count(type)) type = aliases[type];
        takesOver = takesOver || types.count(type);
      }
      // A declaration counts once however many of its parameters match, and overloads add up under
      // the same name.
      if (takesOver) ++found[(*it)[1]];
    }
    for (const auto &[method, count] : found) {
      const std::string key = header + " " + method;
      // At least as many rows as declarations are demanded, not equally many, because one setter
      // may have several rows: addContourCoupling has one for the pair A, B and one for A, C. A
      // method without a row reads as 0 here, as the map's index operator adds the missing key.
      EXPECT_GE(rows[key], count) << key << " takes a taken-over type and has no row in the table";
    }
  }
}

} // namespace
