// The compiled-model variant: the FMU holds a model library built from the user's code
// (resources/model/libjorvakfmi_model.so), whose C entry jorvakSrcFMI creates the system and,
// for co-simulation, its integrator.

#include <dlfcn.h>

#include <boost/filesystem/operations.hpp>

#include "fmi/fmi_instance.h"
#include "fmi/loaded_copy.h"
#include "fmi/model_location.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/integrators/integrator.h"

using namespace std;

namespace JorvakFMI {

void FMIInstance::addModelParametersAndCreateSystem(vector<shared_ptr<Variable>> &) {
  const string file = boost::filesystem::canonical(modelDir() / "libjorvakfmi_model.so").string();
  // The model of an earlier extraction of the same FMU, when it is loaded, is this one.
  void *handle = loadLibraryOrItsCopy(file);
  dlerror();
  using Entry = void (*)(Jorvak::DynamicSystemSolver **, Jorvak::Integrator **);
  auto entry = reinterpret_cast<Entry>(dlsym(handle, "jorvakSrcFMI"));
  if (!entry) {
    const char *err = dlerror();
    throw runtime_error("Unable to load the symbol 'jorvakSrcFMI' from library '" + file + "': " + (err ? err : ""));
  }
  Jorvak::DynamicSystemSolver *dss = nullptr;
  Jorvak::Integrator *integ = nullptr;
  entry(&dss, &integ);
  systemSolver.reset(dss);
  // A model-exchange instance integrates in the host: an integrator of the model goes at once.
  unique_ptr<Jorvak::Integrator> owned(integ);
  if (!cosim) return;
  if (!owned) throw runtime_error("This is a cosim FMU but no Integrator is provided.");
  integrator.reset(owned.release());
}

}
