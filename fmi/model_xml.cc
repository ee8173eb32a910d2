// The flat-XML variant: the FMU holds the model flattened when the FMU was created
// (resources/model/Model.flat.jvkx); it is parsed without validation and offers no model
// parameters.

#include "fmi/fmi_instance.h"
#include "fmi/model_location.h"
#include "fmi/model_xml_common.h"
#include "xmlhelper/dom.h"

using namespace std;

namespace JorvakFMI {

void FMIInstance::addModelParametersAndCreateSystem(vector<shared_ptr<Variable>> &) {
  const auto modelFile = modelDir() / "Model.flat.jvkx";
  msg(Debug) << "Load Jorvak modules." << endl;
  {
    FMUModuleFiles ownModuleFiles(moduleShareDir());
    loadFMUModules(moduleDirsGiven);
  }
  msg(Debug) << "Read Jorvak flat XML model file." << endl;
  shared_ptr<xercesc::DOMDocument> doc = parser->parse(modelFile, nullptr, false);
  createSystemFromProject(*this, cosim, doc->getDocumentElement(), systemSolver, integrator);
}

}
