/*
 * Wires four closable lines and four nodes into one valve and drives all the openings from a
 * single spool position. The constructor fixes the topology; setters and XML reading then supply
 * geometry, laws and functions, while the outside lines are noted as path strings. At
 * resolveStringRef, init builds the four area functions, hands them to the lines, connects the
 * ports and optionally writes the curve file. During a run a line's area function reads the shared
 * position, clamps its own coordinate, evaluates the shared relAlpha and reports odd values back
 * to the valve.
 */
#include "modules/hydraulics/controlvalve43.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "kernel/numerics/epsroot.h"
#include "kernel/core/owned.h"
#include "modules/hydraulics/closable_pressure_losses.h"
#include "modules/hydraulics/rigid_lines.h"
#include "modules/hydraulics/rigid_nodes.h"
#include "modules/hydraulics/xml_reading.h"
#include "xmlhelper/whole_file.h"

namespace JorvakHydraulics {

JORVAK_OBJECTFACTORY_REGISTERCLASS(hydraulicsNamespace, Controlvalve43)

namespace {

// A NaN comes out as NaN, because both comparisons with it are false; clamping therefore does not
// hide an undefined position.
double clamp01(double x) { return std::min(std::max(x, 0.), 1.); }

// The curve file is named after the valve in the working directory: a name that is a path
// would write elsewhere.
bool isPlainFileName(const std::string &name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The loop variable is unsigned so that bytes above 0x7f, as in UTF-8 names, do not turn
  // negative and count as control characters.
  for (unsigned char c : name)
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
  return true;
}

// This order PA, PB, AT, BT is the index order of area and of the factors, offsets and lines in
// init; all of them must change together.
const char *const areaNames[4] = {"RelativeAlphaPA", "RelativeAlphaPB", "RelativeAlphaAT", "RelativeAlphaBT"};

} // namespace

ControlvalveAreaFunction::ControlvalveAreaFunction(const std::string &name, double factor_, double offset_,
                                                   std::shared_ptr<ScalarFunction> position_,
                                                   std::shared_ptr<ScalarFunction> relAlpha_, Controlvalve43 *valve_)
    : factor(factor_), offset(offset_), position(std::move(position_)), relAlpha(std::move(relAlpha_)), valve(valve_), label(name) {
  setName(name);
}

ControlvalveAreaFunction::~ControlvalveAreaFunction() = default;

double ControlvalveAreaFunction::argument(double t) { return clamp01(factor * (*position)(t) + offset); }

// The position is read once and serves both the clamped argument and the warning, which needs the
// unclamped value to notice an overrun. Without a valve the function still evaluates, just without
// warnings.
double ControlvalveAreaFunction::operator()(const double &t) {
  const double s = (*position)(t);
  const double opening = (*relAlpha)(clamp01(factor * s + offset));
  if (valve) valve->warnIfOutOfRange(label, s, opening, t);
  return opening;
}

Controlvalve43::Controlvalve43(const std::string &name)
    : Group(name),
      linePA(new ClosableRigidLine("LinePA")),
      linePB(new ClosableRigidLine("LinePB")),
      lineAT(new ClosableRigidLine("LineAT")),
      lineBT(new ClosableRigidLine("LineBT")),
      nP(new RigidNode("nP")),
      nA(new RigidNode("nA")),
      nB(new RigidNode("nB")),
      nT(new RigidNode("nT")) {
  for (auto *l : {linePA, linePB, lineAT, lineBT}) {
    addObject(l);
    l->setDirection(talvix::Vec3());
    l->setFrameOfReference(getFrame("I"));
  }
  // The flow directions follow the lines' names: P feeds PA and PB, A and B each take one line in
  // and let one out, and T collects AT and BT. The port setters below add the outside lines to
  // these same nodes.
  addLink(nP);
  nP->addOutFlow(linePA);
  nP->addOutFlow(linePB);
  addLink(nA);
  nA->addInFlow(linePA);
  nA->addOutFlow(lineAT);
  addLink(nB);
  nB->addInFlow(linePB);
  nB->addOutFlow(lineBT);
  addLink(nT);
  nT->addInFlow(lineAT);
  nT->addInFlow(lineBT);
}

Controlvalve43::~Controlvalve43() = default;

void Controlvalve43::setLength(double l) {
  for (auto *line : {linePA, linePB, lineAT, lineBT}) line->setLength(l);
}

void Controlvalve43::setDiameter(double d) {
  for (auto *line : {linePA, linePB, lineAT, lineBT}) line->setDiameter(d);
}

void Controlvalve43::setMinimalRelativeAlpha(double a) {
  for (auto *line : {linePA, linePB, lineAT, lineBT}) line->setMinimalChecksizeValue(a);
}

void Controlvalve43::setSetValued(bool b) {
  for (auto *line : {linePA, linePB, lineAT, lineBT}) line->setSetValued(b);
}

// Every line gets a law object of its own. An alphaBack below epsroot, including the default 0, is
// replaced before the range check: alpha 0.8 with alphaBack 0 puts 0.8 on all four lines, while
// alphaBack 0.6 gives AT and BT 0.6.
void Controlvalve43::setAlpha(double alpha, double alphaBack) {
  if (alphaBack < Jorvak::epsroot) alphaBack = alpha;
  // A NaN fails too.
  for (const std::string &problem : {Jorvak::withinProblem(alpha, 0, 1, "alpha must be in the range of 0..1!"),
                                     Jorvak::withinProblem(alphaBack, 0, 1, "alphaBack must be in the range of 0..1!")})
    if (!problem.empty()) throwError(problem);
  for (auto *line : {linePA, linePB, lineAT, lineBT}) {
    auto *law = new RelativeAlphaClosablePressureLoss;
    law->setAlpha(line == linePA || line == linePB ? alpha : alphaBack);
    line->setClosablePressureLoss(law);
  }
}

void Controlvalve43::setRelativeAlphaFunction(ScalarFunction *f) {
  Jorvak::install(relAlpha, f, this, "PARealtvieAlpha", "function");
}

void Controlvalve43::setPositionFunction(ScalarFunction *f) { Jorvak::install(position, f, this, "Position", "function"); }

void Controlvalve43::setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) {
  Group::setDynamicSystemSolver(sys);
  // Either function may still be unset at this point; its absence is reported in init.
  if (relAlpha) relAlpha->setDynamicSystemSolver(sys);
  if (position) position->setDynamicSystemSolver(sys);
}

