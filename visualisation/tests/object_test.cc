// The common part of every visualisation object: defaults, full names, the environment
// rule, the common attributes and the GLIMRA_ID processing instruction, refused names.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <xercesc/dom/DOMProcessingInstruction.hpp>
#include "visualisation/cube.h"
#include "visualisation/group.h"
#include "visualisation/object_factory.h"
#include "visualisation/tests/glimra_test_util.h"

using namespace Glimra;
using glimra_test::Snippet;
using glimra_test::glimraNs;
using testing::HasSubstr;

namespace {

// Names are set before an object is handed out because addObject() checks them: an empty name or
// one with a slash is refused there.
std::shared_ptr<Group> group(const std::string &name) {
  auto g = ObjectFactory::create<Group>();
  g->setName(name);
  return g;
}

std::shared_ptr<Cube> cube(const std::string &name) {
  auto c = ObjectFactory::create<Cube>();
  c->setName(name);
  return c;
}

// The object is never put into a group, so its parent pointer is expired, no top-level group is
// found and the full name is just its own name.
TEST(Object, Defaults) {
  auto c = ObjectFactory::create<Cube>();
  EXPECT_EQ(c->getName(), "NOTSET");
  EXPECT_TRUE(c->getEnable());
  EXPECT_FALSE(c->getBoundingBox());
  EXPECT_FALSE(c->getEnvironment());
  EXPECT_EQ(c->getID(), "");
  EXPECT_EQ(c->getHDF5Group(), nullptr);
  EXPECT_TRUE(c->getParent().expired());
  EXPECT_EQ(c->getFullName(), "NOTSET");
  EXPECT_EQ(c->getTopLevelGroup(), nullptr);
}

TEST(Object, FullNameIsCachedAndFollowsTheTree) {
  auto top = group("top"), g = group("g");
  auto b = cube("b");
  top->addObject(g);
  g->addObject(b);
  // Asked for before the rename so that the second query can show the first answer being kept:
  // after setName("renamed") the full name still ends in "b".
  EXPECT_EQ(b->getFullName(), "top/g/b");
  b->setName("renamed");
  EXPECT_EQ(b->getFullName(), "top/g/b");
  // The root is returned at any depth shown here: the parent of b is g, yet both b and g answer
  // with top.
  EXPECT_EQ(b->getTopLevelGroup(), top);
  EXPECT_EQ(g->getTopLevelGroup(), top);

  auto top2 = group("top2"), g2 = group("g");
  // A file name takes the place of the root's own name in the full name, so "top2" does not
  // appear: the result is the file name followed by "/g/b".
  top2->setFileName("/tmp/x.glmrx");
  top2->addObject(g2);
  auto b2 = cube("b");
  g2->addObject(b2);
  EXPECT_EQ(b2->getFullName(), "/tmp/x.glmrx/g/b");
}

// The flag is set on env alone. It reaches down to b but not up to top, and b is written without
// the attribute because only its parent carries the flag.
TEST(Object, EnvironmentIsInheritedButNotWritten) {
  auto top = group("top"), env = group("env");
  env->setEnvironment(true);
  auto b = cube("b");
  top->addObject(env);
  env->addObject(b);
  EXPECT_TRUE(b->getEnvironment());
  EXPECT_FALSE(top->getEnvironment());
  std::string xml = glimra_test::writtenXML(*b);
  EXPECT_THAT(xml, testing::Not(HasSubstr("environment=")));
  auto lone = cube("lone");
  EXPECT_FALSE(lone->getEnvironment());
  lone->setEnvironment(true);
  EXPECT_TRUE(lone->getEnvironment());
}

struct AttributeCase {
  std::string attributes;
  bool enable, boundingBox, environment;
};

// Matching is case sensitive and an unknown word leaves the default. In the fourth row "False"
// does not disable, so enable stays true, while "TRUE" and "yes" leave the other two flags false.
TEST(Object, ReadsCommonAttributesByExactValues) {
  const AttributeCase cases[] = {
      {"", true, false, false},
      {"enable=\"0\"", false, false, false},
      {"enable=\"false\"", false, false, false},
      {"enable=\"False\" boundingBox=\"TRUE\" environment=\"yes\"", true, false, false},
      {"boundingBox=\"1\" environment=\"true\"", true, true, true},
      {"boundingBox=\"true\" environment=\"1\"", true, true, true},
      {"environment=\"TRUE\"", true, false, false},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.attributes);
    Snippet s("<Cube " + glimraNs() + " name=\"n\" " + c.attributes + "><length>1</length></Cube>");
    auto o = ObjectFactory::create<Cube>();
    o->initializeUsingXML(s.root());
    EXPECT_EQ(o->getName(), "n");
    EXPECT_EQ(o->getEnable(), c.enable);
    EXPECT_EQ(o->getBoundingBox(), c.boundingBox);
    EXPECT_EQ(o->getEnvironment(), c.environment);
  }
  // Reading without a name attribute overwrites the default "NOTSET" with an empty string, which
  // addObject() would refuse later.
  Snippet noName("<Cube " + glimraNs() + "><length>1</length></Cube>");
  auto o = ObjectFactory::create<Cube>();
  o->initializeUsingXML(noName.root());
  EXPECT_EQ(o->getName(), "");
}

