// The module's registrations across loading, unloading and loading again: this program does not
// link the module, it opens the library itself. Each load registers the five contour classes
// once (no redundant registration reported), an element of each is then made as its class, and
// the same local name in the kernel's namespace is not.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>
#include <string>

#include "kernel/contours/contour.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/type_name.h"
#include "testsupport/kernel_temp_dir_test.h"
#include "xmlhelper/namespaces.h"

namespace {

const char *const classes[] = {"FlexiblePlanarNurbsContour", "FlexiblePlanarFfrNurbsContour",
                               "FlexibleSpatialNurbsContour", "FlexibleSpatialFfrNurbsContour", "NodesContour"};

class ModuleReload : public jorvak_test::KernelTempDirTest {
 protected:
  // The class made for the element of that name in the namespace, or the error's text.
  std::string made(const std::string &name, const std::string &ns) {
    const std::string nodes = name.find("Spatial") != std::string::npos ? "[1,2;3,4]" : "[1;2]";
    try {
      std::unique_ptr<Jorvak::Contour> c(Jorvak::ObjectFactory::createAndInit<Jorvak::Contour>(
          parse("<" + name + " xmlns='" + ns + "' name='C'><nodeNumbers xmlns='" + Plexary::jorvakFlexibleBodyURI + "'>" +
                nodes + "</nodeNumbers></" + name + ">")));
      return c ? Jorvak::demangledTypeName(typeid(*c)) : "null";
    } catch (const std::exception &e) {
      return std::string("error: ") + e.what();
    }
  }
  void expectRegistered(bool registered) {
    for (const char *name : classes) {
      const std::string made_ = made(name, Plexary::jorvakFlexibleBodyURI);
      if (registered)
        EXPECT_EQ(made_, std::string("JorvakFlexibleBody::") + name);
      else
        EXPECT_EQ(made_.rfind("error: ", 0), 0u) << made_;
      const std::string kernel = made(name, Plexary::jorvakURI);
      EXPECT_EQ(kernel.rfind("error: ", 0), 0u) << kernel;
    }
  }
};

TEST_F(ModuleReload, LoadUnloadAndReloadLeaveOneRegistration) {
  expectRegistered(false);
  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE(load);
    void *module = dlopen(FLEXIBLEBODY_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    EXPECT_EQ(Jorvak::ObjectFactory::getAndClearErrorMsg(), "");
    expectRegistered(true);
    ASSERT_EQ(dlclose(module), 0) << dlerror();
    // Gone from the process only if nothing pins it; then its registrations are gone too.
    if (void *still = dlopen(FLEXIBLEBODY_LIBRARY, RTLD_NOW | RTLD_NOLOAD)) {
      dlclose(still);
      expectRegistered(true);
    } else
      expectRegistered(false);
  }
}

} // namespace