void Controlvalve43::setPInflow(HLine *line) { nP->addInFlow(line); }
void Controlvalve43::setAOutflow(HLine *line) { nA->addOutFlow(line); }
void Controlvalve43::setBOutflow(HLine *line) { nB->addOutFlow(line); }
void Controlvalve43::setTOutflow(HLine *line) { nT->addOutFlow(line); }

void Controlvalve43::initializeUsingXML(xercesc::DOMElement *element) {
  Element::initializeUsingXML(element);
  setLength(Xml::requiredAbove(element, "length", 0));
  setDiameter(Xml::requiredAbove(element, "diameter", 0));
  const double alpha = Xml::requiredValue<double>(element, "alpha");
  double alphaBack = 0;
  Xml::optionalValue(element, "alphaBackflow", alphaBack);
  setAlpha(alpha, alphaBack);
  setRelativeAlphaFunction(Xml::createRequired<ScalarFunction>(element, "relativeAlphaPA"));
  // A fraction of the full opening's alpha.
  setMinimalRelativeAlpha(Xml::requiredWithin(element, "minimalRelativeAlpha", 0, 1));
  if (Xml::child(element, "bilateralConstrained")) setSetValued(true);
  offset = Xml::requiredValue<double>(element, "offset");
  setPositionFunction(Xml::createRequired<ScalarFunction>(element, "relativePosition"));
  // A missing port element yields an empty string, which init takes as a port without an outside
  // line from the XML.
  auto ref = [&](const char *name) {
    auto *e = Xml::child(element, name);
    return e ? Plexary::wrapElement(e)->getAttribute("ref") : std::string();
  };
  refP = ref("inflowP");
  refA = ref("outflowA");
  refB = ref("outflowB");
  refT = ref("outflowT");
  printCurve = Xml::child(element, "printRelativeAlphaCharacteristikCurve") != nullptr;
}

