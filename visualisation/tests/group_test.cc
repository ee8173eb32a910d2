// Groups and the visualisation file pair: writing and reading the tree, the data file's
// group layout, the XML form, bad files, and the lifetime of data behind the group.

#include <chrono>
#include <cstdlib>
#include <thread>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include "timeseries/file.h"
#include "visualisation/arrow.h"
#include "visualisation/coil_spring.h"
#include "visualisation/cube.h"
#include "visualisation/cuboid.h"
#include "visualisation/dynamic_indexed_line_set.h"
#include "visualisation/group.h"
#include "visualisation/invisible_body.h"
#include "visualisation/object_factory.h"
#include "testsupport/child_process.h"
#include "timeseries/tests/message_capture.h"
#include "visualisation/tests/glimra_test_util.h"

using namespace Glimra;
using jorvak_test::TestDirectory;
using glimra_test::expectThrowContaining;
using glimra_test::glimraNs;
using glimra_test::readFile;
using glimra_test::writeFile;
using testing::HasSubstr;

namespace {

// Exercises groups mostly through real files in temporary directories. Tree builds a fixed
// hierarchy; write creates the pair, bodies then append rows, and destroying the top group closes
// the data file so that readTree can load the pair into new objects. c14n and h5Listing show the
// two files as outside tools see them, and child fetches a child by position and class. Later
// tests use the same steps for files published at the first row, for missing or foreign data, for
// malformed XML, and for bodies that outlive their group or are copied.
template<class T> std::shared_ptr<T> make(const std::string &name) {
  auto o = ObjectFactory::create<T>();
  o->setName(name);
  return o;
}

// top
//   cube (Cube), env (Group, environment): ground (Cuboid), envBody (InvisibleBody, environment)
//   sub (Group): arrow, inner (Group): spring, lines (DynamicIndexedLineSet), fixed (Cube, environment)
struct Tree {
  // The members share ownership with the groups, so the data file stays open until the Tree goes
  // out of scope, unless a test keeps its own pointer to top.
  std::shared_ptr<Group> top, env, sub, inner;
  std::shared_ptr<Cube> cube, fixed;
  std::shared_ptr<Cuboid> ground;
  std::shared_ptr<InvisibleBody> envBody;
  std::shared_ptr<Arrow> arrow;
  std::shared_ptr<CoilSpring> spring;
  std::shared_ptr<DynamicIndexedLineSet> lines;

