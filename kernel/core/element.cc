#include "kernel/core/element.h"
#include "kernel/core/element_destruction_hook.h"
#include <algorithm>
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/namespace.h"
#include "kernel/core/reference_record.h"
#include "kernel/core/type_name.h"
#include "timeseries/group.h"
#include "timeseries/simple_attribute.h"
#include "timeseries/vector_serie.h"
#include "visualisation/group.h"

using namespace std;

namespace Jorvak {

const InitConfigEnum noDer{};
const InitConfigEnum noDerDer{};

namespace {

// The steps of a path below the root (without the leading separator).
vector<string> pathSteps(const string &p, const string &sep) {
  vector<string> steps;
  size_t start = sep.size();
  while (start < p.size()) {
    size_t end = p.find(sep, start);
    if (end == string::npos)
      end = p.size();
    steps.push_back(p.substr(start, end - start));
    start = end + sep.size();
  }
  return steps;
}

}

Element::Element(const string &name_) : name(name_) {}

namespace {
ElementDestructionHook destructionHook = nullptr;
}

void setElementDestructionHook(ElementDestructionHook hook) { destructionHook = hook; }

Element::~Element() {
  if (destructionHook) destructionHook(this);
  if (references) releaseReferences(*this, !path.empty());
}

ReferenceRecord &Element::makeReferenceRecord() const {
  if (!references) references = std::make_unique<ReferenceRecord>();
  return *references;
}

string Element::getClassName() const { return demangledTypeName(typeid(*this)); }

namespace {
// A type's name without its namespaces, with its article: "a RigidBody", "an Observer".
string withArticle(const std::type_info &type) {
  string name = demangledTypeName(type);
  const size_t open = name.find('<');
  const size_t colons = name.rfind("::", open);
  if (colons != string::npos) name.erase(0, colons + 2);
  const bool vowel = !name.empty() && string("AEIOU").find(name[0]) != string::npos;
  return (vowel ? "an " : "a ") + name;
}
} // namespace

void Element::throwWrongKind(const std::type_info &expected, const Element &found) const {
  throwError(withArticle(expected) + " is expected; " + found.getPath() + " is " + withArticle(typeid(found)));
}

bool Element::isSystemSolver() const { return dynamic_cast<const DynamicSystemSolver *>(this); }

string Element::getPath(const Element *relTo, string sep) const {
  if (!relTo) {
    if (!path.empty())
      return path;
    if (parent) {
      string p = parent->getPath(nullptr, sep);
      return p + (p == sep ? "" : sep) + getPathKind() + "[" + name + "]";
    }
    if (isSystemSolver())
      return sep;
    return getPathKind() + "[" + name + "]";
  }

  string a = getPath(nullptr, sep);
  string b = relTo->getPath(nullptr, sep);
  if (a.compare(0, sep.size(), sep) != 0 || b.compare(0, sep.size(), sep) != 0)
    throwError("Can not generate a relative path: at least one element is not part of a DynamicSystemSolver");
  // Drop the common leading steps; climb once for every step of relTo that is left, then
  // descend along the steps of this element that are left. An element relative to itself
  // gives the empty path, an element relative to one below it only climbs.
  vector<string> as = pathSteps(a, sep), bs = pathSteps(b, sep);
  size_t common = 0;
  while (common < as.size() && common < bs.size() && as[common] == bs[common])
    ++common;
  string rel;
  for (size_t i = common; i < bs.size(); ++i)
    rel += ".." + sep;
  for (size_t i = common; i < as.size(); ++i)
    rel += (i == common ? "" : sep) + as[i];
  return rel;
}

Element *Element::getByPathElement(const string &path_, bool initialCaller) const {
  try {
    if (path_.compare(0, 1, "/") == 0) {
      if (parent)
        return parent->getByPathElement(path_, false);
      return getByPathElement(path_.substr(1), false);
    }
    if (path_.compare(0, 3, "../") == 0) {
      if (!parent)
        throwError("Reference to parent '" + path_ + "' requested but already at the root node.");
      return parent->getByPathElement(path_.substr(3), false);
    }
    size_t slash = path_.find('/');
    string step = path_.substr(0, slash);
    string rest = slash == string::npos ? string() : path_.substr(slash + 1);
    size_t bracket = step.find('[');
    if (bracket == string::npos)
      throwError("Syntax error in subreference '" + step + "': no [ found.");
    if (step.back() != ']')
      throwError("Syntax error in subreference '" + step + "': not ending with ].");
    string container = step.substr(0, bracket);
    string childName = step.substr(bracket + 1, step.size() - bracket - 2);
    Element *child = getChildByContainerAndName(container, childName);
    if (!rest.empty())
      return child->getByPathElement(rest, false);
    return child;
  } catch (const JorvakError &ex) {
    if (!initialCaller)
      throw;
    throwError("Evaluation of refernece '" + path_ + "' failed: Message from " + ex.getPath() + ": " +
               ex.getErrorMessage());
  }
}

Element *Element::getChildByContainerAndName(const string &, const string &) const {
  throwError("This element has no containers with childs.");
}

void Element::throwError(const string &msg) const { throw JorvakError(this, msg); }

// Time and step size are held by the system solver; they read it as soon as its class is
// part of the library.
const double &Element::getTime() const { return dynamicSystemSolver->getTime(); }

double Element::getStepSize() const { return dynamicSystemSolver->getStepSize(); }

int Element::computeLevel() {
  int lOld = 0;
  for (Element *e : dependency)
    lOld = max(lOld, e->computeLevel() + 1);
  return lOld;
}

void Element::addToPlot(const string &label) { plotColumns.push_back(label); }

void Element::addToPlot(const string &label, int size) {
  for (int i = 0; i < size; ++i)
    plotColumns.push_back(label + " (" + to_string(i) + ")");
}

void Element::addToPlot(const string &label, const vector<string> &labels) {
  for (const auto &l : labels)
    plotColumns.push_back(label + " (" + l + ")");
}

void Element::updatePlotFeatures() {
  // A root or a detached element has nobody to inherit from: it keeps its own values.
  if (!parent)
    return;
  plotFeature.inherit(parent->plotFeatureForChildren);
  plotFeatureForChildren.inherit(parent->plotFeatureForChildren);
}

void Element::plot() {
  // The series exists only where the plotting stage made one: columns added without a
  // feature that asks for a group are not written. The features are fixed from then on.
  if (dataSeries) {
    plotVector[0] = getTime(); // the row's first entry is kept for the time
    // The row ends here also where its write fails (a full disk): its columns must not stay
    // in front of the next row, which the next run of the system writes.
    struct RowEnd {
      vector<double> &row;
      ~RowEnd() { row.resize(1); }
    } rowEnd{plotVector};
    dataSeries->append(plotVector);
  }
}

namespace {

struct PlotAttributeWriter {
  H5::GroupBase *group;
  const string &attrName;

