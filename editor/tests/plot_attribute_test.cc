// The plot attribute store keeps an element's plot attributes through the clearing and
// rewriting of its property dialog: whole (a unit and all content kept), in their place, and
// as the kernel then writes them into the plot file.
#include "editor/core/plot_attribute_store.h"
#include "editor/tests/model_fixture.h"
#include "testsupport/child_process.h"
#include <filesystem>

using namespace JorvakGUI;
using namespace jorvakgui_test;
using xercesc::DOMElement;

namespace {

// Passes plot attributes through a PlotAttributeStore and checks what was read, what is written
// back and what finally arrives in the plot file. The first test only reads; the other two go
// through rewrite(), which reads, removes and writes like an apply of the dialog. The element
// returned by the read marks the end of the run of attributes and is the place before which they
// are written again. The last test sends the result through the preprocessor, the simulation and a
// Python script.
class PlotAttributeTest : public ModelTest {};

// Three kinds whose content is easily damaged: a plain number, a string whose quotes belong to the
// value, and a number with a unit attribute.
const std::string attributes = "<plotAttributeInt name='n'>3</plotAttributeInt>"
                               "<plotAttributeString name='s'>\"abc\"</plotAttributeString>"
                               "<plotAttributeFloat name='m' unit='g'>5</plotAttributeFloat>";

// Reads the element into a store, removes what the dialog clears, writes the store back.
DOMElement *rewrite(DOMElement *e, PlotAttributeStore &store) {
  // ref is the first element after the run of attributes. It stays in the element, so it can still
  // serve as the position for writing after the others are gone.
  DOMElement *ref = store.initializeUsingXML(e);
  // The children are collected first and removed afterwards, since a removed node no longer leads
  // to its next sibling. Everything before ref is taken, which would include a plotFeature; the
  // callers here have only attributes there.
  std::vector<xercesc::DOMNode *> gone;
  for (DOMElement *c = e->getFirstElementChild(); c != ref; c = c->getNextElementSibling())
    gone.push_back(c);
  for (auto *c : gone)
    e->removeChild(c);
  store.writeXMLFile(e, ref);
  return ref;
}

TEST_F(PlotAttributeTest, RunOfAttributesAfterThePlotFeatures) {
  DOMElement *e = root("<RigidBody" + xmlns() + " name='b'><plotFeature value='x'>1</plotFeature>"
                       "<plotFeatureRecursive value='y'>1</plotFeatureRecursive>" + attributes +
                       "<plotAttribute name='flag'/><plotAttributeFloat><!--c-->2</plotAttributeFloat>"
                       "<mass>1</mass><plotAttributeInt name='late'>1</plotAttributeInt></RigidBody>");
  PlotAttributeStore store;
  DOMElement *ref = store.initializeUsingXML(e);
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(Plexary::wrapElement(ref)->getTagName(), JORVAK % "mass");
  const auto &a = store.getAttributes();
  // The five are n, s, m, flag and the unnamed one. The plot features in front are passed over,
  // and mass ends the run, so the attribute named late is left out.
  ASSERT_EQ(a.size(), 5u) << "the attribute after another property is not read";
  EXPECT_EQ(a[0].tag, "plotAttributeInt");
  EXPECT_EQ(a[0].name, "n");
  EXPECT_EQ(a[0].value, "3");
  EXPECT_EQ(a[1].value, "\"abc\"");
  EXPECT_EQ(a[3].tag, "plotAttribute");
  // An attribute without content is kept with an empty value, and below, a missing name becomes an
  // empty one.
  EXPECT_EQ(a[3].value, "");
  EXPECT_EQ(a[4].name, "");
  // The comment inside the element does not become part of the value.
  EXPECT_EQ(a[4].value, "2");
}

TEST_F(PlotAttributeTest, RewrittenElementIsTheSame) {
  DOMElement *e = root("<RigidBody" + xmlns() + " name='b'>" + attributes +
                       "<plotAttributeFloatVector name='v'><pv:xmlVector><pv:ele>1</pv:ele></pv:xmlVector>"
                       "</plotAttributeFloatVector><plotAttributeFloat>2</plotAttributeFloat><mass>1</mass></RigidBody>");
  const std::string before = serialize(e);
  PlotAttributeStore store;
  rewrite(e, store);
  std::string expected = before;
  const std::string unnamed = "<plotAttributeFloat>2</plotAttributeFloat>";
  // The one permitted difference: an attribute read without a name is written with an empty one.
  // The search text cannot hit the attribute named m, because that has more between the tag name
  // and the bracket.
  expected.replace(expected.find(unnamed), unnamed.size(), "<plotAttributeFloat name=\"\">2</plotAttributeFloat>");
  EXPECT_EQ(canonical(serialize(e), false), canonical(expected, false));
  // Each apply writes the same again.
  rewrite(e, store);
  // Reading appends to the store and does not clear it: the element holds three attributes from
  // the constant and two more, so two reads give 5 + 5 = 10.
  EXPECT_EQ(store.getAttributes().size(), 10u) << "the dialog reads once; this store read twice";
}

TEST_F(PlotAttributeTest, KernelWritesTheKeptAttributes) {
  // The run covers a single plot step, from 0 to 0.01, which is enough to get a plot file with the
  // attributes in it.
  const std::string project =
    "<?xml version='1.0'?><JorvakProject xmlns='" + std::string(Plexary::jorvakXMLURI) + "' xmlns:pv='" +
    Plexary::plexaryURI + "'><pv:evaluator>python</pv:evaluator><DynamicSystemSolver name='PA' xmlns='" +
    Plexary::jorvakURI + "'><frames/><contours/><groups/><objects><RigidBody name='B'>" + attributes +
    "<mass>1</mass><inertiaTensor>[[1,0,0],[0,1,0],[0,0,1]]</inertiaTensor><stateDependentTranslation>"
    "<TranslationAlongYAxis/></stateDependentTranslation></RigidBody></objects><links/><constraints/><observers/>"
    "<environments><JorvakEnvironment><accelerationOfGravity>[0,-9.81,0]</accelerationOfGravity>"
    "</JorvakEnvironment></environments></DynamicSystemSolver><DOPRI5Integrator xmlns='" + Plexary::jorvakURI +
    "'><startTime>0</startTime><endTime>0.01</endTime><plotStepSize>0.01</plotStepSize></DOPRI5Integrator>"
    "</JorvakProject>";
  auto *doc = document("pa.jvkx", project);
  DOMElement *body = Plexary::wrapElement(doc->getDocumentElement())
                       ->getFirstElementChildNamed(JORVAK % "DynamicSystemSolver");
  body = Plexary::wrapElement(body)->getFirstElementChildNamed(JORVAK % "objects")->getFirstElementChild();
  PlotAttributeStore store;
  rewrite(body, store);
  // Replaces the file written above, so that the tools below read the attributes as the store
  // wrote them and not the original text.
  jorvak_test::writeFile(dir / "pa.jvkx", "<?xml version='1.0' encoding='UTF-8'?>\n" + serialize(doc));
  auto pp = jorvak_test::run(JORVAKGUI_PLEXARYPP, {dir / "pa.jvkx", dir / "flat.xml"});
  ASSERT_EQ(pp.status, 0) << pp.output;
  // The runner is started inside the test directory so that its plot files land there, where the
  // script looks for them. The old directory is restored before the status is asserted, since a
  // failing assertion leaves the test at once.
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  auto runner = jorvak_test::run(JORVAKGUI_FLATXML, {dir / "flat.xml"});
  std::filesystem::current_path(cwd);
  ASSERT_EQ(runner.status, 0) << runner.output;
  // The script collects the attributes of each object that has an n and prints them while the file
  // is still open, because h5py reads them from the file on access. A string may come as bytes or
  // as text, so both are handled.
  const char *script = "import sys, glob, h5py\n"
                       "found = []\n"
                       "def visit(name, obj):\n"
                       "    if 'n' in obj.attrs: found.append(obj.attrs)\n"
                       "for f in glob.glob(sys.argv[1] + '/*.jvkh5'):\n"
                       "    with h5py.File(f, 'r') as h:\n"
                       "        h.visititems(visit)\n"
                       "        for a in found:\n"
                       "            s = a['s'].decode() if isinstance(a['s'], bytes) else str(a['s'])\n"
                       "            print(int(a['n']), s, repr(float(a['m'])))\n";
  auto py = jorvak_test::run(JORVAKGUI_PYTHON, {"-c", script, dir.path()});
  ASSERT_EQ(py.status, 0) << py.output;
  // Only for the failure message: it shows which files the run left behind.
  std::string listing;
  for (const auto &entry : std::filesystem::recursive_directory_iterator(dir.path()))
    listing += entry.path().string() + "\n";
  // The 5 with unit g arrives as 0.005, converted to kilograms, and the string has lost its quotes
  // because the value was evaluated. Exactly one line means that exactly one object carries the
  // attributes.
  EXPECT_EQ(py.output, "3 abc 0.005\n") << listing;
}

}