  // The order of the addObject calls decides the order in the XML and the indices the tests use.
  // In top these are cube 0, env 1, envBody 2 and sub 3; in sub they are arrow 0, inner 1 and
  // fixed 2. Note that envBody is added to top, which makes it a first-level object.
  explicit Tree(const std::string &fileName) {
    top = make<Group>("top");
    top->setFileName(fileName);
    top->setID("model");
    cube = make<Cube>("cube");
    cube->setID("model/cube");
    top->addObject(cube);
    env = make<Group>("env");
    env->setEnvironment(true);
    top->addObject(env);
    ground = make<Cuboid>("ground");
    env->addObject(ground);
    envBody = make<InvisibleBody>("envBody");
    envBody->setEnvironment(true);
    top->addObject(envBody);
    sub = make<Group>("sub");
    sub->setExpand(false);
    top->addObject(sub);
    arrow = make<Arrow>("arrow");
    sub->addObject(arrow);
    inner = make<Group>("inner");
    sub->addObject(inner);
    spring = make<CoilSpring>("spring");
    inner->addObject(spring);
    lines = make<DynamicIndexedLineSet>("lines");
    lines->setNumberOfVertexPositions(2);
    lines->setIndices({0, 1, -1});
    inner->addObject(lines);
    // An environment object one level further down than envBody: this one gets no data group, and
    // the tests rely on that difference.
    fixed = make<Cube>("fixed");
    fixed->setEnvironment(true);
    sub->addObject(fixed);
  }
};

// A failed run is recorded but does not stop the test; the output is returned regardless.
std::string c14n(const std::string &file) {
  const auto r = jorvak_test::run("xmllint", {"--c14n", file});
  EXPECT_EQ(r.status, 0) << r.output;
  return r.output;
}

// Gives one line per group or data set, the latter with size, column labels and rows, as read by a
// Python script instead of the library under test.
std::string h5Listing(const std::string &file) {
  const auto r = jorvak_test::run(GLIMRA_PYTHON, {GLIMRA_TEST_SOURCE_DIR "/h5_listing.py", file});
  EXPECT_EQ(r.status, 0) << r.output;
  return r.output;
}

// The file name must be set before read, which derives the name of the data file from it too.
// Errors in the XML come out as exceptions.
std::shared_ptr<Group> readTree(const std::string &fileName) {
  auto top = ObjectFactory::create<Group>();
  top->setFileName(fileName);
  top->read();
  return top;
}

// An index beyond the list throws from at(). A child of another class is recorded as a failure and
// returned as null.
template<class T> std::shared_ptr<T> child(const std::shared_ptr<Group> &g, std::size_t i) {
  auto c = std::dynamic_pointer_cast<T>(g->getObjects().at(i));
  EXPECT_TRUE(c) << "child " << i << " of " << g->getName();
  return c;
}

TEST(Group, AddObjectRefusesDuplicateNames) {
  auto g = make<Group>("g");
  g->addObject(ObjectFactory::create<Cube>());
  // A cube that was given no name is called NOTSET, so two unnamed cubes collide. The refused one
  // must not stay in the list, hence the size of 1 below.
  expectThrowContaining<std::runtime_error>([&] { g->addObject(ObjectFactory::create<Cube>()); },
                                            "A object of name NOTSET already exists.");
  EXPECT_EQ(g->getObjects().size(), 1u);

  // The names are indexed: the check still sees a child renamed after it was added, a
  // child put into the list directly, and a list emptied directly.
  auto a = make<Cube>("a");
  g->addObject(a);
  // After the renaming, "a" is free and "b" is taken, although the object was added as "a". An
  // index that kept the names from the time of adding would get both of the next checks wrong.
  a->setName("b");
  EXPECT_NO_THROW(g->addObject(make<Cube>("a")));
  expectThrowContaining<std::runtime_error>([&] { g->addObject(make<Cube>("b")); }, "A object of name b already exists.");
  // getObjects hands out the list itself, so callers can change it without going through
  // addObject.
  g->getObjects().push_back(make<Cube>("direct"));
  expectThrowContaining<std::runtime_error>([&] { g->addObject(make<Cube>("direct")); },
                                            "A object of name direct already exists.");
  g->getObjects().clear();
  EXPECT_NO_THROW(g->addObject(make<Cube>("direct")));
  EXPECT_EQ(g->getObjects().size(), 1u);
}

TEST(Group, DataFileNames) {
  // A trailing ".glmrx" is replaced, and other names get ".glmrh5" appended. The comparison
  // respects case, so x.GLMRX counts as a name without the suffix and becomes x.GLMRX.glmrh5.
  // Appending keeps the full name, so model.xml and a model.glmrx beside it do not share a data
  // file.
  const std::pair<std::string, std::string> cases[] = {
      {"sys.glmrx", "sys.glmrh5"},           {"/d/x.glmrx", "/d/x.glmrh5"},
      {"model.xml", "model.xml.glmrh5"},     {"a.x", "a.x.glmrh5"},
      {".glmrx", ".glmrh5"},                 {"x.GLMRX", "x.GLMRX.glmrh5"},
      {"x.glmrh5", "x.glmrh5.glmrh5"},       {"", ".glmrh5"},
  };
  for (auto &[xml, h5] : cases)
    EXPECT_EQ(Group::dataFileName(xml), h5) << xml;
}

TEST(Group, ANameWithoutTheSuffixDoesNotOverwriteAnotherFile) {
  TestDirectory dir;
  // "model.xml" used to pair with "mod.glmrh5": a file of that name is left alone.
  writeFile(dir / "mod.glmrh5", "precious");
  auto top = make<Group>("m");
  top->setFileName(dir / "model.xml");
  top->addObject(make<Cube>("c"));
  top->write();
  // Dropping the group closes the data file, which has its final name from then on.
  top.reset();
  EXPECT_EQ(readFile(dir / "mod.glmrh5"), "precious");
  EXPECT_TRUE(boost::filesystem::exists(dir / "model.xml.glmrh5"));
  auto back = readTree(dir / "model.xml");
  // A non-null group proves that reading derives the same data file name as writing did.
  EXPECT_NE(back->getHDF5Group(), nullptr);
}

TEST(Group, WritesThePairAndReadsItBack) {
  TestDirectory dir;
  std::string file = dir / "pair.glmrx";
  {
    // The Tree lives in this block alone: the listing and the reading below need the closed file.
    Tree t(file);
    t.top->write();
    t.cube->append(std::vector<double>{0.5, 1, 2, 3, 0.1, 0.2, 0.3, 0.25});
    t.arrow->append({0.5, 1, 2, 3, 4, 5, 6, 0.75});
    t.spring->append({0.5, 1, 2, 3, 4, 5, 6, 1});
    t.lines->append({0.5, 1, 2, 3, 0.1, 4, 5, 6, 0.2});
    // ground lies below an environment group and fixed is itself an environment object inside sub,
    // so neither has a place in the data file. envBody has one because it is on the first level.
    EXPECT_EQ(t.ground->getHDF5Group(), nullptr);
    EXPECT_EQ(t.fixed->getHDF5Group(), nullptr);
    EXPECT_NE(t.envBody->getHDF5Group(), nullptr);
    // Appending to such an object is refused with an error instead of dropping the row silently.
    expectThrowContaining<std::runtime_error>([&] { t.fixed->append(std::vector<double>(8, 0.0)); },
                                              "can not append data to an environment object");
  }
  // Without a schema, xmllint just checks here that the file is well formed.
  const auto lint = jorvak_test::run("xmllint", {"--noout", file});
  EXPECT_EQ(lint.status, 0) << lint.output;

  // The data file: one group per object with data, none for environment objects below the
  // first level; created in the order of the children.
  std::string listing = h5Listing(dir / "pair.glmrh5");
  // The env group exists but is empty, and envBody has a data set with zero rows. In /sub/inner,
  // lines stands before spring although spring was added first, so place new entries where the
  // listing puts them and not by child order.
  EXPECT_EQ(listing,
            "group /cube\n"
            "dataset /cube/data 1x8 labels=Time|x|y|z|alpha|beta|gamma|color rows=0.5,1.0,2.0,3.0,0.1,0.2,0.3,0.25\n"
            "group /env\n"
            "group /envBody\n"
            "dataset /envBody/data 0x8 labels=Time|x|y|z|alpha|beta|gamma|color rows=\n"
            "group /sub\n"
            "group /sub/arrow\n"
            "dataset /sub/arrow/data 1x8 labels=Time|toPoint x|toPoint y|toPoint z|delta x|delta y|delta z|color "
            "rows=0.5,1.0,2.0,3.0,4.0,5.0,6.0,0.75\n"
            "group /sub/inner\n"
            "group /sub/inner/lines\n"
            "dataset /sub/inner/lines/data 1x9 labels=Time|x0|y0|z0|color0|x1|y1|z1|color1 "
            "rows=0.5,1.0,2.0,3.0,0.1,4.0,5.0,6.0,0.2\n"
            "group /sub/inner/spring\n"
            "dataset /sub/inner/spring/data 1x8 labels=Time|fromPoint x|fromPoint y|fromPoint z|toPoint x|toPoint "
            "y|toPoint z|color rows=0.5,1.0,2.0,3.0,4.0,5.0,6.0,1.0\n");

  // The XML: element order, the identifier instruction first, the expand attribute.
  std::string xml = readFile(file);
  // Gives the position of the first occurrence. A text that is missing on the left side of a
  // comparison yields npos, the largest value, and so fails the check.
  auto at = [&](const std::string &s) { return xml.find(s); };
  EXPECT_LT(at("<?GLIMRA_ID model?>"), at("<Cube"));
  EXPECT_LT(at("<Cube"), at("<Group boundingBox=\"false\" enable=\"true\" environment=\"true\" expand=\"true\" name=\"env\""));
  EXPECT_LT(at("name=\"env\""), at("<InvisibleBody"));
  EXPECT_LT(at("<InvisibleBody"), at("expand=\"false\" name=\"sub\""));
  EXPECT_LT(at("name=\"arrow\""), at("name=\"inner\""));
  EXPECT_LT(at("name=\"spring\""), at("name=\"lines\""));
  EXPECT_LT(at("name=\"lines\""), at("name=\"fixed\""));
  // The identifier instruction has to follow the opening tag directly, ahead of the first child
  // element.
  EXPECT_THAT(xml, HasSubstr("name=\"cube\" outLine=\"true\" path=\"false\" pointSize=\"0\" referenceFrame=\"false\" "
                             "shilouetteEdge=\"false\">\n    <?GLIMRA_ID model/cube?>\n    <minimalColorValue>"));

  auto top = readTree(file);
  EXPECT_EQ(top->getName(), "top");
  EXPECT_EQ(top->getID(), "model");
  EXPECT_EQ(top->getFileName(), file);
  ASSERT_EQ(top->getObjects().size(), 4u);
  auto cube = child<Cube>(top, 0);
  EXPECT_EQ(cube->getID(), "model/cube");
  // An ASSERT, because the row is read right after it.
  ASSERT_EQ(cube->getRows(), 1);
  EXPECT_EQ(cube->getRow(0), (std::vector<double>{0.5, 1, 2, 3, 0.1, 0.2, 0.3, 0.25}));
  auto env = child<Group>(top, 1);
  EXPECT_TRUE(env->getEnvironment());
  // The data file does contain /env, yet a group read as environment does not open it, and the
  // body below it reports no rows.
  EXPECT_EQ(env->getHDF5Group(), nullptr);
  EXPECT_EQ(child<Cuboid>(env, 0)->getRows(), 0);
  EXPECT_EQ(child<InvisibleBody>(top, 2)->getRows(), 0);
  // Having a data group and having rows are separate: envBody is connected to its data set, which
  // is empty.
  EXPECT_NE(child<InvisibleBody>(top, 2)->getHDF5Group(), nullptr);
  auto sub = child<Group>(top, 3);
  EXPECT_FALSE(sub->getExpand());
  EXPECT_EQ(child<Arrow>(sub, 0)->getRow(0), (std::vector<double>{0.5, 1, 2, 3, 4, 5, 6, 0.75}));
  auto inner = child<Group>(sub, 1);
  EXPECT_EQ(child<CoilSpring>(inner, 0)->getRow(0), (std::vector<double>{0.5, 1, 2, 3, 4, 5, 6, 1}));
  auto lines = child<DynamicIndexedLineSet>(inner, 1);
  EXPECT_EQ(lines->getIndices(), (std::vector<int>{0, 1, -1}));
  EXPECT_EQ(lines->getRow(0), (std::vector<double>{0.5, 1, 2, 3, 0.1, 4, 5, 6, 0.2}));
  EXPECT_EQ(child<Cube>(sub, 2)->getRows(), 0);
  // The full name starts with the file name in place of the top group's own name, followed by the
  // names on the way down.
  EXPECT_EQ(child<Cube>(sub, 2)->getFullName(), file + "/sub/fixed");

  // What was read writes the same XML again.
  std::string again = dir / "again.glmrx";
  // The new name keeps the original XML for the comparison. The second flag is false, so no new
  // data file is started while the old one is still in use.
  top->setFileName(again);
  top->write(true, false);
  EXPECT_EQ(c14n(again), c14n(file));
}

// A run's pair of files replaces the last run's only at its first row: until enableSWMR the
// XML file and the data file are the last ones, and a discarded run leaves them byte for
// byte; published, the XML content is the one made when the files were created.
TEST(Group, FilesOfARunReplaceTheLastOnesAtTheFirstRow) {
  TestDirectory dir;
  const std::string xml = dir / "sys.glmrx", data = dir / "sys.glmrh5";
  // Performs one run with a cube of the given length, which ends either published or discarded.
  // Calling it several times on the same paths lets a run meet the files of the one before.
  auto run = [&](double length, bool firstRow) {
    auto top = make<Group>("sys");
    top->setFileName(xml);
    auto cube = make<Cube>("c");
    cube->setLength(length);
    top->addObject(cube);
    // The XML text is fixed at this call. With length 2 the cube is set to 3 on the next line, yet
    // the published file must say 2.
    top->writeAtFirstRow();
    cube->setLength(length + 1);
    // A run with a row appends first and then publishes through enableSWMR; without one it gives
    // up its files by discard.
    if (firstRow) {
      cube->append(std::vector<double>(8, length));
      top->enableSWMR();
    } else
      top->discard();
  };
  run(2, true);
  const std::string lastXML = readFile(xml), lastData = readFile(data);
  EXPECT_THAT(lastXML, HasSubstr("length>2</"));
  // Length 3 would show up in the XML if a discarded run had touched the files of the first run.
  run(3, false);
  // EXPECT_TRUE on the comparison keeps whole file contents, partly binary, out of a failure
  // message.
  EXPECT_TRUE(readFile(xml) == lastXML);
  EXPECT_TRUE(readFile(data) == lastData);
  run(4, true);
  EXPECT_THAT(readFile(xml), HasSubstr("length>4</"));
  // The data must change together with the XML: run 4 stored eights of the value 4 where run 2
  // stored 2.
  EXPECT_FALSE(readFile(data) == lastData);
}

// A run marks both files of its pair alike; a reader given the data of one run beside the
// description of another (a run stopped between its renames, or one caught between them)
// waits a moment for the description of its data, and shows the tree without data and says
// so when none comes. A pair without marks (written by write()) pairs as before.
TEST(Group, PairOfTwoRunsIsShownWithoutData) {
  TestDirectory dir;
  const std::string xml = dir / "sys.glmrx", data = dir / "sys.glmrh5";
  // Publishes one run whose single cube has the given name, and returns the contents of the XML
  // and the data file. The name alters the description, and with it the mark.
  auto run = [&](const std::string &body) {
    auto top = make<Group>("sys");
    top->setFileName(xml);
    auto cube = make<Cube>(body);
    top->addObject(cube);
    top->writeAtFirstRow();
    cube->append(std::vector<double>(8, 1.0));
    top->enableSWMR();
    // The files are read after the group has closed them.
    top.reset();
    return std::make_pair(readFile(xml), readFile(data));
  };
  const auto a = run("a"), b = run("b");
  EXPECT_THAT(a.first, HasSubstr("<?glimra-run "));
  EXPECT_NE(a.first, b.first);
  // Besides comparing the marks, this run leaves the data file of a "b" run on disk. The cases
  // below replace just the XML, so b.first is the description that fits the data; a later run("a")
  // would turn them round.
  EXPECT_EQ(run("b").first, b.first) << "the same description gives the same mark";

  // One situation a reader can meet, given by the description on disk at the start, a possible
  // later one, and the expected outcome.
  struct Case {
    const char *what;
    std::string xmlFirst;  // the description the reader finds first
    std::string xmlLater;  // written 300 ms after the read began ("" none)
    bool shownWithData;
  };
  const std::vector<Case> cases = {
      {"one run's pair", b.first, "", true},
      {"the description of another run", a.first, "", false},
      {"its own description renamed while the reader waits", a.first, b.first, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(xml, c.xmlFirst);
    // Plays the other run, which renames its description into place while the main thread is
    // already reading.
    std::thread later([&] {
      if (c.xmlLater.empty())
        return;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      // Written under another name and then renamed, so the reader sees either the old or the new
      // description and not a half-written one.
      writeFile(xml + ".new", c.xmlLater);
      ASSERT_EQ(::rename((xml + ".new").c_str(), xml.c_str()), 0);
    });
    // Must exist before readTree, or the warning would be lost.
    chronak_test::MessageCapture warn(talvix::Atom::Warn);
    auto top = readTree(xml);
    // Joined before the checks, so that the thread has ended when an ASSERT leaves the loop body.
    later.join();
    // The third case passes just if the reader waits longer than the 300 ms delay and then takes
    // up the new description.
    EXPECT_EQ(top->isDataOfAnotherRun(), !c.shownWithData);
    ASSERT_EQ(top->getObjects().size(), 1u);
    // Without matching data the tree is still complete; the cube simply reports no rows.
    EXPECT_EQ(child<Cube>(top, 0)->getRows(), c.shownWithData ? 1 : 0);
    if (c.shownWithData)
      EXPECT_EQ(warn.get(), "");
    else
      EXPECT_THAT(warn.get(), HasSubstr("The data file " + data + " belongs to another run than " + xml));
  }

  // Written whole at once, without marks: read with its data.
  {
    auto top = make<Group>("sys");
    top->setFileName(xml);
    auto cube = make<Cube>("c");
    top->addObject(cube);
    // The plain write puts no mark in the XML, and a missing mark must not be taken for a
    // mismatch.
    top->write();
    cube->append(std::vector<double>(8, 1.0));
  }
  EXPECT_THAT(readFile(xml), testing::Not(HasSubstr("glimra-run")));
  auto top = readTree(xml);
  EXPECT_FALSE(top->isDataOfAnotherRun());
  EXPECT_EQ(child<Cube>(top, 0)->getRows(), 1);
}

TEST(Group, WriteSwitchesAndTheDefaultFileName) {
  TestDirectory dir;
  // Restores the working directory on leaving the test, early returns included. It is declared
  // after dir and therefore destroyed before it, so the process has left the temporary directory
  // when that one goes.
  struct WorkingDirectory {
    boost::filesystem::path old = boost::filesystem::current_path();
    ~WorkingDirectory() { boost::filesystem::current_path(old); }
  } restore;
  boost::filesystem::current_path(dir.path());
  auto top = make<Group>("sys");
  auto cube = make<Cube>("c");
  top->addObject(cube);
  // Even with both files switched off the call has an effect: it derives the file name from the
  // group's name.
  top->write(false, false);
  EXPECT_EQ(top->getFileName(), "sys.glmrx");
  EXPECT_FALSE(boost::filesystem::exists("sys.glmrx"));
  top->write(false, true);
  EXPECT_FALSE(boost::filesystem::exists("sys.glmrx"));
  // The data file takes its name only when it is published (at its switch or its close): no
  // empty file stands under it before.
  EXPECT_FALSE(boost::filesystem::exists("sys.glmrh5"));
  // Kept for the comparison after the next call: writing just the XML must leave the data group of
  // the cube in place, or rows appended so far would be cut off.
  auto *dataGroup = cube->getHDF5Group();
  ASSERT_NE(dataGroup, nullptr);
  top->write(true, false);
  EXPECT_TRUE(boost::filesystem::exists("sys.glmrx"));
  EXPECT_EQ(cube->getHDF5Group(), dataGroup);
  // A second full write starts a new data file; the bodies get new data sets.
  cube->append(std::vector<double>(8, 1.0));
  // Starts the data afresh, so the row with 1.0 is dropped. The one row found below is the 2.0
  // appended afterwards.
  top->write();
  cube->append(std::vector<double>(8, 2.0));
  // The cube pointer is still held, but letting go of the top group is enough to close the file.
  top.reset();
  auto back = readTree("sys.glmrx");
  auto c = child<Cube>(back, 0);
  ASSERT_EQ(c->getRows(), 1);
  EXPECT_EQ(c->getRow(0)[0], 2.0);
}

TEST(Group, ReadingWithoutOrWithIncompleteData) {
  TestDirectory dir;
  std::string file = dir / "partial.glmrx";
  {
    // late and lateArrow join the tree after write, so the data file does not know them. The
    // XML-only write at the end names them anyway, which produces the mismatch to be read.
    Tree t(file);
    t.top->write();
    t.cube->append(std::vector<double>(8, 3.0));
    // A group that the data file does not know.
    auto late = make<Group>("late");
    late->addObject(make<Cube>("lateCube"));
    t.top->addObject(late);
    t.top->addObject(make<Arrow>("lateArrow"));
    t.top->write(true, false);
  }
  {
    // This block ends the capture before the next part takes place.
    chronak_test::MessageCapture warn(talvix::Atom::Warn);
    auto top = readTree(file);
    // What the data file lacks is told once, with the reason; nothing for what lies below.
    EXPECT_THAT(warn.get(), HasSubstr("Unable to open the HDF5 Group 'late'. Using 0 for all data. Reason: In element "));
    EXPECT_THAT(warn.get(), HasSubstr("Unable to open the HDF5 Group 'lateArrow'. Using 0 for all data. Reason: "));
    EXPECT_THAT(warn.get(), testing::Not(HasSubstr("lateCube")));
    // The Tree has four first-level children, so late is child 4 and lateArrow child 5.
    auto lateArrow = child<Arrow>(top, 5);
    EXPECT_EQ(lateArrow->getHDF5Group(), nullptr);
    EXPECT_EQ(lateArrow->getRows(), 0);
    // Reading a row without data yields zeros in the usual width instead of an error, even for row
    // 3 of an object that has no rows, as checked below.
    EXPECT_EQ(lateArrow->getRow(0), std::vector<double>(8, 0.0));
    // The gap stays local: objects whose data exists are read as usual.
    EXPECT_EQ(child<Cube>(top, 0)->getRows(), 1);
    auto late = child<Group>(top, 4);
    EXPECT_EQ(late->getHDF5Group(), nullptr);
    EXPECT_EQ(child<Cube>(late, 0)->getHDF5Group(), nullptr);
    EXPECT_EQ(child<Cube>(late, 0)->getRow(3), std::vector<double>(8, 0.0));
  }
  // A data file that is absent altogether is a normal case: the tree loads with six children and
  // no rows, and not even a debug line reports it.
  boost::filesystem::remove(dir / "partial.glmrh5");
  glimra_test::DebugCapture debug;
  auto top = readTree(file);
  EXPECT_THAT(debug.get(), testing::Not(HasSubstr("Unable")));
  EXPECT_EQ(top->getHDF5Group(), nullptr);
  EXPECT_EQ(top->getObjects().size(), 6u);
  EXPECT_EQ(child<Cube>(top, 0)->getRows(), 0);

  // A data file that is no HDF5 file: every object says why it has no data.
  writeFile(dir / "partial.glmrh5", "no HDF5 file");
  chronak_test::MessageCapture warn(talvix::Atom::Warn);
  auto broken = readTree(file);
  EXPECT_EQ(child<Cube>(broken, 0)->getRows(), 0);
  EXPECT_THAT(warn.get(), HasSubstr("Unable to open the HDF5 Group 'cube'. Using 0 for all data. Reason: In element " +
                                    (dir / "partial.glmrh5") + "/cube: The file " + (dir / "partial.glmrh5") +
                                    " cannot be opened as HDF5 file for reading"));
}

TEST(Group, EnvironmentFiles) {
  TestDirectory dir;
  std::string file = dir / "env.glmrx";
  auto top = make<Group>("env");
  top->setEnvironment(true);
  top->setFileName(file);
  top->addObject(make<Cuboid>("floor"));
  // Writes just the XML, since a data file beside an environment file would be an error on
  // reading.
  top->write(true, false);
  auto back = readTree(file);
  EXPECT_TRUE(back->getEnvironment());
  EXPECT_EQ(back->getObjects().size(), 1u);
  // The file is empty, and still the complaint is about its existence and not about its content.
  writeFile(dir / "env.glmrh5", "");
  expectThrowContaining<std::runtime_error>([&] { readTree(file); },
                                            "This XML file is an environment file but a corresponding H5 file exists!");
}

TEST(Group, EvaluatorElementsOfTheHelperNamespaceAreSkipped) {
  TestDirectory dir;
  writeFile(dir / "e.glmrx", "<Group " + glimraNs() + " name=\"t\"><p:evaluator xmlns:p=\"" + Plexary::plexaryURI +
                                 "\">x</p:evaluator><Cube name=\"c\"><length>2</length></Cube></Group>");
  auto top = readTree(dir / "e.glmrx");
  ASSERT_EQ(top->getObjects().size(), 1u);
  EXPECT_EQ(child<Cube>(top, 0)->getLength(), 2);
  // The same local name without a prefix falls into the default namespace. It is then looked up as
  // a class and refused, so the namespace decides and not the name.
  writeFile(dir / "f.glmrx", "<Group " + glimraNs() + " name=\"t\"><evaluator/></Group>");
  expectThrowContaining<Plexary::DOMEvalException>([&] { readTree(dir / "f.glmrx"); }, "No class named evaluator");
}

// One malformed input. The message is a part of the expected text, which leaves room for variable
// pieces such as paths and namespaces.
struct BadFile {
  const char *what;
  std::string body; // children of the root element (or the whole file when it starts with "<?")
  std::string message;
};

TEST(Group, BadFilesGiveErrorsAtTheElement) {
  TestDirectory dir;
  // The target of the external entity in the last case; its content must not show up in an error
  // text.
  writeFile(dir / "secret.txt", "secret");
  // A valid file, so that the include case fails because the element is refused and not because
  // its target is broken.
  writeFile(dir / "other.glmrx", "<Group " + glimraNs() + " name=\"o\"/>");
  const std::string ns = Plexary::glimraURI;
  // The cases go from names and nesting through missing and malformed values to the document as a
  // whole. Where a message starts with "}", the namespace before it has been left out.
  const BadFile cases[] = {
      {"duplicate siblings", "<Cube name=\"a\"><length>1</length></Cube><Cube name=\"a\"><length>1</length></Cube>",
       "A object of name a already exists."},
      {"nested duplicate",
       "<Group name=\"g\"><Cube name=\"x\"><length>1</length></Cube><Cube name=\"x\"><length>1</length></Cube></Group>",
       "A object of name x already exists."},
      {"name with slash", "<Cube name=\"a/b\"><length>1</length></Cube>", "is not allowed"},
      {"name dot dot", "<Group name=\"..\"/>", "is not allowed"},
      {"no name", "<Group/>", "object to add must have a name"},
      {"unknown element", "<Teapot name=\"s\"/>", "No class named Teapot found which is of type Glimra::Object."},
      {"cube without length", "<Cube name=\"c\"/>", "Missing required child element {" + ns + "}length."},
      {"arrow without scaleLength",
       "<Arrow name=\"a\"><diameter>1</diameter><headDiameter>1</headDiameter><headLength>1</headLength>"
       "<type>'line'</type></Arrow>",
       "}scaleLength."},
      {"empty type", "<Arrow name=\"a\"><diameter>1</diameter><headDiameter>1</headDiameter><headLength>1</headLength>"
                     "<type></type><scaleLength>1</scaleLength></Arrow>",
       "Expected a word enclosed in quotes"},
      {"unquoted type", "<CoilSpring name=\"s\"><type>tube</type><numberOfCoils>1</numberOfCoils>"
                        "<springRadius>1</springRadius></CoilSpring>",
       "Expected a word enclosed in quotes (as in 'word') but got 'tube'."},
      {"one quote", "<CoilSpring name=\"s\"><type>'</type><numberOfCoils>1</numberOfCoils>"
                    "<springRadius>1</springRadius></CoilSpring>",
       "but got '''."},
      {"negative count", "<DynamicPointSet name=\"p\"><numberOfVertexPositions>-2</numberOfVertexPositions>"
                         "</DynamicPointSet>",
       "numberOfVertexPositions must lie in [0, 134217727], not -2"},
      {"count not a number", "<DynamicPointSet name=\"p\"><numberOfVertexPositions>2.5</numberOfVertexPositions>"
                             "</DynamicPointSet>",
       "The text '2.5' of element {" + std::string(Plexary::glimraURI) + "}numberOfVertexPositions is not a whole number (as 3)."},
      {"line set without indices", "<DynamicIndexedLineSet name=\"l\"/>", "}indices."},
      {"bad indices", "<DynamicIndexedFaceSet name=\"f\"><indices>[1; x]</indices></DynamicIndexedFaceSet>",
       "'[1; x]' does not contain a int vector."},
      {"cuboid of two", "<Cuboid name=\"c\"><length>[1; 2]</length></Cuboid>",
       "Expected vector of size 3 but got vector of size 2."},
      {"bad colour", "<Cube name=\"c\"><minimalColorValue> 1</minimalColorValue><length>1</length></Cube>",
       "The text ' 1' of element {" + std::string(Plexary::glimraURI) + "}minimalColorValue is not a double."},
      {"xinclude is not followed",
       "<xi:include xmlns:xi=\"http://www.w3.org/2001/XInclude\" href=\"" + (dir / "other.glmrx") + "\"/>",
       "No class named xi:include found"},
      {"wrong root namespace", "<?xml version=\"1.0\"?><Group xmlns=\"http://example.org/Glimra\" name=\"t\"/>",
       "The root element must be of type {" + ns + "}Group"},
      {"wrong root element", "<?xml version=\"1.0\"?><Cube " + glimraNs() + " name=\"t\"/>",
       "The root element must be of type {" + ns + "}Group"},
      {"doctype with entity",
       "<?xml version=\"1.0\"?><!DOCTYPE Group [<!ENTITY s SYSTEM \"file://" + (dir / "secret.txt") +
           "\">]><Group " + glimraNs() + " name=\"&s;\"/>",
       ""},
  };
  int i = 0;
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    // A file of its own for each case (bad0.glmrx, bad1.glmrx and so on) makes the check of the
    // path in the error text meaningful.
    std::string file = dir / ("bad" + std::to_string(i++) + ".glmrx");
    // Bodies that start with an XML declaration are complete documents; the others are put inside
    // a valid root group.
    writeFile(file, c.body.rfind("<?", 0) == 0 ? c.body : "<Group " + glimraNs() + " name=\"t\">" + c.body + "</Group>");
    // Caught by hand because several properties of one exception are checked, and so that a wrong
    // exception type is recorded and the loop goes on with the next case.
    try {
      readTree(file);
      ADD_FAILURE() << "no error";
    } catch (const Plexary::DOMEvalException &ex) {
      // getMessage holds the bare message, while what() adds the place, so the file name is looked
      // for in the latter.
      EXPECT_THAT(ex.getMessage(), HasSubstr(c.message));
      EXPECT_THAT(std::string(ex.what()), HasSubstr(file)) << "located in the file";
      EXPECT_THAT(std::string(ex.what()), testing::Not(HasSubstr("secret")));
    } catch (const std::exception &ex) {
      ADD_FAILURE() << "not a DOMEvalException: " << ex.what();
    }
  }
}

TEST(Group, ForwardingNeedsADataFile) {
  auto g = make<Group>("g");
  // Requesting a flush without a data file does nothing, unlike the three calls below, which
  // throw.
  EXPECT_NO_THROW(g->requestFlush());
  expectThrowContaining<std::runtime_error>([&] { g->enableSWMR(); }, "has no data file");
  expectThrowContaining<std::runtime_error>([&] { g->refresh(); }, "has no data file");
  expectThrowContaining<std::runtime_error>([&] { g->flushIfRequested(); }, "has no data file");
  auto parent = make<Group>("p");
  parent->addObject(g);
  // g now has a parent, but one without data, so there is nowhere to create its data group.
  expectThrowContaining<std::runtime_error>([&] { g->createHDF5File(); }, "has no parent group with HDF5 data");
  auto orphan = make<Group>("o");
  // This group has neither a parent nor a file name, so it cannot open a data file.
  expectThrowContaining<std::runtime_error>([&] { orphan->openHDF5File(); },
                                            "This Group is not a top level group, something is wrong.");
}

TEST(Group, BodiesThatOutliveTheirGroupDoNotTouchTheClosedFile) {
  TestDirectory dir;
  // Declared outside the block so that these three survive the Tree, and with it the top group.
  std::shared_ptr<Cube> cube;
  std::shared_ptr<Arrow> arrow;
  std::shared_ptr<DynamicIndexedLineSet> lines;
  {
    Tree t(dir / "life.glmrx");
    t.top->write();
    cube = t.cube;
    arrow = t.arrow;
    lines = t.lines;
    cube->append(std::vector<double>(8, 1.0));
  }
  // The group (and with it the data file and its object tree) is gone; the bodies are not.
  for (auto &f : std::vector<std::function<void()>>{[&] { cube->append(std::vector<double>(8, 1.0)); },
                                                    [&] { arrow->append(std::vector<double>(8, 1.0)); },
                                                    [&] { lines->append(std::vector<double>(9, 1.0)); }})
    expectThrowContaining<std::runtime_error>(f, "the data file of this object is closed");
  // Appending fails loudly, but reading behaves as for an object without data: no rows, zeros and
  // a null group.
  EXPECT_EQ(cube->getRows(), 0);
  EXPECT_EQ(cube->getRow(0), std::vector<double>(8, 0.0));
  EXPECT_EQ(cube->getHDF5Group(), nullptr);
  auto back = readTree(dir / "life.glmrx");
  // The row from before the closing is there, and the refused one left no trace.
  EXPECT_EQ(child<Cube>(back, 0)->getRows(), 1);
}

TEST(Group, CopiesMadeAfterTheDataSetExistsDoNotAppendToIt) {
  TestDirectory dir;
  {
    Tree t(dir / "copy.glmrx");
    t.top->write();
    t.cube->append(std::vector<double>(8, 1.0));
    // Copied through an Object pointer, whereas the spring and the line set are copied as their
    // own classes. In all three cases the source already has a data set.
    auto cubeCopy = ObjectFactory::create<Object>(std::shared_ptr<Object>(t.cube));
    auto springCopy = ObjectFactory::create<CoilSpring>(t.spring);
    auto linesCopy = ObjectFactory::create<DynamicIndexedLineSet>(t.lines);
    expectThrowContaining<std::runtime_error>(
        [&] { std::static_pointer_cast<Cube>(cubeCopy)->append(std::vector<double>(8, 2.0)); },
        "can not append data to the data set of another object");
    expectThrowContaining<std::runtime_error>([&] { springCopy->append(std::vector<double>(8, 2.0)); },
                                              "can not append data to the data set of another object");
    expectThrowContaining<std::runtime_error>([&] { linesCopy->append(std::vector<double>(9, 2.0)); },
                                              "can not append data to the data set of another object");
    // The source still appends; a renamed copy added to a group gets data of its own.
    t.cube->append(std::vector<double>(8, 3.0));
    cubeCopy->setName("cube2");
    // The copy needs a parent with a data group first; createHDF5File then makes its own group and
    // data set below sub, and appending works from there on.
    t.sub->addObject(cubeCopy);
    cubeCopy->createHDF5File();
    std::static_pointer_cast<Cube>(cubeCopy)->append(std::vector<double>(8, 4.0));
  }
  auto back = readTree(dir / "copy.glmrx");
  auto cube = child<Cube>(back, 0);
  // The two rows are 1.0 and 3.0. The 2.0 was refused, and the 4.0 went to the data set of cube2.
  ASSERT_EQ(cube->getRows(), 2);
  EXPECT_EQ(cube->getRow(1)[0], 3.0);
}

}
