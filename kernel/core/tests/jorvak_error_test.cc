/*
 * Checks how the text of a `JorvakError` is put together from the file position, the message and
 * the path of the element. Each of the parts for position and path is left out when it is not
 * known.
 */
#include <gmock/gmock.h>
#include "kernel/core/element.h"
#include "testsupport/kernel_temp_dir_test.h"

using namespace std;

namespace KernelCoreTest {

class JorvakErrorTest : public jorvak_test::KernelTempDirTest {};

TEST_F(JorvakErrorTest, ElementNotReadFromXMLHasItsPathOnly) {
  Jorvak::Element e("E");
  try {
    e.throwError("broken");
    FAIL();
  } catch (const Jorvak::JorvakError &ex) {
    string text = ex.what();
    EXPECT_EQ(text, "broken\n(At Jorvak element Element[E])");
    EXPECT_EQ(ex.what(), text) << "the text is rebuilt the same on every call";
    EXPECT_EQ(ex.getErrorMessage(), "broken");
  }
}

TEST_F(JorvakErrorTest, ElementReadFromXMLNamesFileAndLine) {
  Jorvak::Element e("");
  e.initializeUsingXML(parse("<r>\n\n<e name=\"Located\"/></r>")->getFirstElementChild());
  // The path is set by hand, as no group exists here.
  e.setPath("/Group[G]/Element[Located]");
  try {
    e.throwError("broken");
    FAIL();
  } catch (const Jorvak::JorvakError &ex) {
    EXPECT_THAT(ex.what(), testing::EndsWith("model.xml:3: broken\n(At Jorvak element /Group[G]/Element[Located])"));
  }
}

TEST_F(JorvakErrorTest, WithoutPathNoPathLine) {
  Jorvak::JorvakError ex("solver broken", "", Plexary::DOMEvalException());
  EXPECT_STREQ(ex.what(), "solver broken");
}

}
