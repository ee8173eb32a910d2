// The preprocessed-XML variant: the FMU holds the XML project (resources/model, the project
// file named by the first line of XMLProjectFile.txt); it is preprocessed at initialisation
// with the host's values of the model parameters that the description lists.

#include <algorithm>
#include <fstream>

#include "fmi/fmi_instance.h"
#include "fmi/model_data_files.h"
#include "fmi/model_location.h"
#include "fmi/model_xml_common.h"
#include "fmi/model_parameters.h"
#include "preprocessor/preprocess.h"
#include "runner/jorvak_xml_catalog.h"

using namespace std;

namespace JorvakFMI {

namespace {

string baseName(const string &name) { return name.substr(0, name.find('[')); }

// While it lives, the calling thread loads evaluator plug-ins from `lib` (empty: the
// installation's, for the creator).
class OwnEvaluatorPlugins {
  public:
    explicit OwnEvaluatorPlugins(const boost::filesystem::path &lib) : saved(Plexary::Eval::setPluginDirectory(lib)) {}
    ~OwnEvaluatorPlugins() { Plexary::Eval::setPluginDirectory(saved); }
    OwnEvaluatorPlugins(const OwnEvaluatorPlugins &) = delete;
    OwnEvaluatorPlugins &operator=(const OwnEvaluatorPlugins &) = delete;

