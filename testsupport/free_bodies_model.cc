/*
 * Builds a complete project file as one string, appending its parts to a string stream from the
 * XML header down to the integrator. Two local helpers append a single body and a single spring,
 * and freeBodiesModel calls them either in loops that write out each copy or once inside a group
 * that is repeated by count. The layout also selects the evaluator, and with it the syntax of the
 * vectors and matrices, so these have to change together.
 */
#include "testsupport/free_bodies_model.h"

#include <sstream>

namespace jorvak_test {

namespace {

// A free body at rest, 1.1 m along x; vectors and matrices written for Python or for the
// literal evaluator.
void body(std::ostream &s, const std::string &name, bool python) {
  // The literal form separates rows with semicolons, so the position is a column of six; the
  // Python form nests one list per row of the inertia tensor.
  s << "<RigidBody name=\"" << name << "\"><generalizedInitialPosition>"
    << (python ? "[1.1,0,0,0,0,0]" : "[1.1;0;0;0;0;0]") << "</generalizedInitialPosition><mass>1</mass><inertiaTensor>"
    << (python ? "[[0.01,0,0],[0,0.01,0],[0,0,0.01]]" : "[0.01,0,0;0,0.01,0;0,0,0.01]")
    << "</inertiaTensor>"
       "<stateDependentTranslation><TranslationAlongAxesXYZ/></stateDependentTranslation>"
       "<stateDependentRotation><RotationAboutAxesXYZ/></stateDependentRotation></RigidBody>\n";
}

// The spring from the system's frame I to the frame C of its body `bodyName`.
void spring(std::ostream &s, const std::string &name, const std::string &bodyName) {
  // The reference climbs from the spring to its parent and finds the body there, so both must sit
  // in the same system or group. At the start the spring is stretched by 1.1 - 1 = 0.1 m and pulls
  // with 100 * 0.1 = 10 N.
  s << "<SpringDamper name=\"" << name << "\"><connect ref2=\"../Object[" << bodyName
    << "]/Frame[C]\"/><forceFunction><LinearSpringDamperForce><stiffnessCoefficient>100</stiffnessCoefficient>"
       "<dampingCoefficient>1</dampingCoefficient></LinearSpringDamperForce></forceFunction>"
       "<unloadedLength>1</unloadedLength></SpringDamper>\n";
}

} // namespace

std::string freeBodiesModel(const FreeBodiesModel &m) {
  const bool embed = m.layout == FreeBodiesModel::Layout::embed;
  std::ostringstream s;
  s << "<?xml version=\"1.0\"?>\n<JorvakProject xmlns=\"http://www.jorvak.org/JorvakXML\" "
       "xmlns:pv=\"http://www.jorvak.org/Plexary\">\n<pv:evaluator>"
    << (embed ? "python" : "xmlflat")
    << "</pv:evaluator>\n"
       "<DynamicSystemSolver name=\"FreeBodies\" xmlns=\"http://www.jorvak.org/Jorvak\" xmlns:jv=\"http://www.jorvak.org/Jorvak\">\n";
  if (m.plot)
    s << "<plotFeatureRecursive value=\"jv:generalizedPosition\">1</plotFeatureRecursive>\n";
  else
    s << "<plotFeatureRecursive value=\"jv:generalizedPosition\">0</plotFeatureRecursive>"
         "<plotFeature value=\"jv:glimra\">0</plotFeature>\n";
  s << "<frames/><contours/>";
  if (embed) {
    // The group is written once whatever the count, so the text hardly grows with the model. The
    // names B and S can repeat because each copy lies in its own group.
    s << "<groups><pv:Embed count=\"" << m.bodies << "\" counterName=\"i\"><Group name=\"G{i}\"><frames/><contours/><groups/><objects>";
    body(s, "B", true);
    s << "</objects><links>";
    spring(s, "S", "B");
    s << "</links><constraints/><observers/></Group></pv:Embed></groups><objects/><links/>";
  } else {
    s << "<groups/><objects>\n";
    // Three bodies give B1, B2 and B3; the spring loop below must run over the same range, or its
    // references would name bodies that do not exist.
    for (int i = 1; i <= m.bodies; ++i)
      body(s, "B" + std::to_string(i), false);
    s << "</objects><links>\n";
    for (int i = 1; i <= m.bodies; ++i)
      spring(s, "S" + std::to_string(i), "B" + std::to_string(i));
    s << "</links>";
  }
  s << "<constraints/><observers/><environments><JorvakEnvironment><accelerationOfGravity>"
    << (embed ? "[0,-9.81,0]" : "[0;-9.81;0]") << "</accelerationOfGravity></JorvakEnvironment></environments>\n"
       "</DynamicSystemSolver>\n<DOPRI5Integrator xmlns=\"http://www.jorvak.org/Jorvak\"><startTime>0</startTime>"
       "<endTime>0.1</endTime><plotStepSize>0.01</plotStepSize></DOPRI5Integrator>\n</JorvakProject>\n";
  return s.str();
}

} // namespace jorvak_test
