/*
 * Checks how a plotFeature element turns into a reference to a registered PlotFeatureEnum and a
 * bool, and how EnumFactory keeps the names behind it. Each case parses a small document and hands
 * its element to getPlotFeatureFromXML; values are compared by address, since they are distinct
 * objects and not numbers. The registry is shared between tests, so the values registered here
 * live in scopes whose end takes their names out again.
 */
#include <optional>
#include <gmock/gmock.h>
#include "kernel/core/plot_feature.h"
#include "testsupport/kernel_temp_dir_test.h"

using namespace std;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using Jorvak::EnumFactory;
using Jorvak::PlotFeatureEnum;

namespace KernelCoreTest {

class PlotFeatureTest : public jorvak_test::KernelTempDirTest {
  protected:
    xercesc::DOMElement *feature(const string &value, const string &text) {
      return parse("<j:r @J@ xmlns:m=\"urn:test-module\">\n<j:plotFeature value=\"" + value + "\">" + text +
                   "</j:plotFeature>\n</j:r>")
        ->getFirstElementChild();
    }
};

TEST_F(PlotFeatureTest, NameAndBooleanAreRead) {
  struct Case {
      string value, text;
      const PlotFeatureEnum &expected;
      bool on;
  };
  const vector<Case> cases = {
    {"j:glimra", " true ", Jorvak::glimra, true},
    {"j:plotRecursive", "0", Jorvak::plotRecursive, false},
    {"j:generalizedPosition", "1", Jorvak::generalizedPosition, true},
    {"j:moment", "false", Jorvak::moment, false},
  };
  for (const auto &c : cases) {
    auto [pf, on] = Jorvak::getPlotFeatureFromXML(feature(c.value, c.text));
    EXPECT_EQ(&pf.get(), &c.expected) << c.value;
    EXPECT_EQ(on, c.on) << c.value;
  }
}

TEST_F(PlotFeatureTest, BadNameOrTextIsLocatedAtTheElement) {
  const vector<tuple<string, string, string>> cases = {
    {"j:glimraa", "true", string("No enumeration value named {") + Plexary::jorvakURI + "}glimraa registred"},
    {"j:glimra", "yes", "Input is not bool:\nyes"},
    {"j:glimra", "", "Input is not bool:\n"},
    {"m:signal", "true", "No enumeration value named {urn:test-module}signal registred"},
  };
  for (const auto &[value, text, message] : cases) {
    try {
      Jorvak::getPlotFeatureFromXML(feature(value, text));
      ADD_FAILURE() << value << " " << text;
    } catch (const Plexary::DOMEvalException &ex) {
      EXPECT_EQ(ex.getMessage(), message);
      EXPECT_THAT(ex.what(), StartsWith("model.xml:2: "));
    }
  }
}

TEST_F(PlotFeatureTest, ModuleValuesAreKnownWhileTheirRegistrationLives) {
  const PlotFeatureEnum signal{};
  xercesc::DOMElement *e = feature("m:signal", "true");
  {
    EnumFactory<PlotFeatureEnum> registration(signal, Plexary::FQN("urn:test-module", "signal"));
    EXPECT_EQ(&Jorvak::getPlotFeatureFromXML(e).first.get(), &signal);
  }
  EXPECT_THROW(Jorvak::getPlotFeatureFromXML(e), Plexary::DOMEvalException);
}

// Both registrations use one name: the second leaves the first value in place, yet its end erases
// the name. The end of the first then finds nothing to erase and must leave no error message
// behind.
TEST_F(PlotFeatureTest, FirstValueOfANameStaysAndTheLastRegistrationRemovesIt) {
  const PlotFeatureEnum first{}, second{};
  const Plexary::FQN name("urn:test-module", "twice");
  auto firstReg = make_optional<EnumFactory<PlotFeatureEnum>>(first, name);
  {
    EnumFactory<PlotFeatureEnum> secondReg(second, name);
    EXPECT_EQ(&EnumFactory<PlotFeatureEnum>::get(name, nullptr), &first);
  }
  EXPECT_EQ(EnumFactory<PlotFeatureEnum>::regmap().count(name), 0u) << "the name went with the second registration";
  firstReg.reset();
  EXPECT_EQ(Jorvak::ObjectFactory::getAndClearErrorMsg(), "") << "a taken name is no error";
}

}
