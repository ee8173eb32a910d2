// The object factory: the registered names, creation from elements and copies.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include "visualisation/arrow.h"
#include "visualisation/cube.h"
#include "visualisation/cuboid.h"
#include "visualisation/dynamic_indexed_face_set.h"
#include "visualisation/dynamic_point_set.h"
#include "visualisation/group.h"
#include "visualisation/object_factory.h"
#include "visualisation/tests/glimra_test_util.h"

using namespace Glimra;
using glimra_test::Snippet;
using glimra_test::glimraNs;
using testing::HasSubstr;

namespace {

// Exercises the factory's two tables, one from XML names to constructors and one for copying
// objects by their dynamic class. An element is looked up by namespace and local name, and the
// result must also fit the type requested through the template argument. The factory is one shared
// instance, so names registered by a test stay for the tests after it; the extra ones here
// therefore use a namespace of their own. A class added to the build has to be added to the list
// of names as well.
TEST(ObjectFactory, EveryBuiltClassIsRegisteredOnceUnderItsClassName) {
  auto &factory = ObjectFactory::instance();
  const char *names[] = {"Group", "InvisibleBody", "Arrow", "CoilSpring", "Cube", "Cuboid", "Frame", "Sphere", "Frustum", "Grid", "Cylinder", "Extrusion", "CompoundRigidBody", "PointSet", "IndexedLineSet", "IndexedFaceSet", "IvBody", "IvScreenAnnotation", "Rotation", "Path", "SpineExtrusion", "NurbsDisk", "NurbsCurve", "NurbsSurface", "DynamicNurbsCurve", "DynamicNurbsSurface", "CylindricalGear", "Rack", "BevelGear", "PlanarGear",
                         "DynamicPointSet", "DynamicIndexedLineSet", "DynamicIndexedFaceSet"};
  std::size_t inGlimra = 0;
  // Counts the entries of this namespace only, so names registered elsewhere, such as the shared
  // Shape below, do not disturb the total.
  for (auto &entry : factory.getNameTable())
    inGlimra += entry.first.getNamespaceURI() == GLIMRA.getNamespaceURI();
  EXPECT_EQ(inGlimra, std::size(names));
  EXPECT_EQ(factory.getCopyTable().size(), std::size(names));
  for (const char *name : names) {
    SCOPED_TRACE(name);
    // One entry per listed name, together with the equal totals above, means the table holds
    // exactly these names: a missing, extra or doubled class breaks one of the checks.
    EXPECT_EQ(factory.getNameTable().count(GLIMRA % name), 1u);
    Snippet s(std::string("<") + name + " " + glimraNs() + "/>");
    auto object = ObjectFactory::create<Object>(s.root());
    ASSERT_TRUE(object);
    EXPECT_EQ(object->getClassName(), name);
  }
  EXPECT_EQ(ObjectFactory::getAndClearErrorMsg(), "");
}

TEST(ObjectFactory, ElementCreation) {
  // The cast selects the overload for elements. A null element yields a null object and no
  // exception.
  EXPECT_EQ(ObjectFactory::create<Object>(static_cast<const xercesc::DOMElement *>(nullptr)), nullptr);

  // The prefix is free to choose, since the namespace URI behind it decides.
  Snippet prefixed("<g:Cuboid xmlns:g=\"" + std::string(Plexary::glimraURI) + "\"/>");
  EXPECT_TRUE(std::dynamic_pointer_cast<Cuboid>(ObjectFactory::create<RigidBody>(prefixed.root())));

  Snippet noNamespace("<Cuboid/>");
  glimra_test::expectThrowContaining<std::runtime_error>(
      [&] { ObjectFactory::create<Object>(noNamespace.root()); },
      "No class named Cuboid found which is of type Glimra::Object.");
  // The local name matches a known class, yet the foreign namespace rules it out. The message
  // shows the tag with its prefix.
  Snippet otherNamespace("<o:Cuboid xmlns:o=\"http://example.org/other\"/>");
  glimra_test::expectThrowContaining<std::runtime_error>(
      [&] { ObjectFactory::create<Object>(otherNamespace.root()); }, "No class named o:Cuboid found");

  // Group is registered but is no RigidBody, and a type that does not fit is reported just like an
  // unknown name.
  Snippet group("<Group " + glimraNs() + "/>");
  glimra_test::expectThrowContaining<std::runtime_error>(
      [&] { ObjectFactory::create<RigidBody>(group.root()); },
      "No class named Group found which is of type Glimra::RigidBody.");
  EXPECT_TRUE(ObjectFactory::create<FlexibleBody>(Snippet("<DynamicPointSet " + glimraNs() + "/>").root()));
}

TEST(ObjectFactory, CopiesAreOfTheDynamicClass) {
  // Held through the base type on purpose: the copy below must come out as a Cuboid although only
  // RigidBody is named.
  std::shared_ptr<RigidBody> source = ObjectFactory::create<Cuboid>();
  source->setName("c");
  std::static_pointer_cast<Cuboid>(source)->setLength(1, 2, 3);
  source->setInitialRotation(0.1, 0.2, 0.3);
  auto copy = ObjectFactory::create<RigidBody>(source);
  auto cuboid = std::dynamic_pointer_cast<Cuboid>(copy);
  ASSERT_TRUE(cuboid);
  EXPECT_NE(copy, source);
  EXPECT_EQ(cuboid->getLength(), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(copy->getInitialRotation(), (std::vector<double>{0.1, 0.2, 0.3}));
  EXPECT_EQ(copy->getName(), "c");
  EXPECT_EQ(ObjectFactory::create<RigidBody>(std::shared_ptr<RigidBody>()), nullptr);

  auto g = ObjectFactory::create<Group>();
  g->setName("g");
  g->addObject(source);
  auto gc = ObjectFactory::create<Group>(g);
  ASSERT_EQ(gc->getObjects().size(), 1u);
  // Copying a group is shallow: both groups list the very same child object.
  EXPECT_EQ(gc->getObjects()[0], source);
  // The copy's own link to itself works.
  EXPECT_EQ(gc->getTopLevelGroup(), gc);
  // A copy names the same parent but is no child of it: adding it fails on the name.
  auto cubeCopy = ObjectFactory::create<Object>(std::shared_ptr<Object>(source));
  // The parent is still g although gc lists the child too, so copying the group left the child's
  // parent link alone.
  EXPECT_EQ(cubeCopy->getParent().lock(), g);
  glimra_test::expectThrowContaining<std::runtime_error>([&] { g->addObject(cubeCopy); },
                                                         "A object of name c already exists.");
}

TEST(ObjectFactory, RegistrationIsIdempotentAndErrorsAreCollected) {
  auto &factory = ObjectFactory::instance();
  // Sizes are compared with this starting value and must be checked before the shared names are
  // added below.
  auto before = factory.getNameTable().size();
  { ObjectFactoryRegisterXMLNameHelper<Cube> again(GLIMRA % "Cube"); }
  EXPECT_EQ(factory.getNameTable().size(), before);
  EXPECT_EQ(factory.getCopyTable().size(), before);

  // A second class under a name is tried after the first.
  Plexary::FQN shared("urn:glimra-test", "Shape");
  ObjectFactory::registerXMLNamePrivate(shared, &ObjectFactory::defaultCTor<Cube>);
  ObjectFactory::registerXMLNamePrivate(shared, &ObjectFactory::defaultCTor<Cuboid>);
  // Repeating a pair of name and constructor adds nothing, hence two entries after three calls.
  ObjectFactory::registerXMLNamePrivate(shared, &ObjectFactory::defaultCTor<Cube>);
  EXPECT_EQ(factory.getNameTable().count(shared), 2u);
  Snippet s("<Shape xmlns=\"urn:glimra-test\"/>");
  // Both classes fit Object, so the one registered first wins. Asking for Cuboid next passes over
  // the Cube and reaches the second entry.
  EXPECT_TRUE(std::dynamic_pointer_cast<Cube>(ObjectFactory::create<Object>(s.root())));
  EXPECT_TRUE(ObjectFactory::create<Cuboid>(s.root()));

  ObjectFactory::addErrorMsg("out of memory");
  // Each message is closed with a newline, and fetching the text empties the store, so the second
  // call returns nothing.
  EXPECT_EQ(ObjectFactory::getAndClearErrorMsg(), "out of memory\n");
  EXPECT_EQ(ObjectFactory::getAndClearErrorMsg(), "");
}

}
