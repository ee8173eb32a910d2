/*
 * Checks how a tree of groups creates, opens, lists, visits and closes its children. A child goes
 * through its parent's registry: creation adds an entry, a later opening returns the same object
 * after a check of its class, and a failed construction leaves nothing behind. Paths are resolved
 * one level at a time through the same registry. The tests compare object pointers to prove reuse
 * and exact error texts to prove which step refused. Tests that need an unregistered group close
 * the first File and open the same path again with a new one.
 */
#include "timeseries/group.h"

#include <list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "timeseries/file.h"
#include "testsupport/temp_directory.h"
#include "timeseries/tests/h5data_test_util.h"

namespace {

using jorvak_test::TestDirectory;

// A group that records the order in which the tree visits it.
std::vector<std::string> visits;
// Each override notes its call before it hands on to H5::Group, which visits the children, so a
// parent appears in visits ahead of its descendants.
class RecordingGroup : public H5::Group {
public:
  RecordingGroup(H5::GroupBase *parent_, const std::string &name_) : H5::Group(parent_, name_) {}
  // The leading int selects the constructor that opens an existing group; the one without it
  // creates the group.
  RecordingGroup(int, H5::GroupBase *parent_, const std::string &name_) : H5::Group(0, parent_, name_) {}
  void close() override {
    visits.push_back("close " + name);
    H5::Group::close();
  }
  void flush() override {
    visits.push_back("flush " + name);
    H5::Group::flush();
  }
  void refresh() override {
    visits.push_back("refresh " + name);
    H5::Group::refresh();
  }
  void enableSWMR() override {
    visits.push_back("swmr " + name);
    H5::Group::enableSWMR();
  }
};

// A group type that is no H5::Group, for the other-type check.
class OtherGroup : public H5::GroupBase {
public:
  OtherGroup(int, H5::GroupBase *parent_, const std::string &name_) : H5::GroupBase(0, parent_, name_) {
    // The id is opened relative to the parent, which must therefore be open, and is released with
    // H5Gclose.
    id.reset(H5Gopen2(parent_->getID(), name_.c_str(), H5P_DEFAULT), &H5Gclose);
  }
};

class Groups : public ::testing::Test {
protected:
  TestDirectory dir;
  std::unique_ptr<H5::File> file;
  void SetUp() override { file = std::make_unique<H5::File>(dir / "f.h5", H5::File::write); }

