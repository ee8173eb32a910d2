/*
 * Turns one settings root into a PipelineInput, field by field. pipelineInputOf puts a Reader on
 * the root and hands it to the functions for the chosen source, the reduction and the damping,
 * which find their fields by element name. Numeric fields run through Reader::value and then a
 * cast to a number, a truth value or a list, while file names and keywords are taken as plain
 * text. An absent field leaves its target untouched; a bad one throws through Reader::fail, so the
 * caller gets a complete result or none.
 */
#include "editor/flexiblebodytool/wizard/settings_input.h"
#include "editor/core/namespaces.h"
#include "editor/flexiblebodytool/core/input_data_file.h"
#include "preprocessor/eval.h"
#include "xmlhelper/dom.h"
#include <boost/filesystem/operations.hpp>
#include <cmath>
#include <map>
#include <stdexcept>
#include <vector>
#include <xercesc/dom/DOMElement.hpp>

using xercesc::DOMElement;

namespace JorvakGUI {

namespace {

// The label of each field, by its element.
const std::map<std::string, std::string> &labels() {
  // Built on the first call and shared from then on. An element without an entry still gets a
  // usable message, because fail falls back to the element's own name.
  static const std::map<std::string, std::string> table{
    {"nodes", "Nodes"},
    {"massMatrix", "Mass matrix"},
    {"stiffnessMatrix", "Stiffness matrix"},
    {"resultFileName", "Result file name"},
    {"numberOfNodes", "Number of nodes"},
    {"length", "Length"},
    {"crossSectionArea", "Cross-section area"},
    {"momentOfInertia", "Moment of inertia"},
    {"youngsModulus", "Young's modulus"},
    {"density", "Density"},
    {"tension", "Tension"},
    {"bendingAboutYAxis", "Bending about y axis"},
    {"bendingAboutZAxis", "Bending about z axis"},
    {"torsion", "Torsion"},
    {"poissonsRatio", "Poisson's ratio"},
    {"elementType", "Element type"},
    {"elements", "Elements"},
    {"boundaryNodeNumbers", "Boundary node numbers"},
    {"constrainedDegreesOfFreedom", "Constrained degrees of freedom"},
    {"typeOfConstraint", "Type of constraint"},
    {"interfaceNodeNumbers", "Interface node numbers"},
    {"weightingFactorsForInterfaceNodes", "Weighting factors for interface nodes"},
    {"reduceToSingleInterfaceNode", "Reduce to single interface node"},
    {"degreesOfFreedomOfSingleInterfaceNode", "Degrees of freedom of single inteface node"},
    {"singleInterfaceNodeNumber", "Single interface node number"},
    {"positionOfReferenceNode", "Position of reference node"},
    {"normalModeNumbers", "Normal mode numbers"},
    {"normalModes", "Normal modes"},
    {"modeShapeMatrix", "Mode shape matrix"},
    {"stressMatrix", "Stress matrix"},
    {"removeRigidBodyModes", "Remove rigid body modes"},
    {"numberOfRigidBodyModes", "Number of rigid body modes"},
    {"frequencyThreshold", "Frequency threshold"},
    {"glimraIndices", "Glimra indices"},
    {"modalDamping", "Modal damping"},
    {"proportionalDamping", "Proportional damping"},
    {"inputDataFileName", "Input data file name"}};
  return table;
}

std::string localName(const DOMElement *e) { return Plexary::X() % e->getLocalName(); }

// Joins the text and CDATA nodes directly below the element, so a value interrupted by an XML
// comment is put together again. Text inside child elements is left out.
std::string textOf(const DOMElement *e) {
  Plexary::X x;
  std::string text;
  for (const xercesc::DOMNode *n = e->getFirstChild(); n; n = n->getNextSibling())
    if (n->getNodeType() == xercesc::DOMNode::TEXT_NODE || n->getNodeType() == xercesc::DOMNode::CDATA_SECTION_NODE)
      text += x % n->getNodeValue();
  return text;
}

std::string trimmed(const std::string &s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  // Blank input has to leave here: substr with npos as its start throws std::out_of_range.
  if (b == std::string::npos)
    return "";
  // For "  2 m " b is 2 and the last kept index is 4, so 4 - 2 + 1 = 3 characters remain: "2 m".
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Null gives false, so the sibling loops below can pass on whatever getNextElementSibling
// returned, and the end of the siblings ends the loop.
bool named(const DOMElement *e, const char *local) {
  return e && Plexary::X() % e->getNamespaceURI() == Plexary::jorvakFlexibleBodyURI && localName(e) == local;
}

// Holds a plain pointer to the root, so the caller keeps the root alive for as long as the reader
// is used.
class Reader {
  public:
    Reader(const DOMElement *root_, std::shared_ptr<Plexary::Eval> eval_, boost::filesystem::path base_)
      : root(root_), eval(std::move(eval_)), base(std::move(base_)) {}

    // Looks at direct children only and gives the first of that name; callers test for null, which
    // stands for an absent field.
    const DOMElement *child(const char *local) const {
      return Plexary::wrapElement(root)->getFirstElementChildNamed(JORVAKFLEX % local);
    }

    // Does not return, which is why the callers need no value after it. The message's start, the
    // word Field with a space and a quote, is tested in value(), so the two change together. A
    // blank length gives: Field "Length" (length): no value given.
    [[noreturn]] void fail(const DOMElement *e, const std::string &what) const {
      const std::string name = localName(e);
      auto it = labels().find(name);
      throw std::runtime_error("Field \"" + (it != labels().end() ? it->second : name) + "\" (" + name + "): " + what);
    }

    // The field's value: the element forms (xmlVector, fromFile) through the evaluator's
    // element evaluation, a text as an expression; both with the unit converted.
    Plexary::Value value(const DOMElement *e) const {
      try {
        if (e->getFirstElementChild())
          return eval->eval(e);
        const std::string text = trimmed(textOf(e));
        if (text.empty())
          fail(e, "no value given");
        return eval->handleUnit(e, eval->stringToValue(text, e));
      } catch (const Plexary::DOMEvalException &ex) {
        fail(e, ex.getMessage());
      } catch (const std::runtime_error &ex) {
        // The "no value given" failure is thrown inside this same try block and arrives here too.
        // Its prefix shows that it already names the field, so it passes on unchanged instead of
        // being wrapped a second time.
        if (std::string(ex.what()).rfind("Field \"", 0) == 0)
          throw;
        fail(e, ex.what());
      }
    }

    double scalar(const DOMElement *e) const {
      const Plexary::Value v = value(e);
      double x;
      try {
        x = eval->cast<double>(v);
      } catch (const std::exception &) {
        fail(e, "'" + describe(v) + "' is not a number");
      }
      // Infinity and NaN are ordinary doubles to the cast, so they need a test of their own.
      if (!std::isfinite(x))
        fail(e, "the value is not finite");
      return x;
    }

    int integer(const DOMElement *e) const { return whole(e, scalar(e)); }

    // The plain spellings are decided from the text without the evaluator. Everything else is
    // evaluated as a number, and a nonzero result counts as true, so 0.5 is true.
    bool boolean(const DOMElement *e) const {
      const std::string t = trimmed(textOf(e));
      if (!e->getFirstElementChild()) {
        if (t == "1" || t == "true" || t == "True")
          return true;
        if (t == "0" || t == "false" || t == "False")
          return false;
      }
      return scalar(e) != 0;
    }

    // A `size` of 0 accepts any length. A lone number counts as a vector of one value: 5 passes
    // where the length is free, but fails with "expected 3 values, not 1" where three are asked
    // for. Callers that pass a size may index up to it without a check.
    std::vector<double> vector(const DOMElement *e, std::size_t size = 0) const {
      const Plexary::Value v = value(e);
      std::vector<double> values;
      try {
        values = eval->cast<std::vector<double>>(v);
      } catch (const std::exception &) {
        try {
          values = {eval->cast<double>(v)};
        } catch (const std::exception &) {
          fail(e, "'" + describe(v) + "' is not a vector");
        }
      }
      for (double x : values)
        if (!std::isfinite(x))
          fail(e, "a value is not finite");
      if (size && values.size() != size)
        fail(e, "expected " + std::to_string(size) + " values, not " + std::to_string(values.size()));
      return values;
    }

    std::vector<int> integers(const DOMElement *e) const {
      std::vector<int> n;
      for (double x : vector(e))
        n.push_back(whole(e, x));
      return n;
    }

    // A file name as written (quotes dropped), relative ones against the project's directory.
    std::string file(const DOMElement *e) const {
      std::string n = unquoted(trimmed(textOf(e)));
      // An empty name stays empty; joined with the base it would turn into the directory itself.
      if (!n.empty() && boost::filesystem::path(n).is_relative())
        n = (base / n).string();
      return n;
    }

    // For keywords, which are compared as written and must not reach the evaluator as expressions.
    std::string word(const DOMElement *e) const { return unquoted(trimmed(textOf(e))); }

    // The field of that element into `x` when it is there (else `x` keeps its default).
    void read(const char *local, double &x) const {
      if (auto *e = child(local))
        x = scalar(e);
    }
    // The target's type picks the overload, so an int field refuses 2.5 where a double field takes
    // it.
    void read(const char *local, int &x) const {
      if (auto *e = child(local))
        x = integer(e);
    }
    void read(const char *local, bool &x) const {
      if (auto *e = child(local))
        x = boolean(e);
    }
    // An element that is present but blank does replace the default, with an empty name.
    void readFile(const char *local, std::string &x) const {
      if (auto *e = child(local))
        x = file(e);
    }

  private:
    int whole(const DOMElement *e, double x) const {
      // The bound of 2e9 lies below the largest 32-bit int, 2147483647, so the cast cannot
      // overflow. 3.0 gives 3, while 2.5 is refused and shown as 2.500000, the form std::to_string
      // writes.
      if (x != std::floor(x) || std::fabs(x) > 2e9)
        fail(e, "expected a whole number, not " + std::to_string(x));
      return static_cast<int>(x);
    }

    // Runs only while an error message is being built: a value without a text form becomes "?" so
    // that a second exception does not hide the first error.
    std::string describe(const Plexary::Value &v) const {
      try {
        return eval->cast<Plexary::CodeString>(v);
      } catch (const std::exception &) {
        return "?";
      }
    }

    const DOMElement *root;
    std::shared_ptr<Plexary::Eval> eval;
    boost::filesystem::path base;
};

void readBeam(const Reader &r, BeamInput &beam) {
  r.read("numberOfNodes", beam.numberOfNodes);
  r.read("length", beam.length);
  r.read("crossSectionArea", beam.crossSectionArea);
  if (auto *e = r.child("momentOfInertia")) {
    // The size of 3 is enforced in vector(), so the loop below stays inside the result.
    const std::vector<double> I = r.vector(e, 3);
    for (int k = 0; k < 3; ++k)
      beam.momentOfInertia(k) = I[k];
  }
  r.read("youngsModulus", beam.youngsModulus);
  r.read("density", beam.density);
  r.read("tension", beam.tension);
  r.read("bendingAboutYAxis", beam.bendingAboutYAxis);
  r.read("bendingAboutZAxis", beam.bendingAboutZAxis);
  r.read("torsion", beam.torsion);
}

void readFiniteElements(const Reader &r, FEInput &fe) {
  r.read("youngsModulus", fe.youngsModulus);
  r.read("poissonsRatio", fe.poissonsRatio);
  r.read("density", fe.density);
  r.readFile("nodes", fe.nodes);
  // Each elementType starts an entry and takes the elements sibling directly behind it, if there
  // is one. The sequence elementType, elements, elementType gives two entries, the second without
  // a file. The first sibling that is not an elementType at this point ends the list.
  for (const DOMElement *e = r.child("elementType"); named(e, "elementType");) {
    FEElementData data{r.word(e), ""};
    e = e->getNextElementSibling();
    if (named(e, "elements")) {
      data.elements = r.file(e);
      e = e->getNextElementSibling();
    }
    fe.elementData.push_back(data);
  }
}

void readSynthesis(const Reader &r, CMSInput &cms) {
  // The same walk over siblings: constrainedDegreesOfFreedom belongs to the boundaryNodeNumbers
  // right before it, so a repeated group is recognised by position alone.
  for (const DOMElement *e = r.child("boundaryNodeNumbers"); named(e, "boundaryNodeNumbers");) {
    BoundaryCondition bc;
    bc.nodeNumbers = r.integers(e);
    e = e->getNextElementSibling();
    if (named(e, "constrainedDegreesOfFreedom")) {
      bc.constrainedDegreesOfFreedom = r.integers(e);
      e = e->getNextElementSibling();
    }
    cms.boundaryConditions.push_back(bc);
  }
  // Without the element the default coupling stays; with it, blank text is an error like any other
  // unknown word.
  if (auto *e = r.child("typeOfConstraint")) {
    const std::string w = r.word(e);
    if (w != "distributing" && w != "kinematic")
      r.fail(e, "'" + w + "' is neither distributing nor kinematic");
    cms.kinematicCoupling = w == "kinematic";
  }
  // The optional members are tested once each, in this order, and `e` moves on only after a match.
  // An element out of order matches no later test, so the entry ends before it and the loop stops
  // there. A new member therefore needs its test at its place in the sequence.
  for (const DOMElement *e = r.child("interfaceNodeNumbers"); named(e, "interfaceNodeNumbers");) {
    CMSInterface entry;
    entry.nodeNumbers = r.integers(e);
    e = e->getNextElementSibling();
    // The comma keeps the read and the step to the next sibling in the single statement under the
    // if.
    if (named(e, "weightingFactorsForInterfaceNodes"))
      entry.weights = r.vector(e), e = e->getNextElementSibling();
    if (named(e, "reduceToSingleInterfaceNode"))
      entry.reduceToSingleNode = r.boolean(e), e = e->getNextElementSibling();
    if (named(e, "degreesOfFreedomOfSingleInterfaceNode"))
      entry.degreesOfFreedom = r.integers(e), e = e->getNextElementSibling();
    if (named(e, "singleInterfaceNodeNumber"))
      entry.singleInterfaceNodeNumber = r.integer(e), e = e->getNextElementSibling();
    if (named(e, "positionOfReferenceNode"))
      entry.positionOfReferenceNode = r.vector(e, 3), e = e->getNextElementSibling();
    cms.interfaces.push_back(entry);
  }
  if (auto *e = r.child("normalModeNumbers"))
    cms.normalModeNumbers = r.integers(e);
  if (auto *e = r.child("normalModes")) {
    const std::string w = r.word(e);
    if (w == "freeBoundaryNormalModes")
      cms.normalModes = CMSInput::NormalModes::freeBoundary;
    else if (w == "fixedBoundaryNormalModes")
      cms.normalModes = CMSInput::NormalModes::fixedBoundary;
    else if (w == "constrainedBoundaryNormalModes")
      cms.normalModes = CMSInput::NormalModes::constrainedBoundary;
    else
      r.fail(e, "'" + w + "' is none of freeBoundaryNormalModes, fixedBoundaryNormalModes, constrainedBoundaryNormalModes");
  }
}

void readDamping(const Reader &r, DampingInput &d) {
  r.read("removeRigidBodyModes", d.removeRigidBodyModes);
  r.read("numberOfRigidBodyModes", d.numberOfRigidBodyModes);
  // Checked whether or not the removal of the modes is switched on.
  if (d.numberOfRigidBodyModes < 1 || d.numberOfRigidBodyModes > 6)
    r.fail(r.child("numberOfRigidBodyModes"), "expected 1 ... 6");
  r.read("frequencyThreshold", d.frequencyThreshold);
  if (auto *e = r.child("modalDamping"))
    d.modalDamping = r.vector(e);
  if (auto *e = r.child("proportionalDamping")) {
    // Exactly two values, alpha first and beta second.
    const std::vector<double> ab = r.vector(e, 2);
    d.proportionalDampingAlpha = ab[0];
    d.proportionalDampingBeta = ab[1];
  }
}

}

// The joined path is normalised as text, so the file need not exist: "../out.h5" in "/a/b" becomes
// "/a/out.h5". An absolute name is not normalised.
std::string normalizedInputDataFileName(const std::string &fieldText, const boost::filesystem::path &projectDir) {
  std::string name = inputDataFileNameOf(trimmed(fieldText));
  if (!name.empty() && boost::filesystem::path(name).is_relative())
    name = (projectDir / name).lexically_normal().string();
  return name;
}

PipelineInput pipelineInputOf(const DOMElement *root, PipelineInput::Source source, bool componentModeSynthesis,
                              const std::shared_ptr<Plexary::Eval> &eval, const boost::filesystem::path &projectDir) {
  // Data files of the "File" form are read relative to the project's directory.
  Plexary::PreserveCurrentDir keep;
  // The working directory belongs to the whole process, so `keep` is set up before this change and
  // lives until the function returns or throws. An empty or nonexistent project directory changes
  // nothing.
  if (!projectDir.empty() && boost::filesystem::is_directory(projectDir))
    boost::filesystem::current_path(projectDir);
  const Reader r(root, eval, projectDir);
  PipelineInput in;
  in.source = source;
  in.componentModeSynthesis = componentModeSynthesis;
  // Only the chosen source's fields are read; the structures of the other sources keep their
  // defaults.
  switch (source) {
  case PipelineInput::Source::externalFE:
    r.readFile("nodes", in.external.nodes);
    r.readFile("massMatrix", in.external.massMatrix);
    r.readFile("stiffnessMatrix", in.external.stiffnessMatrix);
    break;
  case PipelineInput::Source::calculix:
    r.readFile("resultFileName", in.calculix.resultFileName);
    break;
  case PipelineInput::Source::beam:
    readBeam(r, in.beam);
    break;
  case PipelineInput::Source::finiteElement:
    readFiniteElements(r, in.finiteElements);
    break;
  }
  // From here on the fields are read for each source, and also when `componentModeSynthesis` is
  // false: the flag is only passed on.
  readSynthesis(r, in.cms);
  r.readFile("modeShapeMatrix", in.modeShapes.modeShapeMatrix);
  r.readFile("stressMatrix", in.modeShapes.stressMatrix);
  // The element's presence alone sets the flag, even if its file name is blank.
  if (auto *e = r.child("glimraIndices"))
    in.glimra = {true, r.file(e)};
  readDamping(r, in.damping);
  if (auto *e = r.child("inputDataFileName"))
    in.output.inputDataFileName = normalizedInputDataFileName(textOf(e), projectDir);
  return in;
}

}