void Controlvalve43::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  // The functions are checked before the area functions copy their shared pointers. Offset is
  // copied here too, so a later setOffset no longer reaches the lines.
  if (stage == resolveStringRef) {
    if (!relAlpha) throwError("has no relative alpha function.");
    if (!position) throwError("has no position function.");
    if (printCurve && !isPlainFileName(getName()))
      throwError("The name '" + getName() +
                 "' cannot name the characteristic-curve file in the working directory: no '/', '\\', control "
                 "characters, '.' or '..'.");
    // Each line's coordinate is factor·s + offset. With s = 0.3 and a valve offset of 0.1 this
    // gives PA 0.3, PB 0.7, AT 1.1 − 0.3 = 0.8 and BT 0.4.
    const double factors[4] = {1, -1, -1, 1}, offsets[4] = {0, 1, 1 + offset, offset};
    ClosableRigidLine *lines[4] = {linePA, linePB, lineAT, lineBT};
    for (int i = 0; i < 4; ++i) {
      area[i] = new ControlvalveAreaFunction(areaNames[i], factors[i], offsets[i], position, relAlpha, this);
      lines[i]->setFunction(area[i]);
    }
    // The lines have their functions and the nodes their outside lines before Group::init passes
    // this stage on to the children.
    if (!refP.empty()) setPInflow(getByPath<HLine>(refP));
    if (!refA.empty()) setAOutflow(getByPath<HLine>(refA));
    if (!refB.empty()) setBOutflow(getByPath<HLine>(refB));
    if (!refT.empty()) setTOutflow(getByPath<HLine>(refT));
    Group::init(stage, config);
    if (printCurve) writeCharacteristicCurves();
  } else
    Group::init(stage, config);
  // The two shared functions are initialized here by hand, in every stage and once for the valve,
  // although four area functions use them.
  relAlpha->init(stage, config);
  position->init(stage, config);
}

void Controlvalve43::warnOfRange(const std::string &line, double position, double opening, double t) {
  auto at = [t] { return " at t = " + Jorvak::admissibleText(t) + " s, outside [0, 1]"; };
  // The negated range test also catches NaN. The two flags are independent, so a position warning
  // does not suppress a later opening warning. At position 1.2, PA is evaluated at 1 and PB, from
  // −0.2, at 0.
  if (!(position >= 0 && position <= 1) && !positionWarned) {
    positionWarned = true;
    warnAtElement("The valve's spool position is " + Jorvak::admissibleText(position) + at() +
                  ": the lines take it as the nearer end of [0, 1] (its first occurrence).");
  }
  if (!(opening >= 0 && opening <= 1) && !openingWarned) {
    openingWarned = true;
    warnAtElement("The valve's relative opening is " + Jorvak::admissibleText(opening) + " (" + line + ")" + at() +
                  ": relativeAlphaPA gives a fraction of the full opening. It is used as given (its first "
                  "occurrence).");
  }
}

void Controlvalve43::writeCharacteristicCurves() {
  // Replaced whole, as every file beside a run's results: a run killed meanwhile leaves the
  // last one, and an element named like another file of the folder cannot leave it cut short.
  std::ostringstream out;
  // The header's order PA, AT, BT, PB differs from the index order of areaNames and must match
  // args below.
  out << "#1: FunctionValue" << std::endl;
  out << "#2: " << areaNames[0] << std::endl;
  out << "#3: " << areaNames[2] << std::endl;
  out << "#4: " << areaNames[3] << std::endl;
  out << "#5: " << areaNames[1] << std::endl;
  double x = 0;
  for (int i = 0; i < 100; ++i, x += 0.01) {
    // These are the coordinates of init with x in place of s, clamped alike: x = 0.3 and offset
    // 0.1 give 0.3, 0.8, 0.4 and 0.7. The rows run from x = 0 to about 0.99.
    const double args[4] = {clamp01(x), clamp01(1 - x + offset), clamp01(x + offset), clamp01(1 - x)};
    out << x;
    for (double a : args) out << " " << (*relAlpha)(a);
    out << std::endl;
  }
  const std::string text = out.str();
  // A nonzero result is an error number, which strerror turns into the reason shown.
  if (const int err = Plexary::Detail::replaceWholeFile(getName(), text.data(), text.size()))
    throwError("cannot write its characteristic-curve file '" + getName() + "': " + std::strerror(err) + ".");
}

} // namespace JorvakHydraulics
