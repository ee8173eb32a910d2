#ifndef JORVAK_HYDRAULICS_TESTS_HYDRAULIC_TEST_SYSTEM_H
#define JORVAK_HYDRAULICS_TESTS_HYDRAULIC_TEST_SYSTEM_H

// Systems of the hydraulics tests built in code: a solver with a hydraulic environment of
// constant ρ and ν (E0 2e9, κ 1.4, 1 bar), nodes at constant pressures, a function of time
// the test sets, and elements of the vocabulary made by the object factory from XML text.

#include <memory>
#include <string>

#include "kernel/core/function.h"
#include "kernel/core/object_factory.h"
#include "kernel/functions/constant_function.h"
#include "modules/hydraulics/hydraulic_environment.h"
#include "modules/hydraulics/nodes.h"
#include "testsupport/kernel_temp_dir_test.h"
#include "testsupport/kernel_test_objects.h"
#include "xmlhelper/namespaces.h"

namespace hydraulics_test {

inline std::unique_ptr<jorvak_test::EventSystem> fluidSystem(double rho = 850, double nu = 4e-5,
                                                             const std::string &name = "Network") {
  auto sys = std::make_unique<jorvak_test::EventSystem>(name);
  sys->setMessageStreamActive(talvix::Atom::Info, false);
  auto *env = new JorvakHydraulics::HydraulicEnvironment;
  env->setMessageStreamActive(talvix::Atom::Info, false);
  env->setConstantSpecificMass(rho);
  env->setConstantKinematicViscosity(nu);
  env->setBasicBulkModulus(2e9);
  env->setKappa(1.4);
  env->setEnvironmentPressure(1e5);
  env->setFluidTemperature(313.15);
  env->initializeFluidData();
  sys->addEnvironment(env);
  return sys;
}

inline JorvakHydraulics::ConstrainedNode *pressureNode(Jorvak::DynamicSystem &sys, const std::string &name,
                                                       double p) {
  auto *n = new JorvakHydraulics::ConstrainedNode(name);
  n->setpFunction(new Jorvak::ConstantFunction<double(double)>(p));
  sys.addLink(n);
  return n;
}

//! A function of time whose value the test sets.
class SettableValue : public Jorvak::Function<double(double)> {
 public:
  explicit SettableValue(double v_) : v(v_) {}
  double operator()(const double &) override { return v; }
  double v;
};

//! The test's parser for elements of the hydraulics vocabulary (prefix h; j the kernel's).
class HydraulicXml : public jorvak_test::KernelTempDirTest {
 protected:
  xercesc::DOMElement *element(const std::string &inner) {
    return parse(std::string("<j:r @J@ xmlns:h=\"") + Plexary::jorvakHydraulicsURI + "\">" + inner + "</j:r>")
        ->getFirstElementChild();
  }
  template <class T>
  T *make(const std::string &inner) {
    return Jorvak::ObjectFactory::createAndInit<T>(element(inner));
  }
};

} // namespace hydraulics_test

#endif
