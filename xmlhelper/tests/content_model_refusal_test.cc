// A child its parent's content model refuses is said in one line: what it must go before, what
// is expected before it, or what may stand where it is; other messages are left to the parser.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xmlhelper/content_model_refusal.h"

using Plexary::explainContentModelRefusal;

namespace {

std::string refusal(const std::string &element, const std::string &model) {
  return "element '" + element + "' is not allowed for content model '" + model + "'";
}

// The printed model of a rigid body, as the parser spells it.
const std::string body =
    "((plotFeature|plotFeatureForChildren),(plotAttribute|plotAttributeInt),generalizedInitialPosition?,"
    "generalizedInitialVelocity?,frameOfReference?,frames?,contours?,mass,inertiaTensor,frameForInertiaTensor?,"
    "(generalTranslation|stateDependentTranslation),plotFeatureFrameC*)";

TEST(ContentModelRefusal, SaysWhatToChangeInOneLine) {
  const struct {
    const char *name;
    std::string message;
    std::vector<std::string> children;
    std::string said;
  } cases[] = {
      {"out of order", refusal("generalizedInitialPosition", body),
       {"plotFeature", "frameOfReference", "contours", "generalizedInitialPosition", "mass"},
       "element 'generalizedInitialPosition' is out of order in 'RigidBody': it goes before 'frameOfReference'."},
      {"a required one left out", refusal("inertiaTensor", body), {"plotFeature", "contours", "inertiaTensor"},
       "element 'inertiaTensor' is not allowed here in 'RigidBody': 'mass' is expected before it."},
      {"twice", refusal("mass", body), {"mass", "mass"}, "element 'mass' may appear only once in 'RigidBody'."},
      {"a repeatable one twice is no refusal of its own", refusal("mass", body),
       {"plotFeatureFrameC", "plotFeatureFrameC", "mass"},
       "element 'mass' is out of order in 'RigidBody': it goes before 'plotFeatureFrameC'."},
      {"not in the model", refusal("radius", body), {"contours", "radius"},
       "element 'radius' is not allowed in 'RigidBody' after 'contours': expected there is mass."},
      {"not in the model, at the start", refusal("radius", "(a?,b?)"), {"radius"},
       "element 'radius' is not allowed in 'RigidBody' at its start: expected there is one of a, b or nothing more."},
      {"not in the model, at the end", refusal("radius", "(a?,b?)"), {"a", "b", "radius"},
       "element 'radius' is not allowed in 'RigidBody' after 'b': expected there is nothing more."},
      {"names with a namespace", refusal("b", "({urn:x}a?,{urn:x}b,{urn:x}c?)"), {"c", "b"},
       "element 'b' is out of order in 'RigidBody': it goes before 'c'."},
      // No order to tell, or no refusal of a child: the parser's own words stay.
      {"a choice at the top", refusal("a", "(a|b)"), {"a", "a"}, ""},
      {"another message", "no declaration found for element 'Nope'", {"Nope"}, ""},
      {"a model cut short", "element 'a' is not allowed for content model '(a?,b", {"b", "a"}, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string said = explainContentModelRefusal(c.message, "RigidBody", c.children);
    EXPECT_EQ(said, c.said);
    EXPECT_EQ(said.find('\n'), std::string::npos);
  }
}

}
