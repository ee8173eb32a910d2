/*
 * Fills drawing settings from the children of an XML element and later copies them into
 * visualisation objects. The helpers at the top look up one child by name and leave the field
 * alone when it is absent, so constructor values act as defaults; doubtful content either draws a
 * warning or throws a DOMEvalException at the element. In the derived classes, reading and
 * initialising both run the base class's method first, apart from index checks that come before
 * it. Words become numbers by their position in a word list, so the order of those lists must
 * match the enumerators and indices used elsewhere. The methods are not virtual: the static type
 * of the settings object decides which step of the chain a call enters.
 */
#include "kernel/utils/glimra_settings.h"
#include <stdexcept>
#include "kernel/core/namespace.h"
#include "visualisation/arrow.h"
#include "visualisation/coil_spring.h"
#include "visualisation/drawing_limits.h"
#include "visualisation/cuboid.h"
#include "visualisation/extrusion.h"
#include "visualisation/indexed_face_set.h"
#include "visualisation/indexed_line_set.h"
#include "visualisation/frame.h"
#include "visualisation/object_factory.h"
#include "visualisation/xml_reading.h"
#include "xmlhelper/dom.h"

using talvix::Vec2;
using talvix::Vec3;
using xercesc::DOMElement;

namespace Jorvak {

namespace {

// The child of e named {kernel}name, or null.
DOMElement *child(DOMElement *e, const char *name) {
  // The lookup is by qualified name, so a child with the right local name in another namespace
  // counts as absent and the setting keeps its value.
  return Plexary::wrapElement(e)->getFirstElementChildNamed(jorvakNamespace % name);
}

// Returns the child as well as filling the field, so that a caller can range-check the new value
// and attach the warning to the element it came from. Null means the field was not touched, and
// the callers then skip the check: a constructor value is not warned about here.
template<class T> DOMElement *read(DOMElement *e, const char *name, T &field) {
  DOMElement *c = child(e, name);
  if (c)
    field = Plexary::wrapElement(c)->getText<T>();
  return c;
}

// A size, radius, count or scale of the drawing: one below 0 is warned of and kept.
void readSize(DOMElement *e, const char *name, double &field) {
  if (DOMElement *c = read(e, name, field))
    Glimra::Detail::warnIfNegative(c, field);
}

// A drawing value whose sign has a meaning (a reversed arrow, a derived size): one that is no
// finite number is warned of and kept.
void readSigned(DOMElement *e, const char *name, double &field) {
  if (DOMElement *c = read(e, name, field))
    Glimra::Detail::warnIfNotFinite(c, field);
}

// Replaces the whole vector, it does not append. With no child the vector stays as it was, which
// lets a caller pass an empty one and test for emptiness afterwards. The size is handed on to
// getText; callers that index fixed positions pass the count they need.
void readVector(DOMElement *e, const char *name, std::vector<double> &field, int size = 0) {
  if (DOMElement *c = child(e, name))
    field = Plexary::wrapElement(c)->getText<std::vector<double>>(size);
}

// The text of a quoted word without its first and last character (the quotes of a string
// of the flat model); a text too short to hold quotes is refused at the element.
bool readWord(DOMElement *e, const char *name, std::string &word) {
  DOMElement *c = child(e, name);
  // An absent child is no error: false tells the caller to keep its setting, while a malformed
  // word throws.
  if (!c)
    return false;
  std::string text = Plexary::wrapElement(c)->getText<std::string>();
  if (text.size() < 2)
    throw Plexary::DOMEvalException("Expected a quoted word (as in 'word') but got '" + text + "'.", c);
  // The text 'toHead' with its quotes has 8 characters, so 6 are taken from position 1. Two quotes
  // alone pass the length test and give an empty word, which then goes through the lookup like any
  // other.
  word = text.substr(1, text.size() - 2);
  return true;
}

// The position of word in words, or words.size().
unsigned int indexOf(const std::string &word, const std::vector<std::string> &words) {
  unsigned int i = 0;
  // The bound is tested before words[i] is read, so the loop ends at words.size() without touching
  // an element past the end. For the words action, reaction, both, the word both gives 2 and an
  // unknown one gives 3.
  while (i < words.size() && words[i] != word)
    ++i;
  return i;
}

// Sets field to the enumerator named by the word of child `name`; an unknown word leaves it
// and is warned of.
template<class E> void readEnum(DOMElement *e, const char *name, const std::vector<std::string> &words, E &field) {
  std::string word;
  if (readWord(e, name, word)) {
    // The index is cast straight to the enumerator, so the word list has to be in the order of the
    // enum, counted from 0 without gaps.
    unsigned int i = indexOf(word, words);
    if (i < words.size())
      field = static_cast<E>(i);
    else
      Glimra::Detail::warnOfUnknownWord(child(e, name), word, words);
  }
}

// The same for a word that selects what is drawn (a side, a colour representation), with no
// setting to fall back to: an unknown word is refused at its line, naming the words it may be.
template<class E> void readRequiredEnum(DOMElement *e, const char *name, const std::vector<std::string> &words,
                                        E &field) {
  std::string word;
  if (!readWord(e, name, word))
    return;
  // The field is assigned only after this test, so a refused word leaves the old value in place
  // when the exception leaves the function.
  const unsigned int i = indexOf(word, words);
  if (i == words.size()) {
    // Builds the quoted list for the message; only the first word goes without a comma. With three
    // sides it reads 'action', 'reaction', 'both'.
    std::string list;
    for (const auto &w : words)
      list += (list.empty() ? "'" : ", '") + w + "'";
    throw Plexary::DOMEvalException(std::string(name) + " '" + word + "' is none of " + list, child(e, name));
  }
  field = static_cast<E>(i);
}

// Reads three entries without a length check, so v must hold at least three; the caller asks
// readVector for 3 and skips the call when the vector is empty.
Vec3 toVec3(const std::vector<double> &v) { return Vec3({v[0], v[1], v[2]}); }

// The position of a name is its colour representation number: none is 0, absoluteValue is 1. The
// list of the friction arrow begins with the same two, which keeps these numbers equal in both
// classes.
const std::vector<std::string> arrowNames{"none", "absoluteValue"};

}

// ---- GlimraBody -----------------------------------------------------------------------------

void GlimraBody::initializeUsingXML(DOMElement *e) {
  // The identifier is carried by a processing instruction, not by a child element, so it is found
  // without the namespace. Without one, ID keeps its value, which is empty for a new object.
  if (auto *pi = Plexary::wrapElement(e)->getFirstProcessingInstructionChildNamed("GLIMRA_ID"))
    ID = Plexary::X() % pi->getData();
}

void GlimraBody::initializeObject(const std::shared_ptr<Glimra::Body> &object) const { object->setID(ID); }

// ---- GlimraColoredBody ----------------------------------------------------------------------

GlimraColoredBody::GlimraColoredBody(const Vec3 &diffuseColor_, double transparency_, double pointSize_,
                                     double lineWidth_)
    : diffuseColor(diffuseColor_), transparency(transparency_), pointSize(pointSize_), lineWidth(lineWidth_) {}

void GlimraColoredBody::initializeUsingXML(DOMElement *e) {
  GlimraBody::initializeUsingXML(e);
  std::vector<double> color;
  readVector(e, "diffuseColor", color, 3);
  // An empty vector marks an absent child, so the colour given to the constructor survives. The
  // check afterwards gets the raw vector and only needs the element to place its warning.
  if (!color.empty()) {
    diffuseColor = toVec3(color);
    Glimra::Detail::warnIfNoColor(child(e, "diffuseColor"), color);
  }
  if (DOMElement *c = read(e, "transparency", transparency))
    Glimra::Detail::warnIfNotFraction(c, transparency);
  readSize(e, "pointSize", pointSize);
  readSize(e, "lineWidth", lineWidth);
}

// The parameter type asks for a DynamicColoredBody even for settings with a plain colour, because
// the setters used here and in the dynamic class are called on that type.
void GlimraColoredBody::initializeObject(const std::shared_ptr<Glimra::DynamicColoredBody> &object) const {
  GlimraBody::initializeObject(object);
  object->setDiffuseColor(diffuseColor(0), diffuseColor(1), diffuseColor(2));
  object->setTransparency(transparency);
  object->setPointSize(pointSize);
  object->setLineWidth(lineWidth);
}

// ---- GlimraDynamicColoredBody ---------------------------------------------------------------

GlimraDynamicColoredBody::GlimraDynamicColoredBody(unsigned int colorRepresentation_, double minimalColorValue_,
                                                   double maximalColorValue_, const Vec3 &diffuseColor_,
                                                   double transparency_, double pointSize_, double lineWidth_)
    : GlimraColoredBody(diffuseColor_, transparency_, pointSize_, lineWidth_),
      colorRepresentation(colorRepresentation_), minimalColorValue(minimalColorValue_),
      maximalColorValue(maximalColorValue_) {}

// Depends on colorRepresentationNames, which the constructor of the concrete class has filled by
// now. The same word can thus be valid for one class and refused for another: stickslip is 2 for a
// friction arrow and throws for a plain arrow.
void GlimraDynamicColoredBody::initializeUsingXML(DOMElement *e) {
  GlimraColoredBody::initializeUsingXML(e);
  readRequiredEnum(e, "colorRepresentation", colorRepresentationNames, colorRepresentation);
  DOMElement *minimal = read(e, "minimalColorValue", minimalColorValue);
  DOMElement *maximal = read(e, "maximalColorValue", maximalColorValue);
  // The two limits are checked as a pair even if only one was read, with the other at its present
  // value and its element null. With the default range 0 to 1, giving only a minimum of 2 compares
  // 2 with 1.
  if (minimal || maximal)
    Glimra::Detail::warnIfUnordered(minimal, minimalColorValue, maximal, maximalColorValue);
}

void GlimraDynamicColoredBody::initializeObject(const std::shared_ptr<Glimra::DynamicColoredBody> &object) const {
  // Reading from XML can only store a valid index, so this catches a number passed to the
  // constructor, such as 2 with the two arrow names. It stands before the base call so that a
  // failure leaves the object without partial settings. The index itself is not passed to the
  // object; the owner gets it from getColorRepresentation.
  if (colorRepresentation >= colorRepresentationNames.size())
    throw std::runtime_error("(GlimraDynamicColoredBody::init): color representation unknown");
  GlimraColoredBody::initializeObject(object);
  object->setMinimalColorValue(minimalColorValue);
  object->setMaximalColorValue(maximalColorValue);
}

// ---- Arrows ---------------------------------------------------------------------------------

GlimraArrow::GlimraArrow(double scaleLength_, double scaleSize_, Type type_, ReferencePoint referencePoint_,
                         unsigned int colorRepresentation_, double minimalColorValue_, double maximalColorValue_,
                         const Vec3 &diffuseColor_, double transparency_, double pointSize_, double lineWidth_)
    : GlimraDynamicColoredBody(colorRepresentation_, minimalColorValue_, maximalColorValue_, diffuseColor_,
                               transparency_, pointSize_, lineWidth_),
      scaleLength(scaleLength_), scaleSize(scaleSize_), type(type_), referencePoint(referencePoint_) {
  // Assigned in the body because the list is a member of the base class, which has already set it
  // to the single name none. The base constructor stores the index without comparing it with any
  // list, so the order does no harm.
  colorRepresentationNames = arrowNames;
}

void GlimraArrow::initializeUsingXML(DOMElement *e) {
  GlimraDynamicColoredBody::initializeUsingXML(e);
  // A negative scale length draws the arrow reversed: only the scale size is a size.
  readSigned(e, "scaleLength", scaleLength);
  readSize(e, "scaleSize", scaleSize);
  // These words repeat the enumerators of Type in order, so toHead is found at 2 and becomes Type
  // 2. Adding or moving a type means changing the list, the enum and the library's numbering
  // together.
  readEnum(e, "type", {"line", "fromHead", "toHead", "bothHeads", "fromDoubleHead", "toDoubleHead", "bothDoubleHeads"},
           type);
  readEnum(e, "referencePoint", {"toPoint", "fromPoint", "midPoint"}, referencePoint);
}

void GlimraArrow::initializeObject(const std::shared_ptr<Glimra::Arrow> &object) const {
  GlimraDynamicColoredBody::initializeObject(object);
  // All three dimensions follow from scaleSize, so the arrow keeps its proportions: a scale of 2
  // gives diameter 0.5, head diameter 1 and head length 1.5. The scale length is passed on
  // separately and does not affect them.
  object->setDiameter(0.25 * scaleSize);
  object->setHeadDiameter(0.5 * scaleSize);
  object->setHeadLength(0.75 * scaleSize);
  // Both casts carry over the bare number, which is right only while the enumerators here and in
  // the library have equal values.
  object->setType(static_cast<Glimra::Arrow::Type>(type));
  object->setReferencePoint(static_cast<Glimra::Arrow::ReferencePoint>(referencePoint));
  object->setScaleLength(scaleLength);
}

std::shared_ptr<Glimra::Arrow> GlimraArrow::createGlimra() const {
  auto arrow = Glimra::ObjectFactory::create<Glimra::Arrow>();
  // Called on a derived arrow, this still runs the plain arrow's steps. The colour index is
  // nevertheless compared with the derived class's names, because that list is stored in the
  // object.
  GlimraArrow::initializeObject(arrow);
  return arrow;
}

GlimraInteractionArrow::GlimraInteractionArrow(unsigned int sideOfInteraction_, double scaleLength_,
                                               double scaleSize_, Type type_, ReferencePoint referencePoint_,
                                               unsigned int colorRepresentation_, double minimalColorValue_,
                                               double maximalColorValue_, const Vec3 &diffuseColor_,
                                               double transparency_, double pointSize_, double lineWidth_)
    : GlimraArrow(scaleLength_, scaleSize_, type_, referencePoint_, colorRepresentation_, minimalColorValue_,
                  maximalColorValue_, diffuseColor_, transparency_, pointSize_, lineWidth_),
      sideOfInteraction(sideOfInteraction_) {}

void GlimraInteractionArrow::initializeUsingXML(DOMElement *e) {
  GlimraArrow::initializeUsingXML(e);
  // Action is stored as 0, reaction as 1 and both as 2. An unknown word throws here, after the
  // arrow's own children have already been read into the object.
  readRequiredEnum(e, "sideOfInteraction", {"action", "reaction", "both"}, sideOfInteraction);
}

void GlimraInteractionArrow::initializeObject(const std::shared_ptr<Glimra::Arrow> &object) const {
  // The limit 2 is the last index of the words in initializeUsingXML and has to grow with them. It
  // guards against a side given to the constructor, and it runs before anything is set on the
  // arrow.
  if (sideOfInteraction > 2)
    throw std::runtime_error("(GlimraInteractionArrow::init): side of interaction unknown");
  GlimraArrow::initializeObject(object);
}

GlimraFrictionArrow::GlimraFrictionArrow(unsigned int sideOfInteraction_, double scaleLength_, double scaleSize_,
                                         Type type_, ReferencePoint referencePoint_, unsigned int colorRepresentation_,
                                         double minimalColorValue_, double maximalColorValue_,
                                         const Vec3 &diffuseColor_, double transparency_, double pointSize_,
                                         double lineWidth_)
    : GlimraInteractionArrow(sideOfInteraction_, scaleLength_, scaleSize_, type_, referencePoint_,
                             colorRepresentation_, minimalColorValue_, maximalColorValue_, diffuseColor_,
                             transparency_, pointSize_, lineWidth_) {
  // Runs after the arrow's constructor and replaces the two names set there. The inherited reading
  // and checking methods use this member, so the class needs no methods of its own to accept
  // stickslip as 2.
  colorRepresentationNames = {"none", "absoluteValue", "stickslip"};
}

// ---- Coil spring ----------------------------------------------------------------------------

GlimraCoilSpring::GlimraCoilSpring(double springRadius_, double crossSectionRadius_, double scaleFactor_,
                                   double numberOfCoils_, double nominalLength_, Type type_,
                                   unsigned int colorRepresentation_, double minimalColorValue_,
                                   double maximalColorValue_, const Vec3 &diffuseColor_, double transparency_,
                                   double pointSize_, double lineWidth_)
    : GlimraDynamicColoredBody(colorRepresentation_, minimalColorValue_, maximalColorValue_, diffuseColor_,
                               transparency_, pointSize_, lineWidth_),
      springRadius(springRadius_), crossSectionRadius(crossSectionRadius_), scaleFactor(scaleFactor_),
      numberOfCoils(numberOfCoils_), nominalLength(nominalLength_), type(type_) {
  // Five names, so indices 0 to 4 pass the check in initializeObject; tensileForce, for example,
  // is read as 2. Code that evaluates the colour quantity by index relies on this order.
  colorRepresentationNames = {"none", "deflection", "tensileForce", "compressiveForce", "absoluteForce"};
}

void GlimraCoilSpring::initializeUsingXML(DOMElement *e) {
  GlimraDynamicColoredBody::initializeUsingXML(e);
  // Read as an int instead of through readSize, since the field is a double but holds a whole
  // count. The upper limit comes from the visualisation library's maxCoils.
  if (DOMElement *c = child(e, "numberOfCoils")) {
    numberOfCoils = Plexary::wrapElement(c)->getText<int>();
    Glimra::Detail::warnIfNegative(c, numberOfCoils);
    Glimra::Detail::warnIfAboveDrawable(c, numberOfCoils, Glimra::maxCoils, "coils of a spring");
  }
  readSize(e, "springRadius", springRadius);
  // A negative cross-section radius or nominal length asks the viewer to derive it.
  readSigned(e, "crossSectionRadius", crossSectionRadius);
  readSize(e, "scaleFactor", scaleFactor);
  readSigned(e, "nominalLength", nominalLength);
  // The position gives the enumerator: tube 0, scaledTube 1, polyline 2. An unknown word is warned
  // of and leaves the type as constructed.
  readEnum(e, "type", {"tube", "scaledTube", "polyline"}, type);
}

void GlimraCoilSpring::initializeObject(const std::shared_ptr<Glimra::CoilSpring> &object) const {
  // Throws for an invalid colour index, in which case none of the spring's dimensions below are
  // set.
  GlimraDynamicColoredBody::initializeObject(object);
  object->setSpringRadius(springRadius);
  object->setCrossSectionRadius(crossSectionRadius);
  object->setScaleFactor(scaleFactor);
  object->setNumberOfCoils(numberOfCoils);
  object->setNominalLength(nominalLength);
  object->setType(static_cast<Glimra::CoilSpring::Type>(type));
}

std::shared_ptr<Glimra::CoilSpring> GlimraCoilSpring::createGlimra() const {
  auto spring = Glimra::ObjectFactory::create<Glimra::CoilSpring>();
  initializeObject(spring);
  return spring;
}

// ---- Frame, line, plane, contours -----------------------------------------------------------

GlimraFrame::GlimraFrame(double size_, double offset_, const Vec3 &diffuseColor_, double transparency_,
                         double pointSize_, double lineWidth_)
    : GlimraColoredBody(diffuseColor_, transparency_, pointSize_, lineWidth_), size(size_), offset(offset_) {}

void GlimraFrame::initializeUsingXML(DOMElement *e) {
  GlimraColoredBody::initializeUsingXML(e);
  readSize(e, "size", size);
  // Read without a check, so an offset of either sign is taken silently, unlike the size above.
  read(e, "offset", offset);
}

void GlimraFrame::initializeObject(const std::shared_ptr<Glimra::Frame> &object) const {
  GlimraColoredBody::initializeObject(object);
  object->setSize(size);
  object->setOffset(offset);
}

std::shared_ptr<Glimra::Frame> GlimraFrame::createGlimra() const {
  auto frame = Glimra::ObjectFactory::create<Glimra::Frame>();
  initializeObject(frame);
  return frame;
}

GlimraLine::GlimraLine(double length_, const Vec3 &diffuseColor_, double transparency_, double pointSize_,
                       double lineWidth_)
    : GlimraColoredBody(diffuseColor_, transparency_, pointSize_, lineWidth_), length(length_) {}

void GlimraLine::initializeUsingXML(DOMElement *e) {
  GlimraColoredBody::initializeUsingXML(e);
  readSize(e, "length", length);
}

std::vector<std::vector<double>> GlimraLine::getVertexPositions() const {
  // The length is a double, so halving keeps fractions: a length of 3 gives y from -1.5 to 1.5. A
  // negative length, which reading warns of but keeps, swaps the two ends.
  return {{0, -length / 2, 0}, {0, length / 2, 0}};
}

void GlimraLine::initializeObject(const std::shared_ptr<Glimra::IndexedLineSet> &object) const {
  GlimraColoredBody::initializeObject(object);
  object->setVertexPositions(getVertexPositions());
  // The indices refer to the order in which getVertexPositions returns the ends, so the two must
  // be changed together.
  object->setIndices({0, 1});
}

std::shared_ptr<Glimra::IndexedLineSet> GlimraLine::createGlimra() const {
  auto line = Glimra::ObjectFactory::create<Glimra::IndexedLineSet>();
  initializeObject(line);
  return line;
}

GlimraPlane::GlimraPlane(const Vec2 &length_, const Vec3 &diffuseColor_, double transparency_, double pointSize_,
                         double lineWidth_)
    : GlimraColoredBody(diffuseColor_, transparency_, pointSize_, lineWidth_), length(length_) {}

void GlimraPlane::initializeUsingXML(DOMElement *e) {
  GlimraColoredBody::initializeUsingXML(e);
  std::vector<double> l;
  readVector(e, "length", l, 2);
  // The temporary l is empty when the child is absent, and length then keeps its constructor
  // value. When it is present, readVector has asked for exactly the two entries indexed here.
  if (!l.empty()) {
    length = Vec2({l[0], l[1]});
    Glimra::Detail::warnIfNegative(child(e, "length"), l);
  }
}

void GlimraPlane::initializeObject(const std::shared_ptr<Glimra::Cuboid> &object) const {
  GlimraColoredBody::initializeObject(object);
  object->setLength(0, length(0), length(1));
}

std::shared_ptr<Glimra::Cuboid> GlimraPlane::createGlimra() const {
  auto cuboid = Glimra::ObjectFactory::create<Glimra::Cuboid>();
  initializeObject(cuboid);
  return cuboid;
}

GlimraPlanarContour::GlimraPlanarContour(const std::vector<double> &nodes_, bool filled_, const Vec3 &diffuseColor_,
                                         double transparency_, double pointSize_, double lineWidth_)
    : GlimraColoredBody(diffuseColor_, transparency_, pointSize_, lineWidth_), nodes(nodes_), filled(filled_) {}

void GlimraPlanarContour::initializeUsingXML(DOMElement *e) {
  GlimraColoredBody::initializeUsingXML(e);
  // No size is passed, since the number of contour parameters is up to the model. A list in the
  // XML replaces the one given to the constructor completely.
  readVector(e, "nodes", nodes);
  read(e, "filled", filled);
}

std::shared_ptr<Glimra::RigidBody> GlimraPlanarContour::createGlimra() const {
  // A pointer to the common base holds either kind of object. The choice is made anew at each
  // call, so filled must have been read before; a caller that adds geometry can tell the kinds
  // apart with getFilled.
  std::shared_ptr<Glimra::RigidBody> body;
  if (filled)
    body = Glimra::ObjectFactory::create<Glimra::Extrusion>();
  else
    body = Glimra::ObjectFactory::create<Glimra::IndexedLineSet>();
  // This class has no initializeObject of its own, so the call reaches the coloured body's and
  // sets the identifier, colour, transparency, point size and line width.
  initializeObject(body);
  return body;
}

GlimraSpatialContour::GlimraSpatialContour(const std::vector<double> &etaNodes_, const std::vector<double> &xiNodes_,
                                           const Vec3 &diffuseColor_, double transparency_, double pointSize_,
                                           double lineWidth_)
    : GlimraColoredBody(diffuseColor_, transparency_, pointSize_, lineWidth_), etaNodes(etaNodes_),
      xiNodes(xiNodes_) {}

void GlimraSpatialContour::initializeUsingXML(DOMElement *e) {
  GlimraColoredBody::initializeUsingXML(e);
  // The two lists are independent: if only one child is present, the other direction keeps the
  // parameters from the constructor. Their lengths are not compared here.
  readVector(e, "etaNodes", etaNodes);
  readVector(e, "xiNodes", xiNodes);
}

std::shared_ptr<Glimra::IndexedFaceSet> GlimraSpatialContour::createGlimra() const {
  auto faces = Glimra::ObjectFactory::create<Glimra::IndexedFaceSet>();
  // Resolves to the coloured body's method as well, so the face set returned has no vertices or
  // indices from this class.
  initializeObject(faces);
  return faces;
}

}