TEST(Object, ReadsTheFirstDirectIdentifierInstruction) {
  // The instruction inside length comes first in document order, so a search through all
  // descendants would return "nested". Only direct children of the Cube count, and the first of
  // those wins.
  Snippet s("<Cube " + glimraNs() +
            " name=\"n\"><length><?GLIMRA_ID nested?>1</length><?GLIMRA_ID first?><?GLIMRA_ID second?></Cube>");
  auto o = ObjectFactory::create<Cube>();
  o->initializeUsingXML(s.root());
  EXPECT_EQ(o->getID(), "first");
  Snippet none("<Cube " + glimraNs() + " name=\"n\"><length><?GLIMRA_ID nested?>1</length></Cube>");
  auto p = ObjectFactory::create<Cube>();
  // Set before reading to show that a document without a direct instruction leaves the identifier
  // alone instead of clearing it.
  p->setID("kept");
  p->initializeUsingXML(none.root());
  EXPECT_EQ(p->getID(), "kept");
}

TEST(Object, WritesCommonAttributesAndTheIdentifierFirst) {
  auto c = cube("box");
  xercesc::DOMElement *e = nullptr;
  glimra_test::writtenXML(*c, &e);
  auto w = Plexary::wrapElement(e);
  EXPECT_EQ(w->getTagName(), GLIMRA % "Cube");
  EXPECT_EQ(w->getAttribute("name"), "box");
  EXPECT_EQ(w->getAttribute("enable"), "true");
  EXPECT_EQ(w->getAttribute("boundingBox"), "false");
  EXPECT_FALSE(w->hasAttribute("environment"));
  // Without an identifier no instruction is written, so the first child is already an element.
  EXPECT_EQ(e->getFirstChild()->getNodeType(), xercesc::DOMNode::ELEMENT_NODE);

  c->setID("model/body[1]");
  c->setEnvironment(true);
  c->setEnable(false);
  glimra_test::writtenXML(*c, &e);
  // Each write hands back a new element through e, so the wrapper has to be made again; the old
  // one still refers to the earlier element.
  w = Plexary::wrapElement(e);
  EXPECT_EQ(w->getAttribute("environment"), "true");
  EXPECT_EQ(w->getAttribute("enable"), "false");
  // A fatal check, because the static_cast below is unchecked and needs this node type.
  ASSERT_EQ(e->getFirstChild()->getNodeType(), xercesc::DOMNode::PROCESSING_INSTRUCTION_NODE);
  auto *pi = static_cast<xercesc::DOMProcessingInstruction *>(e->getFirstChild());
  EXPECT_EQ(Plexary::X() % pi->getTarget(), "GLIMRA_ID");
  EXPECT_EQ(Plexary::X() % pi->getData(), "model/body[1]");

  // Directly into an empty document, as the top-level group does.
  auto g = group("top");
  g->setID("root-id");
  glimra_test::writtenXML(*g, &e);
  ASSERT_EQ(e->getFirstChild()->getNodeType(), xercesc::DOMNode::PROCESSING_INSTRUCTION_NODE);
}

// Full names join the parts with "/", so a child called "a/b" would read like b inside a group a.
TEST(Object, NamesThatWouldAddressOtherDataAreRefused) {
  auto top = group("top");
  for (const char *bad : {"a/b", "/abs", "trailing/", ".", ".."}) {
    SCOPED_TRACE(bad);
    glimra_test::expectThrowContaining<std::runtime_error>([&] { top->addObject(cube(bad)); }, "is not allowed");
  }
  glimra_test::expectThrowContaining<std::runtime_error>([&] { top->addObject(cube("")); },
                                                         "object to add must have a name");
  // Dots are refused only when the whole name is "." or "..". The default name is accepted too.
  for (const char *good : {"...", ".hidden", "a.b", "with space", "NOTSET"})
    EXPECT_NO_THROW(top->addObject(cube(good))) << good;
  // Counts the five good names only, so the six refused objects left nothing behind in the group.
  EXPECT_EQ(top->getObjects().size(), 5u);
}

}
