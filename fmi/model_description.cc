// The modelDescription.xml of a model, written by the instance that will read it: the
// variables come from the same functions that build them at FMI initialisation, so names,
// order, kinds and datatypes agree by construction.

#include <set>
#include <sstream>

#include "fmi/fmi_instance.h"
#include "fmi/model_xml_common.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/type_name.h"
#include "kernel/integrators/integrator.h"

using namespace std;

namespace JorvakFMI {

namespace {

string xmlText(const string &text) {
  string out;
  for (char c : text) switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  return out;
}

const char *const plotModeType = "PlotModeType";

void writeVariable(ostream &xml, Variable &v, size_t vr) {
  static const char *const causality[] = {"internal", "input", "output"};
  static const char *const variability[] = {"parameter", "continuous", "continuous"};
  xml << "    <ScalarVariable name=\"" << xmlText(v.getName()) << "\" valueReference=\"" << vr << "\"";
  if (!v.getDescription().empty()) xml << " description=\"" << xmlText(v.getDescription()) << "\"";
  xml << " causality=\"" << causality[v.getType()] << "\" variability=\"" << variability[v.getType()] << "\">\n";
  const char *element = v.getEnumerationList()      ? "Enumeration"
                        : v.getDatatypeChar() == 'r' ? "Real"
                        : v.getDatatypeChar() == 'i' ? "Integer"
                        : v.getDatatypeChar() == 'b' ? "Boolean"
                                                     : "String";
  xml << "      <" << element;
  if (v.getEnumerationList()) xml << " declaredType=\"" << plotModeType << "\"";
  xml << " start=\"" << xmlText(v.getValueAsString()) << "\"/>\n";
  xml << "    </ScalarVariable>\n";
}

}

string FMIInstance::describeModel(string &systemName, string &integratorName) {
  if (!describing) throw runtime_error("describeModel: this instance reads its model description, it does not write one.");
  if (!cosim) checkPlotSettings();
  initialize();
  systemName = systemSolver->getName();
  integratorName = integrator ? Jorvak::fixXMLLocalName(Jorvak::demangledTypeName(typeid(*integrator))) : "";
  // The host calls the integrator once per communication step: one that only runs the whole
  // span at once would fail at every fmiInitializeSlave. Which can is the kernel's answer, so
  // the message names none by hand (the README lists them).
  if (cosim && integrator && !integrator->runsPiecewise())
    throw runtime_error("The model's " + integratorName + " integrates only the whole time span at once, not step by step: " +
                        needsPiecewiseIntegrator + ".");

  ostringstream xml;
  xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  xml << "<fmiModelDescription fmiVersion=\"1.0\" modelName=\"" << xmlText(systemName)
      << "\" modelIdentifier=\"jorvak\" guid=\"\" generationTool=\"jorvakCreateFMU\" variableNamingConvention=\"structured\""
         " numberOfContinuousStates=\""
      << systemSolver->getzSize() << "\" numberOfEventIndicators=\"" << systemSolver->getsvSize() << "\">\n";
  for (const auto &v : variables)
    if (const auto &items = v->getEnumerationList()) {
      xml << "  <TypeDefinitions>\n    <Type name=\"" << plotModeType << "\">\n      <EnumerationType>\n";
      for (const auto &[name, description] : *items)
        xml << "        <Item name=\"" << xmlText(name) << "\" description=\"" << xmlText(description) << "\"/>\n";
      xml << "      </EnumerationType>\n    </Type>\n  </TypeDefinitions>\n";
    }
  xml << "  <ModelVariables>\n";
  for (size_t vr = 0; vr < variables.size(); ++vr) writeVariable(xml, *variables[vr], vr);
  xml << "  </ModelVariables>\n";
  // Instances of one process are independent: two that would write the same plot file are
  // refused (the second is told to take another 'Output directory'), which is no limit to one
  // instance per process. The published codes of the piecewise integrators are: they keep
  // their problem in storage of the process, and a second slave integrating at the same time
  // fails at its initialisation.
  static const set<string> oneSystemAtATime{"DOPRI5Integrator", "DOP853Integrator", "ODEXIntegrator", "RKSuiteIntegrator"};
  const bool oncePerProcess = oneSystemAtATime.count(integratorName) > 0;
  if (cosim)
    xml << "  <Implementation>\n    <CoSimulation_StandAlone>\n      <Capabilities canHandleVariableCommunicationStepSize=\"true\""
           " canHandleEvents=\"true\" canBeInstantiatedOnlyOncePerProcess=\""
        << (oncePerProcess ? "true" : "false") << "\"/>\n    </CoSimulation_StandAlone>\n  </Implementation>\n";
  xml << "</fmiModelDescription>\n";

  releaseSystem();
  integrator.reset();
  // The GUID digests the model's files too, which the creator gathers: it fills the attribute.
  return xml.str();
}

}

// The creator's entry: the description of the model in `modelDir`, or an exception; the
// files a project read while it was preprocessed go to `modelFiles`, the type of the
// integrator a co-simulation FMU carries to `integratorName`.
extern "C" JORVAKFMI_EXPORT std::string fmiModelDescription(bool cosim, const std::string &modelDir,
                                                            const std::vector<std::string> &moduleDirs,
                                                            fmiCallbackLogger logger, std::string &systemName,
                                                            std::vector<std::string> &modelFiles, std::string &integratorName) {
  JorvakFMI::FMIInstance instance(cosim, modelDir, moduleDirs, logger);
  std::string xml = instance.describeModel(systemName, integratorName);
  modelFiles = instance.getModelFilesRead();
  return xml;
}
