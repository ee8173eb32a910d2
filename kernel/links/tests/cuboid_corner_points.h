#ifndef JORVAK_KERNEL_LINKS_TESTS_CUBOID_CORNER_POINTS_H
#define JORVAK_KERNEL_LINKS_TESTS_CUBOID_CORNER_POINTS_H

// The edits of the thrown box's fixture (cuboid_thrown) that put it on four corner contacts,
// for the model runs of its slides and pushes.

#include <string>
#include <utility>
#include <vector>

namespace cuboid_fixture {

// The box's cuboid contour replaced by points at its four bottom corners, each in a contact
// of its own with the plane (Touch0 … Touch3); the cuboid's contact stays in the file as a comment.
inline std::vector<std::pair<std::string, std::string>> cornerPointEdits() {
  std::string frames = "<frames>", points, contacts;
  const char *const corners[] = {"0.2;-0.05;0.1", "0.2;-0.05;-0.1", "-0.2;-0.05;0.1", "-0.2;-0.05;-0.1"};
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i);
    frames += "<FixedRelativeFrame name=\"K" + n + "\"><relativePosition>[" + corners[i] +
              "]</relativePosition></FixedRelativeFrame>";
    points += "<Point name=\"P" + n + "\"><frameOfReference ref=\"../Frame[K" + n + "]\"/></Point>";
    contacts += "<Contact name=\"Touch" + n +
                "\"><plotFeature value=\"jv:generalizedForce\">1</plotFeature>"
                "<connect ref1=\"../Contour[Ground]\" ref2=\"../Object[Box]/Contour[P" + n + "]\"/>"
                "<normalForceLaw><UnilateralConstraint/></normalForceLaw>"
                "<normalImpactLaw><UnilateralNewtonImpact><restitutionCoefficient>0</restitutionCoefficient>"
                "</UnilateralNewtonImpact></normalImpactLaw>"
                "<tangentialForceLaw><SpatialCoulombFriction><frictionCoefficient>0.2</frictionCoefficient>"
                "</SpatialCoulombFriction></tangentialForceLaw>"
                "<tangentialImpactLaw><SpatialCoulombImpact><frictionCoefficient>0.2</frictionCoefficient>"
                "</SpatialCoulombImpact></tangentialImpactLaw></Contact>";
  }
  const std::string cuboid = "<Cuboid name=\"Block\">\n            <frameOfReference ref=\"../Frame[C]\"/>\n"
                             "            <length>[0.4;0.1;0.2]</length>\n          </Cuboid>";
  return {{"<frames/>", frames + "</frames>"},
          {cuboid, points},
          {"<links>", "<links>" + contacts + "<!--"},
          {"</links>", "--></links>"},
          {"", "links = ['Touch0', 'Touch1', 'Touch2', 'Touch3']\n"}};
}

} // namespace cuboid_fixture

#endif