  template <class F> std::string errorOf(F &&f) {
    try {
      f();
    } catch (const std::exception &ex) {
      return ex.what();
    }
    return "no error";
  }
};

TEST_F(Groups, NamesInCreationOrderVisitsInNameOrder) {
  EXPECT_TRUE(file->getChildObjectNames().empty());
  EXPECT_TRUE(file->hasNoChildObjects());
  for (const char *n : {"c", "a", "b"})
    file->createChildObject<RecordingGroup>(n)();
  EXPECT_EQ(file->getChildObjectNames(), (std::list<std::string>{"c", "a", "b"}));
  EXPECT_FALSE(file->hasNoChildObjects());
  // visits is shared by the whole program, so a test clears it after its set-up and just before
  // the calls it wants to record.
  visits.clear();
  file->flush();
  // The qualified calls bypass virtual dispatch, so the walk over the children in GroupBase runs
  // by itself, without anything a File might add.
  file->GroupBase::refresh();
  file->GroupBase::enableSWMR();
  EXPECT_EQ(visits, (std::vector<std::string>{"flush a", "flush b", "flush c", "refresh a", "refresh b", "refresh c",
                                               "swmr a", "swmr b", "swmr c"}));
}

// Groups made by other software without creation-order index are listed whole, in name
// order; a group that cannot be listed is an error, never an empty list.
TEST_F(Groups, ListingOfForeignAndClosedGroups) {
  file->close();
  // The File must let go of the path before a plain file is created there.
  file.reset();
  {
    auto plain = h5test::createPlainFile(dir / "f.h5");
    for (const char *n : {"z", "b", "m"})
      H5::ScopedHID(H5Gcreate2(plain, n, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), &H5Gclose);
    // The default link properties create no missing parents, so b has to exist by now. y is made
    // before x to tell name order from creation order.
    H5::ScopedHID(H5Gcreate2(plain, "b/y", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), &H5Gclose);
    H5::ScopedHID(H5Gcreate2(plain, "b/x", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), &H5Gclose);
  }
  H5::File reader(dir / "f.h5", H5::File::read);
  EXPECT_EQ(reader.getChildObjectNames(), (std::list<std::string>{"b", "m", "z"}));
  auto *b = reader.openChildObject<H5::Group>("b");
  EXPECT_EQ(b->getChildObjectNames(), (std::list<std::string>{"x", "y"}));
  EXPECT_FALSE(b->hasNoChildObjects());
  EXPECT_TRUE(reader.openChildObject<H5::Group>("m")->hasNoChildObjects());
  // Closing releases the HDF5 id but not the object, which the reader still owns, so b may be used
  // afterwards. The path occurs twice in the text: once in the exception's prefix, once in its
  // message.
  b->close();
  EXPECT_EQ(errorOf([&] { b->getChildObjectNames(); }), "In element " + b->getPath() + ": The element " + b->getPath() +
                                                              " is not open.");
  EXPECT_EQ(errorOf([&] { b->hasNoChildObjects(); }), "In element " + b->getPath() + ": The element " + b->getPath() +
                                                            " is not open.");
}

TEST_F(Groups, OpeningReusesAndChecksTheClass) {
  file->createChildObject<H5::Group>("x")();
  file->close();
  file.reset();
  H5::File reader(dir / "f.h5", H5::File::read);
  auto *x = reader.openChildObject<H5::Group>("x");
  EXPECT_EQ(reader.openChildObject<H5::Group>("x"), x);
  // x is already registered as an H5::Group, which is no OtherGroup, so the registered object
  // fails the class check.
  EXPECT_EQ(errorOf([&] { reader.openChildObject<OtherGroup>("x"); }), "The element x if of other type.");
  EXPECT_EQ(reader.openChildObject<H5::Group>("x"), x) << "the registered object is untouched";
  EXPECT_EQ(reader.openChildObject(std::string("x"), nullptr, nullptr), x);
}

TEST_F(Groups, CreationAndOpeningShareTheRegistry) {
  // createChildObject returns a callable and creates nothing yet. The first call makes the group,
  // and a second call finds the name registered and throws.
  auto creator = file->createChildObject<H5::Group>("g");
  auto *g = creator();
  EXPECT_EQ(file->openChildObject<H5::Group>("g"), g);
  EXPECT_EQ(errorOf([&] { creator(); }), "In element " + file->getPath() + ": A element of name g already exists.");
  file->createChildObject<H5::Group>("never"); // a creator that is not called leaves no trace
  EXPECT_EQ(file->getChildObjectNames(), (std::list<std::string>{"g"}));
}

TEST_F(Groups, PathsAreResolvedLevelByLevel) {
  auto *a = file->createChildObject<H5::Group>("a")();
  auto *b = a->createChildObject<H5::Group>("b")();
  auto *c = file->createChildObject<H5::Group>("a/b/c")();
  EXPECT_EQ(c->getParent(), b);
  EXPECT_EQ(c->getPath(), file->getPath() + "/a/b/c");
  EXPECT_EQ(b->openChildObject<H5::Group>("/a"), a) << "absolute paths start at the root";
  // The path splits at its first slash: b is opened below a, and the rest, "/a", is absolute and
  // leads back to the group at the root.
  EXPECT_EQ(a->openChildObject<H5::Group>("b//a"), a) << "a//b looks b up below the root";
  EXPECT_EQ(file->openChildObject<H5::Group>("a/b/c"), c);
  auto *x = b->createChildObject<H5::Group>("/x")();
  EXPECT_EQ(x->getParent(), file.get());
}

// A failed HDF5 call of a construction is reported at the path the child would have had,
// with HDF5's account of the failure.
TEST_F(Groups, FailedConstructionLeavesNoEntry) {
  const std::string reset = "Calling the HDF5 function failed (during reset).";
  file->createChildObject<H5::Group>("a")();
  h5test::expectH5Error([&] { file->openChildObject<H5::Group>("missing"); }, file->getPath() + "/missing", reset,
                        "object 'missing' doesn't exist");
  // The trailing slash leaves an empty name to open below a, which HDF5 refuses; the reported path
  // therefore ends in "/a/".
  h5test::expectH5Error([&] { file->openChildObject<H5::Group>("a/"); }, file->getPath() + "/a/", reset);
  h5test::expectH5Error([&] { file->openChildObject(std::string("nothing"), nullptr, nullptr); },
                        file->getPath() + "/nothing", "Calling the HDF5 function failed.",
                        "object 'nothing' doesn't exist");
  // The failed name is not registered: creating it works now.
  EXPECT_NO_THROW(file->createChildObject<H5::Group>("missing")());
  // An existing name that was never opened passes the registry and fails in HDF5.
  H5::ScopedHID raw(H5Gcreate2(file->getID(), "raw", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), &H5Gclose);
  h5test::expectH5Error([&] { file->createChildObject<H5::Group>("raw")(); }, file->getPath() + "/raw", reset,
                        "name already exists");
  // The failed creation left no entry for raw, so this opens the existing group instead of meeting
  // a half-built object.
  EXPECT_NE(file->openChildObject<H5::Group>("raw"), nullptr);
}

TEST_F(Groups, UntypedOpeningOfAGroupWritesNoOutParameters) {
  file->createChildObject<H5::Group>("g")();
  // Both start values must survive: the out-parameters describe datasets, and a group leaves them
  // as they were.
  H5::ElementType kind = H5::vectorSerie;
  hid_t native = 12345;
  auto *g = file->openChildObject(std::string("g"), &kind, &native);
  EXPECT_NE(dynamic_cast<H5::Group *>(g), nullptr);
  EXPECT_EQ(kind, H5::vectorSerie);
  EXPECT_EQ(native, 12345);
}

TEST_F(Groups, NamedDatatypeIsNoChild) {
  H5::ScopedHID type(H5Tcopy(H5T_NATIVE_INT), &H5Tclose);
  H5Tcommit2(file->getID(), "type", type, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
  EXPECT_EQ(errorOf([&] { file->openChildObject(std::string("type"), nullptr, nullptr); }),
            "In element " + file->getPath() + ": internal error: unknown type");
  // A step along a path meets the same refusal as a direct opening. The error names the file, the
  // element that was asked, and not the datatype.
  EXPECT_EQ(errorOf([&] { file->openChildObject<H5::Group>("type/x"); }),
            "In element " + file->getPath() + ": internal error: unknown type");
}

TEST_F(Groups, GroupsAreCreatedWithCreationOrderTracking) {
  auto *g = file->createChildObject<H5::Group>("g")();
  H5::ScopedHID gcpl(H5Gget_create_plist(g->getID()), &H5Pclose);
  unsigned flags = 0;
  H5Pget_link_creation_order(gcpl, &flags);
  EXPECT_EQ(flags, unsigned(H5P_CRT_ORDER_TRACKED | H5P_CRT_ORDER_INDEXED));
  for (const char *n : {"z", "y"})
    g->createChildObject<H5::Group>(n)();
  EXPECT_EQ(g->getChildObjectNames(), (std::list<std::string>{"z", "y"}));
}

TEST_F(Groups, CloseReleasesIdsAndKeepsRegistration) {
  auto *g = file->createChildObject<RecordingGroup>("g")();
  auto *h = g->createChildObject<RecordingGroup>("h")();
  visits.clear();
  file->close();
  // The parent is noted first, then the child it closes on its way.
  EXPECT_EQ(visits, (std::vector<std::string>{"close g", "close h"}));
  EXPECT_EQ(g->getID(), -1);
  EXPECT_EQ(h->getID(), -1);
  EXPECT_EQ(file->getID(), -1);
  // Closing keeps the registry, so the same object comes back rather than a second one for the
  // same name.
  EXPECT_EQ(file->openChildObject<RecordingGroup>("g"), g);
}

} // namespace
