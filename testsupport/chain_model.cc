/*
 * Writes the model as XML text into one string stream, in the order system solver, bodies,
 * environment, integrator. A positive plotStep decides three things together: whether plotting is
 * switched off for the whole system, whether each body asks for its position, and which plot step
 * the integrator gets.
 */
#include "testsupport/chain_model.h"

#include <sstream>

namespace jorvak_test {

std::string chainModel(const ChainModel &c) {
  const bool plot = c.plotStep > 0;
  std::ostringstream s;
  // 17 significant digits let a double such as the tolerance survive the way through text
  // unchanged.
  s.precision(17);
  s << "<?xml version=\"1.0\"?>\n<JorvakProject xmlns=\"http://www.jorvak.org/JorvakXML\" "
       "xmlns:pv=\"http://www.jorvak.org/Plexary\">\n<pv:evaluator>xmlflat</pv:evaluator>\n"
       "<DynamicSystemSolver name=\"Chain\" xmlns=\"http://www.jorvak.org/Jorvak\" xmlns:jv=\"http://www.jorvak.org/Jorvak\">\n";
  if (!plot)
    s << "<plotFeatureRecursive value=\"jv:generalizedPosition\">0</plotFeatureRecursive>"
         "<plotFeature value=\"jv:glimra\">0</plotFeature>\n";
  s << "<frames/><contours/><groups/><objects>\n";
  for (int i = 0; i < c.links; ++i) {
    s << "<RigidBody name=\"L" << i << "\">";
    if (plot)
      s << "<plotFeature value=\"jv:generalizedPosition\">1</plotFeature>";
    // The first link has no reference and so hangs on the system's own frame; L1 refers to
    // ../Object[L0]/Frame[Q], the tip of the link before it.
    if (i > 0)
      s << "<frameOfReference ref=\"../Object[L" << i - 1 << "]/Frame[Q]\"/>";
    s << "<frames><FixedRelativeFrame name=\"P\"><relativePosition>[-0.5;0;0]</relativePosition></FixedRelativeFrame>"
         "<FixedRelativeFrame name=\"Q\"><relativePosition>[0.5;0;0]</relativePosition></FixedRelativeFrame></frames>"
         "<frameForKinematics ref=\"Frame[P]\"/><mass>1</mass>"
         "<inertiaTensor>[0.001,0,0;0,0.0833333333333333,0;0,0,0.0833333333333333]</inertiaTensor>"
         "<stateDependentRotation><RotationAboutZAxis/></stateDependentRotation></RigidBody>\n";
  }
  s << "</objects><links/><constraints/><observers/><environments><JorvakEnvironment>"
       "<accelerationOfGravity>[0;-9.81;0]</accelerationOfGravity></JorvakEnvironment></environments>\n";
  // Level 0 is written out too; only a negative value leaves the element away.
  if (c.compression >= 0)
    s << "<compressionLevel>" << c.compression << "</compressionLevel>";
  // The settings, the integrator's name and its namespace go in unescaped, so they must already be
  // well-formed XML.
  s << c.solverSettings << "</DynamicSystemSolver>\n<" << c.integrator << " xmlns=\"" << c.integratorNamespace
    << "\" xmlns:jv=\"http://www.jorvak.org/Jorvak\"><jv:startTime>0</jv:startTime><jv:endTime>" << c.endTime
    << "</jv:endTime><jv:plotStepSize>" << (plot ? c.plotStep : c.endTime)
    << "</jv:plotStepSize><jv:absoluteToleranceScalar>" << c.tolerance
    << "</jv:absoluteToleranceScalar><jv:relativeToleranceScalar>" << c.tolerance
    << "</jv:relativeToleranceScalar></" << c.integrator << ">\n</JorvakProject>\n";
  return s.str();
}

} // namespace jorvak_test