  private:
    boost::filesystem::path saved;
};

// The column index of "a[r,c]": the integer between ',' and ']'.
int columnIndex(const string &name) {
  const size_t comma = name.find(',', name.find('['));
  return stoi(name.substr(comma + 1, name.find(']', comma) - comma - 1));
}

// The description's parameters (from `first` on) as values of the preprocessor: vectors and
// matrices come back together from their element variables.
void collectParameters(const vector<shared_ptr<Variable>> &variables, size_t first, Plexary::Preprocess::ParamSet &param, Plexary::Eval &eval) {
  for (size_t i = first; i < variables.size();) {
    Variable &v = *variables[i];
    if (v.getType() != Parameter) {
      ++i;
      continue;
    }
    string key = v.getName();
    Plexary::Value value;
    size_t next = i + 1;
    if (v.getDatatypeChar() == 's')
      value = eval.create(v.getValue(string()));
    else {
      const size_t bracket = key.find('[');
      if (bracket == string::npos)
        value = eval.create(getValueAsDouble(v));
      else {
        key = baseName(key);
        while (next < variables.size() && variables[next]->getType() == Parameter &&
               variables[next]->getDatatypeChar() != 's' && baseName(variables[next]->getName()) == key &&
               variables[next]->getName().find('[') != string::npos)
          ++next;
        if (v.getName().find(',', bracket) == string::npos) {
          vector<double> vec;
          for (size_t j = i; j < next; ++j) vec.push_back(getValueAsDouble(*variables[j]));
          value = eval.create(vec);
        } else {
          vector<vector<double>> rows(1);
          for (size_t j = i; j < next; ++j) {
            if (columnIndex(variables[j]->getName()) == 1 && !rows.back().empty()) rows.emplace_back();
            rows.back().push_back(getValueAsDouble(*variables[j]));
          }
          value = eval.create(rows);
        }
      }
    }
    if (!param.emplace(key, value).second) throw runtime_error("Cannot add parameter. A parameter with the same name already exists.");
    i = next;
  }
}

}

void convertParamSetToVariable(const Plexary::Preprocess::ParamSet &param, vector<shared_ptr<Variable>> &var, Plexary::Eval &eval) {
  for (const auto &[name, value] : param) {
    if (eval.valueIsOfType(value, Plexary::Eval::ScalarType))
      var.push_back(make_shared<VariableStore<double>>(name, Parameter, eval.cast<double>(value)));
    else if (eval.valueIsOfType(value, Plexary::Eval::VectorType)) {
      const auto vec = eval.cast<vector<double>>(value);
      for (size_t i = 0; i < vec.size(); ++i)
        var.push_back(make_shared<VariableStore<double>>(name + "[" + to_string(i + 1) + "]", Parameter, vec[i]));
    } else if (eval.valueIsOfType(value, Plexary::Eval::MatrixType)) {
      const auto rows = eval.cast<vector<vector<double>>>(value);
      for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
          var.push_back(make_shared<VariableStore<double>>(name + "[" + to_string(r + 1) + "," + to_string(c + 1) + "]",
                                                           Parameter, rows[r][c]));
    } else if (eval.valueIsOfType(value, Plexary::Eval::StringType))
      var.push_back(make_shared<VariableStore<string>>(name, Parameter, eval.cast<string>(value)));
  }
}

shared_ptr<xercesc::DOMDocument> catalogOfFMUModules(const vector<string> &extraDirs) {
  return Jorvak::getJorvakXMLCatalog({extraDirs.begin(), extraDirs.end()});
}

void FMIInstance::addModelParametersAndCreateSystem(vector<shared_ptr<Variable>> &varSim) {
  const auto directory = modelDir();
  string projectLine;
  {
    ifstream list((directory / "XMLProjectFile.txt").string());
    getline(list, projectLine);
  }
  const auto projectFile = directory / projectLine;

  // The schemas of the FMU also for the imports the XML helper library resolves, while the
  // catalog is built and the project is parsed and preprocessed against it.
  FMUSchemaDirectory ownSchemas(moduleShareDir());
  // The evaluator plug-ins of the FMU: the preprocessor may be loaded from another FMU's
  // extraction, which need not hold this project's evaluator.
  OwnEvaluatorPlugins ownPlugins(describing ? boost::filesystem::path() : moduleShareDir().parent_path() / "lib");
  shared_ptr<xercesc::DOMDocument> catalog;
  {
    // The modules and the schemas of the FMU (the catalog names them by absolute paths).
    FMUModuleFiles ownModuleFiles(moduleShareDir());
    msg(Debug) << "Load Jorvak modules." << endl;
    loadFMUModules(moduleDirsGiven);
    msg(Debug) << "Create Jorvak XML schema file including all modules." << endl;
    catalog = catalogOfFMUModules(moduleDirsGiven);
  }

  msg(Debug) << "Preprocess Jorvak XML model." << endl;
  auto param = make_shared<Plexary::Preprocess::ParamSet>();
  Plexary::Preprocess::ParserVariant parserVariant = catalog->getDocumentElement();
  Plexary::Preprocess preprocess(projectFile, parserVariant);
  shared_ptr<Plexary::Eval> eval = preprocess.getEvaluator();
  collectParameters(variables, varSim.size(), *param, *eval);
  preprocess.setParam(param);
  shared_ptr<xercesc::DOMDocument> doc = preprocess.processAndGetDocument();
  if (describing) {
    modelFilesRead = {projectFile.string()};
    for (const auto &file : preprocess.getDependencies()) modelFilesRead.push_back(file.string());
    // The files the model reads while it runs: refused here, by element, when the FMU could
    // not carry them.
    for (const auto &reference : dataFileReferences(doc->getDocumentElement())) {
      carriedPath(reference, projectFile.parent_path());
      modelFilesRead.push_back(reference.file.string());
    }
  }

  msg(Debug) << "Convert XML parameters to FMI parameters." << endl;
  vector<shared_ptr<Variable>> converted;
  convertParamSetToVariable(*param, converted, *eval);
  msg(Debug) << "Create model parameter variables." << endl;
  // The creator describes every parameter of the model; an FMU offers those of its description.
  for (const auto &v : converted)
    if (describing || any_of(variables.begin(), variables.end(),
                             [&v](const auto &d) { return d->getType() == Parameter && d->getName() == v->getName(); }))
      varSim.push_back(v);

  createSystemFromProject(*this, cosim, doc->getDocumentElement(), systemSolver, integrator);
}

}