  void operator()(const monostate &) const { group->createChildAttribute<H5::SimpleAttribute<int>>(attrName)(); }
  void operator()(int v) const { group->createChildAttribute<H5::SimpleAttribute<int>>(attrName)()->write(v); }
  void operator()(double v) const {
    group->createChildAttribute<H5::SimpleAttribute<double>>(attrName)()->write(v);
  }
  void operator()(const string &v) const {
    group->createChildAttribute<H5::SimpleAttribute<string>>(attrName)()->write(v);
  }
  void operator()(const vector<int> &v) const {
    group->createChildAttribute<H5::SimpleAttribute<vector<int>>>(attrName)(static_cast<int>(v.size()))->write(v);
  }
  void operator()(const vector<double> &v) const {
    group->createChildAttribute<H5::SimpleAttribute<vector<double>>>(attrName)(static_cast<int>(v.size()))->write(v);
  }
  void operator()(const vector<vector<double>> &v) const {
    int rows = static_cast<int>(v.size()), cols = v.empty() ? 0 : static_cast<int>(v[0].size());
    group->createChildAttribute<H5::SimpleAttribute<vector<vector<double>>>>(attrName)(rows, cols)->write(v);
  }
};

}

void Element::init(InitStage stage, const InitConfigSet &) {
  if (stage == preInit)
    updatePlotFeatures();
  else if (stage == plotting) {
    if (!plotFeature[plotRecursive]) {
      plotRowParts = 0;
      return;
    }
    bool otherFeature = any_of(plotFeature.begin(), plotFeature.end(), [](const auto &f) {
      return f.second && &f.first.get() != &plotRecursive && &f.first.get() != &glimra;
    });
    if (otherFeature || plotAttributes) {
      if (parent && !parent->plotGroup)
        parent->createPlotGroup();
      if (!plotGroup)
        createPlotGroup();
      if (plotColumns.size() > 1) {
        dataSeries = plotGroup->createChildObject<H5::VectorSerie<double>>("data")(static_cast<int>(plotColumns.size()));
        dataSeries->setColumnLabel(plotColumns);
        dataSeries->setDescription("Default dataset for class: " + getClassName());
      }
      plotVector.assign(1, 0.0); // the time, filled in by plot()
      plotVector.reserve(plotColumns.size());
    }
    if (!dataSeries)
      plotRowParts = 0;
    if (plotAttributes)
      for (const auto &[attrName, value] : *plotAttributes)
        visit(PlotAttributeWriter{plotGroup, attrName}, value);
  }
  if (stage == unknownStage && !plotFeaturesFixed) {
    // Every element passed the plotting stage, where the columns are chosen: a feature of its
    // own that the element never asked for is not one it offers. A feature meant for the parts
    // too (recursive), or a table the element handed on, is not the element's alone: those are
    // named only when neither the element nor a part wrote anything (its group is empty).
    const bool nothingWritten = plotGroup && !dataSeries && plotGroup->hasNoChildObjects();
    for (const auto &[feature, warning, recursively] : requestedPlotFeatures) {
      if (!plotFeature[feature] || !plotFeature[plotRecursive])
        continue;
      const std::size_t n = feature.get().number();
      const bool offered = n < offeredPlotFeatures.size() && offeredPlotFeatures[n];
      const bool ownAlone = !recursively && !plotFeaturesHandedOn;
      if (ownAlone ? !offered : nothingWritten)
        msg(Warn) << warning.what() << std::endl;
    }
    plotFeaturesFixed = true;
  }
}

void Element::warnAtElement(const std::string &message) {
  msg(Warn) << JorvakError(this, message).what() << std::endl;
}

Element *Element::readAncestor() {
  for (Element *read = this; read; read = read->getParent())
    if (!read->getXMLLocation().getLocationStack().empty()) return read;
  return this;
}

void Element::createPlotGroup() {
  if (!parent)
    throwError("Internal error: an element without a parent has no plot group to create its own in.");
  if (!parent->getPlotGroup())
    parent->createPlotGroup();
  plotGroup = parent->getPlotGroup()->createChildObject<H5::Group>(name)();
  plotGroup->createChildAttribute<H5::SimpleAttribute<string>>("Description")()->write("Object of class: " +
                                                                                       getClassName());
  plotColumns.insert(plotColumns.begin(), "time");
}

shared_ptr<Glimra::Group> Element::getGlimraGrp() { return {}; }
shared_ptr<Glimra::Group> Element::getFramesGlimraGrp() { return {}; }
shared_ptr<Glimra::Group> Element::getContoursGlimraGrp() { return {}; }
shared_ptr<Glimra::Group> Element::getGroupsGlimraGrp() { return {}; }
shared_ptr<Glimra::Group> Element::getObjectsGlimraGrp() { return {}; }
shared_ptr<Glimra::Group> Element::getLinksGlimraGrp() { return {}; }
shared_ptr<Glimra::Group> Element::getConstraintsGlimraGrp() { return {}; }
shared_ptr<Glimra::Group> Element::getObserversGlimraGrp() { return {}; }

namespace {

// A name becomes a file name and an HDF5 path: no separators, no control characters, and
// not one of the directory names "." and "..".
string invalidNameReason(const string &n) {
  if (n == "." || n == "..")
    return "'.' and '..' are not allowed as names";
  for (unsigned char c : n) {
    if (c == '/' || c == '\\')
      return "'/' and '\\' are not allowed in names";
    if (c < 0x20 || c == 0x7f)
      return "control characters are not allowed in names";
  }
  return {};
}

template<class T>
T textOfChild(const xercesc::DOMElement *e) {
  return Plexary::wrapElement(e)->getText<T>();
}

}

void Element::initializeUsingXML(xercesc::DOMElement *element) {
  auto e = Plexary::wrapElement(element);
  xmlLocation = Plexary::ElementLocation(element);
  if (e->hasAttribute("name")) {
    string n = e->getAttribute("name");
    string reason = invalidNameReason(n);
    if (!reason.empty())
      throw Plexary::DOMEvalException("Invalid element name '" + n + "': " + reason + ".", element);
    name = n;
  }

  xercesc::DOMElement *child = element->getFirstElementChild();
  for (; child; child = child->getNextElementSibling()) {
    Plexary::FQN tag = Plexary::wrapElement(child)->getTagName();
    bool own = tag == jorvakNamespace % "plotFeature", forChildren = tag == jorvakNamespace % "plotFeatureForChildren",
         recursive = tag == jorvakNamespace % "plotFeatureRecursive";
    if (!own && !forChildren && !recursive)
      break;
    auto [feature, value] = getPlotFeatureFromXML(child);
    if (own || recursive)
      plotFeature[feature] = value;
    if ((own || recursive) && value && &feature.get() != &plotRecursive && &feature.get() != &glimra) {
      requestedPlotFeatures.push_back(
          {feature,
           Plexary::DOMEvalException("plotFeature " + Plexary::wrapElement(child)->getAttribute("value") +
                                       " is ignored: " + getClassName() +
                                       " writes no data for it (a feature it does not offer).",
                                     child),
           recursive});
    }
    if (forChildren || recursive)
      plotFeatureForChildren[feature] = value;
  }

  for (; child; child = child->getNextElementSibling()) {
    auto c = Plexary::wrapElement(child);
    Plexary::FQN tag = c->getTagName();
    if (tag.first != jorvakNamespace.getNamespaceURI())
      break;
    const string &local = tag.second;
    PlotAttributeValue value;
    if (local == "plotAttribute")
      value = monostate();
    else if (local == "plotAttributeInt")
      value = textOfChild<int>(child);
    else if (local == "plotAttributeFloat")
      value = textOfChild<double>(child);
    else if (local == "plotAttributeString") {
      string s = textOfChild<string>(child);
      value = s.size() >= 2 ? s.substr(1, s.size() - 2) : string();
    } else if (local == "plotAttributeIntVector")
      value = textOfChild<vector<int>>(child);
    else if (local == "plotAttributeFloatVector")
      value = textOfChild<vector<double>>(child);
    else if (local == "plotAttributeFloatMatrix")
      value = textOfChild<vector<vector<double>>>(child);
    else
      break;
    setPlotAttribute(c->getAttribute("name"), move(value));
  }
}

}
