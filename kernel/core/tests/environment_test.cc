/*
 * Checks how a model's environment element is read from XML: gravity, static objects, and the
 * errors for missing or malformed input. The fixture wraps a test's fragment in a document, parses
 * it and builds the environment through the object factory, so tests supply just the inner
 * elements. A separate test covers how a colour is streamed.
 */
#include <gmock/gmock.h>
#include "kernel/core/environment.h"
#include "kernel/core/kernel_types.h"
#include "kernel/core/object_factory.h"
#include "visualisation/object.h"
#include "testsupport/kernel_temp_dir_test.h"

using namespace std;
using ::testing::HasSubstr;
using ::testing::Not;

namespace KernelCoreTest {

class EnvironmentTest : public jorvak_test::KernelTempDirTest {
  protected:
    unique_ptr<Jorvak::Environment> create(const string &inner) {
      auto *root = parse(string("<j:r @J@ xmlns:g=\"") + Plexary::glimraURI + "\">\n<j:JorvakEnvironment>" + inner +
                         "</j:JorvakEnvironment>\n</j:r>");
      return unique_ptr<Jorvak::Environment>(
        Jorvak::ObjectFactory::createAndInit<Jorvak::Environment>(root->getFirstElementChild()));
    }
};

TEST_F(EnvironmentTest, GravityAndStaticObjectsInDocumentOrder) {
  auto env = create("<j:accelerationOfGravity> [0;-9.81;0] </j:accelerationOfGravity>"
                    "<j:glimraObject><g:InvisibleBody name=\"ground\"/><g:InvisibleBody name=\"wall\"/></j:glimraObject>");
  auto *jenv = dynamic_cast<Jorvak::JorvakEnvironment *>(env.get());
  ASSERT_NE(jenv, nullptr);
  EXPECT_EQ(jenv->getAccelerationOfGravity()(1), -9.81);
  EXPECT_EQ(jenv->getAccelerationOfGravity()(0), 0.);
  auto objects = jenv->getGlimraObjects();
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0]->getName(), "ground");
  EXPECT_EQ(objects[1]->getName(), "wall");
  objects.pop_back();
  EXPECT_EQ(jenv->getGlimraObjects().size(), 2u) << "the list handed out is a copy";
}

TEST_F(EnvironmentTest, GravityIsRequiredAndMustBeAThreeVector) {
  // The first case fixes the whole message; the others (too short a vector, a bare name, trailing
  // text) fix just the location.
  const vector<pair<string, string>> cases = {
    {"", "model.xml:2: The required element 'accelerationOfGravity' is missing in 'JorvakEnvironment'."},
    {"\n<j:accelerationOfGravity>[0;1]</j:accelerationOfGravity>", "model.xml:3: "},
    {"\n<j:accelerationOfGravity>g</j:accelerationOfGravity>", "model.xml:3: "},
    {"\n<j:accelerationOfGravity>[0;0;1] x</j:accelerationOfGravity>", "model.xml:3: "},
  };
  for (const auto &[inner, located] : cases) {
    try {
      // If this returns, the failure is recorded and the loop goes on to the remaining cases.
      create(inner);
      ADD_FAILURE() << inner;
    } catch (const Jorvak::DOMEvalExceptionStack &ex) {
      EXPECT_THAT(ex.what(), HasSubstr(located)) << inner;
      // The modeller's words: the element and its line, not the class that read it.
      EXPECT_THAT(ex.what(), HasSubstr("In the element JorvakEnvironment at line 2."));
      EXPECT_THAT(ex.what(), Not(HasSubstr("Jorvak::JorvakEnvironment")));
    }
  }
}

TEST(RGBColor, WrittenAsRGB) {
  ostringstream str;
  str << Jorvak::RGBColor(1, 0.5, 0);
  EXPECT_EQ(str.str(), "R1G0.5B0");
  // Checked at compile time, so a changed range stops the build.
  static_assert(Jorvak::i02.start() == 0 && Jorvak::i02.end() == 2);
}

}
