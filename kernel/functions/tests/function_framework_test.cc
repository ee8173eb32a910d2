// The framework every kernel function shares: default names, the refused name attribute,
// the choice of the signature by the wanted type, and the factory's report.

#include <cstdlib>
#include <gtest/gtest.h>

#include "kernel/core/jorvak_error.h"
#include "kernel/functions/constant_function.h"
#include "kernel/functions/identity_function.h"
#include "testsupport/function_fixture.h"

using namespace talvix;
using jorvak_test::createFunction;
using jorvak_test::createValidFunction;

namespace {

// The variable belongs to the whole process. Clearing it before the test keeps a value inherited
// from the shell out of the first expectation. Clearing it after keeps the value set halfway from
// reaching later tests, and TearDown runs even when a fatal assertion has left the body early.
struct NotCastableEnv : ::testing::Test {
  void SetUp() override { unsetenv("JORVAK_PRINT_NOT_CASTABLE"); }
  void TearDown() override { unsetenv("JORVAK_PRINT_NOT_CASTABLE"); }
};

TEST(FunctionFramework, NewFunctionsHaveDistinctDefaultNamesNoDependencyAndDoNotPlot) {
  Jorvak::IdentityFunction<double(double)> f, g;
  // With start position 0, rfind can match at index 0 alone, so a result of 0 means the name
  // begins with the prefix; what follows it is left open.
  EXPECT_EQ(f.getName().rfind("Function_", 0), 0u);
  EXPECT_NE(f.getName(), g.getName());
  EXPECT_EQ(f.getDependency(), nullptr);
  // A function that sets no plot feature has no group after the plotting stage.
  f.setParent(&jorvak_test::functionOwner());
  jorvak_test::initFunction(f);
  EXPECT_EQ(f.getPlotGroup(), nullptr);
}

TEST(FunctionFramework, OneElementGivesTheSignatureTheOwnerWants) {
  auto scalar = createValidFunction<double(double)>("<j:IdentityFunction/>");
  EXPECT_NE(dynamic_cast<Jorvak::IdentityFunction<double(double)> *>(scalar.get()), nullptr);
  EXPECT_EQ((*scalar)(2.5), 2.5);

  auto vector = createValidFunction<VecV(VecV)>("<j:IdentityFunction/>");
  EXPECT_NE(dynamic_cast<Jorvak::IdentityFunction<VecV(VecV)> *>(vector.get()), nullptr);
  // The vector identity hands on the first entry of its argument, not the whole vector: (4, 5, 6)
  // gives a result of length 1 holding 4.
  VecV y = (*vector)(VecV({4, 5, 6}));
  ASSERT_EQ(y.size(), 1);
  EXPECT_EQ(y(0), 4);
  EXPECT_EQ(vector->getParent(), &jorvak_test::functionOwner());
  EXPECT_EQ(vector->getName(), "F");
}

TEST(FunctionFramework, NameAttributeIsRefusedByTheCommonReadingOnly) {
  // EXPECT_THROW would check the type alone. Catching by hand lets the text be checked too, and
  // FAIL() ends the test if nothing was thrown.
  try {
    createFunction<double(double)>(R"(<j:IdentityFunction name="x"/>)");
    FAIL() << "no error";
  } catch (const Plexary::DOMEvalException &ex) {
    EXPECT_NE(std::string(ex.what()).find("No 'name' attribute allowed for Function's."), std::string::npos)
        << ex.what();
  }
  // The schema refuses the attribute already.
  EXPECT_THROW(jorvak_test::parseFunctionElement(R"(<j:IdentityFunction name="x"/>)"), Plexary::DOMEvalException);
  // ConstantFunction reads its own children only: the attribute is ignored.
  auto c = createFunction<double(double)>(R"(<j:ConstantFunction name="x"><j:a0>2</j:a0></j:ConstantFunction>)");
  EXPECT_EQ(c->getName(), "F");
  EXPECT_EQ((*c)(0), 2);
}

TEST_F(NotCastableEnv, SignatureWithoutInstanceGivesTheStackOfWrongTypes) {
  const std::string xml = "<j:ModuloFunction><j:denominator>3</j:denominator></j:ModuloFunction>";
  try {
    createValidFunction<Vec3(double)>(xml);
    FAIL() << "no error";
  } catch (const Jorvak::DOMEvalExceptionStack &ex) {
    // Four candidates were tried and each left one exception in the stack, which is the count the
    // summary text below repeats as 4 of 4.
    EXPECT_EQ(ex.getExceptionVector().size(), 4u);
    EXPECT_NE(std::string(ex.what()).find("*** Not shown are 4 of 4 objects which are not castable. Set envvar "
                                          "JORVAK_PRINT_NOT_CASTABLE to show these."),
              std::string::npos)
        << ex.what();
  }
  // The last argument 1 overwrites an existing value. The same element is then created again in
  // the same process, so the setting must still take effect after an error text has been built
  // without it.
  setenv("JORVAK_PRINT_NOT_CASTABLE", "1", 1);
  try {
    createValidFunction<Vec3(double)>(xml);
    FAIL() << "no error";
  } catch (const Jorvak::DOMEvalExceptionStack &ex) {
    const std::string what = ex.what();
    EXPECT_NE(what.find("Not castable to type Jorvak::Function<"), std::string::npos) << what;
    EXPECT_NE(what.find("Jorvak::ModuloFunction<double (double)>"), std::string::npos) << what;
    EXPECT_EQ(what.find("*** Not shown"), std::string::npos) << what;
  }
}

TEST(FunctionFramework, EmptyVectorArgumentIsAnErrorNotARead) {
  Jorvak::IdentityFunction<VecV(VecV)> f;
  EXPECT_THROW(f(VecV()), std::runtime_error);
  // A constant does not read its argument: any length, also none.
  Jorvak::ConstantFunction<double(VecV)> c(2);
  EXPECT_EQ(c(VecV()), 2);
}

} // namespace
