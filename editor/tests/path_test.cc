// Element IDs and reference paths, checked against the kernel: the kernel reads the same model
// and resolves every path the editor writes, absolute and relative, to the element it names.
// (A test program may link the kernel; the editor library never does.)
#include "editor/core/embed.h"
#include "editor/tests/model_fixture.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/object_factory.h"

using namespace jorvakgui_test;
using xercesc::DOMElement;
namespace G = JorvakGUI;

namespace {

// Builds one nested model, loads it once with the editor and once with the kernel, and compares
// the two. The fixture keeps both trees alive side by side; walk() flattens the editor's tree into
// a list, and the tests run over that list. One test ties the position in the list to the
// element's ID and to the registry, the other writes each path in the editor and has the kernel
// look it up. Both depend on the names and the nesting in the model text.
const std::string body = "<mass>1</mass><inertiaTensor>[1,0,0;0,1,0;0,0,1]</inertiaTensor>";
// The reference climbs from the link to its parent and takes that parent's frame I, so the same
// text serves l inside g1 and l2 at the root.
const std::string spring = "<connect ref2='../Frame[I]'/><forceFunction><LinearSpringDamperForce><stiffnessCoefficient>1"
                           "</stiffnessCoefficient><dampingCoefficient>0</dampingCoefficient></LinearSpringDamperForce>"
                           "</forceFunction><unloadedLength>1</unloadedLength>";
const std::string model =
  "<DynamicSystemSolver xmlns='" + std::string(Plexary::jorvakURI) + "' name='S'><frames><FixedRelativeFrame name='P'/></frames><contours/><groups>"
  "<Group name='g1'><frames/><contours/><groups>"
  "<Group name='g2'><frames/><contours/><groups/><objects><RigidBody name='o'>" + body + "</RigidBody></objects><links/><constraints/>"
  "<observers/></Group></groups><objects/><links><SpringDamper name='l'>" + spring + "</SpringDamper></links><constraints/><observers/></Group>"
  "</groups><objects><RigidBody name='b'><frames><FixedRelativeFrame name='P'/></frames>" + body + "</RigidBody></objects>"
  "<links><SpringDamper name='l2'>" + spring + "</SpringDamper></links><constraints/><observers/></DynamicSystemSolver>";

// Every element below (and with) `e`, depth first in container order.
void walk(G::Element *e, std::vector<G::Element *> &out) {
  // The parent goes in before its children, and the containers follow in a fixed order; the ID
  // test relies on exactly this order. The pointers in the list own nothing.
  out.push_back(e);
  for (int i = 0; i < e->getNumberOfFrames(); ++i)
    walk(e->getFrame(i), out);
  for (int i = 0; i < e->getNumberOfContours(); ++i)
    walk(e->getContour(i), out);
  for (int i = 0; i < e->getNumberOfGroups(); ++i)
    walk(e->getGroup(i), out);
  for (int i = 0; i < e->getNumberOfObjects(); ++i)
    walk(e->getObject(i), out);
  for (int i = 0; i < e->getNumberOfLinks(); ++i)
    walk(e->getLink(i), out);
}

class PathTest : public ModelTest {
  protected:
    void SetUp() override {
      auto *doc = document("model.xml", "<?xml version='1.0'?>" + model);
      DOMElement *root = doc->getDocumentElement();
      // The root is expected to get ID "0", so entries of elements made earlier have to go before
      // the tree is built.
      window.getElementRegistry().clear();
      system.reset(G::Embed<G::DynamicSystemSolver>::create(root, nullptr));
      system->create();
      kernelParser = Plexary::DOMParser::create();
      // Parses the file from the disk a second time, so the kernel's tree shares no DOM node with
      // the editor's.
      kernelDoc = kernelParser->parse(dir / "model.xml", nullptr, false);
      kernel.reset(Jorvak::ObjectFactory::createAndInit<Jorvak::DynamicSystemSolver>(kernelDoc->getDocumentElement()));
    }
    std::unique_ptr<G::DynamicSystemSolver> system;
    std::shared_ptr<Plexary::DOMParser> kernelParser;
    std::shared_ptr<xercesc::DOMDocument> kernelDoc;
    // Declared last and so destroyed first, before the document and the parser it was built from.
    std::unique_ptr<Jorvak::DynamicSystemSolver> kernel;
};

TEST_F(PathTest, IdsAreDepthFirstFromZero) {
  std::vector<G::Element *> all;
  walk(system.get(), all);
  ASSERT_EQ(all.size(), 14u); // S, I, P, g1, I, g2, I, o, C, l, b, C, P, l2 (a body owns its frames)
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i]->getID(), std::to_string(i)) << all[i]->getName().toStdString();
    EXPECT_EQ(window.getElementRegistry().find(all[i]->getID()), all[i]);
  }
}

TEST_F(PathTest, KernelResolvesEveryPath) {
  std::vector<G::Element *> all;
  walk(system.get(), all);
  // The body's frame P, which the editor's body shell does not read yet.
  G::FixedRelativeFrame bodyFrame;
  G::Object *b = system->getObject(0);
  bodyFrame.setParent(b);
  // Two steps down by position: the body's first child is its frames container, whose first child
  // is P. Placing another element before either in the model text would pick the wrong node.
  bodyFrame.setXMLElement(Plexary::wrapElement(b->getXMLElement())->getFirstElementChild()->getFirstElementChild());
  all.push_back(&bodyFrame);
  auto kernelOf = [&](G::Element *e) -> Jorvak::Element * {
    // The root is handed out directly; it is also the starting point for looking up every other
    // element.
    if (e == system.get())
      return kernel.get();
    return kernel->getByPathElement(e->getXMLPath(nullptr, false).toStdString());
  };
  for (G::Element *e : all) {
    // The root is skipped as a target only; the inner loop still uses it as a reference.
    if (e == system.get())
      continue;
    const std::string path = e->getXMLPath(nullptr, false).toStdString();
    SCOPED_TRACE(path);
    Jorvak::Element *k = kernelOf(e);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->getName(), e->getXMLName().toStdString());
    EXPECT_EQ(k->getPath(), path);
    // Each element also meets itself as the reference here.
    for (G::Element *ref : all) {
      const std::string rel = e->getXMLPath(ref, true).toStdString();
      SCOPED_TRACE("relative to " + ref->getXMLPath(nullptr, false).toStdString() + ": " + rel);
      EXPECT_EQ(kernelOf(ref)->getByPathElement(rel), k);
    }
  }
  // The forms the reference widgets write.
  G::Link *l = system->getGroup(0)->getLink(0);
  G::Object *o = system->getGroup(0)->getGroup(0)->getObject(0);
  // A path from a sibling climbs first, one from the parent starts with the child's own step, and
  // one from the element itself climbs and comes back: b seen from b is "../Object[b]". From l to
  // o it goes up to g1, then down through g2.
  const std::pair<std::string, std::string> forms[] = {
    {bodyFrame.getXMLPath(system->getLink(0), true).toStdString(), "../Object[b]/Frame[P]"},
    {system->getFrame(0)->getXMLPath(nullptr, false).toStdString(), "/Frame[I]"},
    {bodyFrame.getXMLPath(b, true).toStdString(), "Frame[P]"},
    {b->getXMLPath(b, true).toStdString(), "../Object[b]"},
    {o->getXMLPath(l, true).toStdString(), "../Group[g2]/Object[o]"},
    {bodyFrame.getXMLPath(nullptr, false).toStdString(), "/Object[b]/Frame[P]"},
  };
  for (const auto &[got, expected] : forms)
    EXPECT_EQ(got, expected);
}

}
