/*
 * Turns a settings file into the PipelineInput that the batch program hands to the pipeline.
 * readSettingsFile parses the document, checks its root, decides on the source of the body and
 * then fills the sections of the input one after another. Small helpers convert one element each
 * and call refuse on content they do not accept, which throws with the element so that the message
 * can point to it. Only literal values are read. Single fields are looked up by name, while list
 * entries are read by their order among siblings.
 */
#include "editor/flexiblebodytool/batch/settings_file.h"

#include <boost/filesystem.hpp>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "xmlhelper/dom.h"
#include "xmlhelper/namespaces.h"

using xercesc::DOMElement;

namespace JorvakGUI {

namespace {

const std::string fb = Plexary::jorvakFlexibleBodyURI;
const std::string pv = Plexary::plexaryURI;

Plexary::FQN name(const char *local) { return Plexary::FQN(fb, local); }

// Looks at direct children only and returns the first match, or null if there is none; callers
// test for null wherever the element is optional.
const DOMElement *child(const DOMElement *root, const char *local) {
  return Plexary::wrapElement(root)->getFirstElementChildNamed(name(local));
}

// Being noreturn, it can end a function that returns a value, as in scalar and boolean, without a
// dummy return.
[[noreturn]] void refuse(const DOMElement *e, const std::string &what) { throw Plexary::DOMEvalException(what, e); }

std::string localName(const DOMElement *e) { return Plexary::X() % e->getLocalName(); }

// Nothing is converted: a missing unit means the default one, and any other unit is refused. A
// length with the unit "mm" fails because "m" is expected. With an empty default, every stated
// unit is refused.
void requireUnit(const DOMElement *e, const char *defaultUnit) {
  const std::string unit = Plexary::wrapElement(e)->getAttribute("unit");
  if (!unit.empty() && unit != defaultUnit)
    refuse(e, "the unit '" + unit + "' is not read by the batch tool: give the value in '" + std::string(defaultUnit) + "'");
}

double scalar(const DOMElement *e, const char *defaultUnit = "") {
  requireUnit(e, defaultUnit);
  if (e->getFirstElementChild()) refuse(e, "expected a number as text");
  try {
    // A text such as "2*3" makes getText throw; the exception is caught only to say that
    // expressions are not read here.
    return Plexary::wrapElement(e)->getText<double>();
  } catch (const Plexary::DOMEvalException &) {
    refuse(e, "'" + Plexary::wrapElement(e)->getText<std::string>() +
                  "' is not a number: the batch tool reads literal values only, not expressions");
  }
}

int integer(const DOMElement *e) {
  const double v = scalar(e);
  // 3 and 3.0 pass, 3.5 does not. The bound of 2e9 lies below the largest 32-bit int, 2147483647,
  // so the cast cannot overflow. NaN fails the first test, as it differs from itself, and infinity
  // the second.
  if (v != std::floor(v) || std::fabs(v) > 2e9) refuse(e, "expected a whole number");
  return static_cast<int>(v);
}

bool boolean(const DOMElement *e) {
  const std::string t = Plexary::wrapElement(e)->getText<std::string>();
  // The wizard saves the evaluator's words: Python's True and False among them.
  if (t == "1" || t == "true" || t == "True") return true;
  if (t == "0" || t == "false" || t == "False") return false;
  refuse(e, "'" + t + "' is not a boolean (0, 1, false, true, False, True): the batch tool reads literal values only");
}

std::vector<double> vector(const DOMElement *e, const char *defaultUnit = "") {
  requireUnit(e, defaultUnit);
  const DOMElement *v = e->getFirstElementChild();
  // The message tells the two other forms apart by whether there is a child element at all.
  if (!v || Plexary::X() % v->getNamespaceURI() != pv || localName(v) != "xmlVector")
    refuse(e, std::string("expected an xmlVector element: the batch tool does not read the ") + (v ? "'File'" : "'Editor'") +
                  " form");
  std::vector<double> values;
  // Each entry goes through scalar without a default unit, so a unit may stand on the outer
  // element but not on an entry. An xmlVector without entries gives an empty vector; callers that
  // need a fixed length check it themselves.
  for (const DOMElement *ele = v->getFirstElementChild(); ele; ele = ele->getNextElementSibling()) values.push_back(scalar(ele));
  return values;
}

std::vector<int> integers(const DOMElement *e) {
  std::vector<int> values;
  for (double x : vector(e)) {
    if (x != std::floor(x) || std::fabs(x) > 2e9) refuse(e, "expected whole numbers");
    values.push_back(static_cast<int>(x));
  }
  return values;
}

// A file field's text (quotes kept); a relative name becomes relative to the settings file.
std::string file(const DOMElement *e, const boost::filesystem::path &base) {
  std::string n = unquoted(Plexary::wrapElement(e)->getText<std::string>());
  // An empty name counts as relative, so without this return it would become the directory of the
  // settings file.
  if (n.empty()) return "";
  if (boost::filesystem::path(n).is_relative()) n = (base / n).string();
  return "\"" + n + "\"";
}

// A quoted word of a text choice, without its quotes.
std::string word(const DOMElement *e) { return unquoted(Plexary::wrapElement(e)->getText<std::string>()); }

// Accepts null, so the list loops can pass on the result of getNextElementSibling and stop after
// the last element.
bool isNamed(const DOMElement *e, const char *local) {
  return e && Plexary::X() % e->getNamespaceURI() == fb && localName(e) == local;
}

} // namespace

PipelineInput readSettingsFile(const std::string &fileName) {
  auto parser = Plexary::DOMParser::create(static_cast<DOMElement *>(nullptr));
  auto doc = parser->parse(fileName, nullptr, false);
  const DOMElement *root = doc->getDocumentElement();
  if (doc->getDoctype()) refuse(root, "a document type declaration is not allowed in a settings file");
  if (Plexary::X() % root->getNamespaceURI() != fb || localName(root) != "InputData")
    refuse(root, "the root of a settings file is InputData of " + fb);
  // Made absolute first, because a bare name such as settings.xml has an empty parent path.
  const boost::filesystem::path base = boost::filesystem::absolute(fileName).parent_path();

  PipelineInput in;
  // The source: the last source page that finds its data (external by default).
  in.source = PipelineInput::Source::externalFE;
  // Each match overrides the one before, so the order of these tests is the precedence: a file
  // with both stiffnessMatrix and momentOfInertia is read as a beam. youngsModulus and density
  // cannot serve as marks, since the beam and the finite elements both use them.
  if (child(root, "stiffnessMatrix")) in.source = PipelineInput::Source::externalFE;
  if (child(root, "resultFileName")) in.source = PipelineInput::Source::calculix;
  if (child(root, "momentOfInertia")) in.source = PipelineInput::Source::beam;
  if (child(root, "poissonsRatio")) in.source = PipelineInput::Source::finiteElement;

  if (auto *e = child(root, "resultFileName")) in.calculix.resultFileName = file(e, base);
  if (auto *e = child(root, "nodes")) in.external.nodes = file(e, base);
  if (auto *e = child(root, "massMatrix")) in.external.massMatrix = file(e, base);
  if (auto *e = child(root, "stiffnessMatrix")) in.external.stiffnessMatrix = file(e, base);

  if (in.source == PipelineInput::Source::beam) {
    // A beam has no defaults to fall back on here: each of its ten elements must be present, and
    // the first one missing is named in the error.
    auto required = [&](const char *local) {
      auto *e = child(root, local);
      if (!e) refuse(root, std::string("the beam's element '") + local + "' is missing");
      return e;
    };
    in.beam.numberOfNodes = integer(required("numberOfNodes"));
    in.beam.length = scalar(required("length"), "m");
    in.beam.crossSectionArea = scalar(required("crossSectionArea"), "m^2");
    const auto I = vector(required("momentOfInertia"));
    if (I.size() != 3) refuse(child(root, "momentOfInertia"), "expected 3 values");
    for (int k = 0; k < 3; ++k) in.beam.momentOfInertia(k) = I[k];
    in.beam.youngsModulus = scalar(required("youngsModulus"), "N/m^2");
    in.beam.density = scalar(required("density"), "kg/m^3");
    in.beam.tension = boolean(required("tension"));
    in.beam.bendingAboutYAxis = boolean(required("bendingAboutYAxis"));
    in.beam.bendingAboutZAxis = boolean(required("bendingAboutZAxis"));
    in.beam.torsion = boolean(required("torsion"));
  }

  if (in.source == PipelineInput::Source::finiteElement) {
    if (auto *e = child(root, "youngsModulus")) in.finiteElements.youngsModulus = scalar(e, "N/m^2");
    // Needs no null test: this source is chosen only if poissonsRatio exists.
    in.finiteElements.poissonsRatio = scalar(child(root, "poissonsRatio"), "-");
    if (auto *e = child(root, "density")) in.finiteElements.density = scalar(e, "kg/m^3");
    // Both sources share the nodes element, so the external section must have been filled before
    // this copy.
    in.finiteElements.nodes = in.external.nodes;
  }

  // Lists: consecutive runs of elements starting at the entry's first name.
  for (const DOMElement *e = child(root, "elementType"); isNamed(e, "elementType");) {
    const DOMElement *elements = e->getNextElementSibling();
    if (!isNamed(elements, "elements")) refuse(e, "an element data entry needs its elements file next");
    in.finiteElements.elementData.push_back({Plexary::wrapElement(e)->getText<std::string>(), file(elements, base)});
    // Steps over the pair to the next entry. The loop ends at the first sibling with another name,
    // so all pairs have to stand together.
    e = elements->getNextElementSibling();
  }
  for (const DOMElement *e = child(root, "boundaryNodeNumbers"); isNamed(e, "boundaryNodeNumbers");) {
    BoundaryCondition bc;
    bc.nodeNumbers = integers(e);
    const DOMElement *dofs = e->getNextElementSibling();
    // The node numbers and their constrained degrees of freedom form one condition; refusing a
    // lone first half keeps the later pairs from shifting.
    if (!isNamed(dofs, "constrainedDegreesOfFreedom")) refuse(e, "a boundary condition needs its constrainedDegreesOfFreedom next");
    bc.constrainedDegreesOfFreedom = integers(dofs);
    in.cms.boundaryConditions.push_back(bc);
    e = dofs->getNextElementSibling();
  }
  if (auto *e = child(root, "typeOfConstraint")) in.cms.kinematicCoupling = word(e) == "kinematic";
  for (const DOMElement *e = child(root, "interfaceNodeNumbers"); isNamed(e, "interfaceNodeNumbers");) {
    CMSInterface entry;
    entry.nodeNumbers = integers(e);
    // From here e walks through the optional parts of this interface. Each test moves on only if
    // its element is present, so the parts must keep the order of these tests. Whatever follows
    // the last one is either the interfaceNodeNumbers of the next interface or the end of the
    // list.
    e = e->getNextElementSibling();
    if (isNamed(e, "weightingFactorsForInterfaceNodes")) {
      entry.weights = vector(e);
      e = e->getNextElementSibling();
    }
    if (isNamed(e, "reduceToSingleInterfaceNode")) {
      entry.reduceToSingleNode = boolean(e);
      e = e->getNextElementSibling();
    }
    if (isNamed(e, "degreesOfFreedomOfSingleInterfaceNode")) {
      entry.degreesOfFreedom = integers(e);
      e = e->getNextElementSibling();
    }
    if (isNamed(e, "singleInterfaceNodeNumber")) {
      entry.singleInterfaceNodeNumber = integer(e);
      e = e->getNextElementSibling();
    }
    if (isNamed(e, "positionOfReferenceNode")) {
      entry.positionOfReferenceNode = vector(e, "m");
      e = e->getNextElementSibling();
    }
    in.cms.interfaces.push_back(entry);
  }
  if (auto *e = child(root, "normalModeNumbers")) in.cms.normalModeNumbers = integers(e);
  if (auto *e = child(root, "normalModes")) {
    // An absent element leaves the default of CMSInput, but an unknown word is refused rather than
    // replaced by it.
    const std::string w = word(e);
    if (w == "fixedBoundaryNormalModes") in.cms.normalModes = CMSInput::NormalModes::fixedBoundary;
    else if (w == "constrainedBoundaryNormalModes") in.cms.normalModes = CMSInput::NormalModes::constrainedBoundary;
    else if (w == "freeBoundaryNormalModes") in.cms.normalModes = CMSInput::NormalModes::freeBoundary;
    else refuse(e, "'" + w + "' is none of freeBoundaryNormalModes, fixedBoundaryNormalModes, constrainedBoundaryNormalModes");
  }
  // Mode shape files win over the synthesis (the default), as on loading in the wizard.
  if (auto *e = child(root, "modeShapeMatrix")) {
    in.modeShapes.modeShapeMatrix = file(e, base);
    in.componentModeSynthesis = false;
  } else
    in.componentModeSynthesis = true;
  if (auto *e = child(root, "stressMatrix")) in.modeShapes.stressMatrix = file(e, base);

  if (auto *e = child(root, "removeRigidBodyModes")) {
    in.damping.removeRigidBodyModes = boolean(e);
    // The count and the threshold are looked at only if removeRigidBodyModes is given, whatever
    // its value; a count outside 1 to 6 is thus refused even with false.
    if (auto *n = child(root, "numberOfRigidBodyModes")) {
      in.damping.numberOfRigidBodyModes = integer(n);
      if (in.damping.numberOfRigidBodyModes < 1 || in.damping.numberOfRigidBodyModes > 6) refuse(n, "expected 1 ... 6");
    }
    if (auto *f = child(root, "frequencyThreshold")) in.damping.frequencyThreshold = scalar(f);
  }
  if (auto *e = child(root, "glimraIndices")) in.glimra = {true, file(e, base)};
  if (auto *e = child(root, "modalDamping")) in.damping.modalDamping = vector(e);
  if (auto *e = child(root, "proportionalDamping")) {
    const auto ab = vector(e);
    // Checked before indexing, as vector returns however many entries the file has.
    if (ab.size() != 2) refuse(e, "expected 2 values (alpha, beta)");
    in.damping.proportionalDampingAlpha = ab[0];
    in.damping.proportionalDampingBeta = ab[1];
  }
  auto *out = child(root, "inputDataFileName");
  // The one element required for every source. It is tested last, so errors in the other settings
  // are reported first.
  if (!out) refuse(root, "the element 'inputDataFileName' is missing");
  in.output.inputDataFileName = file(out, base);
  return in;
}

} // namespace JorvakGUI
