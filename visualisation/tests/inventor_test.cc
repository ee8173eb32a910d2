// Inventor bodies and screen annotations: file names across directories, the annotation's
// columns.

#include <boost/filesystem/operations.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include "timeseries/file.h"
#include "timeseries/vector_serie.h"
#include "visualisation/group.h"
#include "visualisation/iv_body.h"
#include "visualisation/iv_screen_annotation.h"
#include "visualisation/object_factory.h"
#include "visualisation/path.h"
#include "visualisation/tests/glimra_test_util.h"

using namespace Glimra;
using glimra_test::Snippet;
using glimra_test::TestDirectory;
using glimra_test::expectThrowContaining;
using glimra_test::glimraNs;
using testing::HasSubstr;
namespace bfs = boost::filesystem;

namespace {

// Checks how Inventor bodies, screen annotations and paths take their values from XML and write
// them back, and how data rows go through the HDF5 file of the top group. Scenes are set up in a
// temporary directory, as XML text or from objects, then read or written and compared. Rows need a
// fixed order: the object is added to a group that has a file name, the group is written, and
// append works only after that. The file name test also switches the working directory of the
// whole process, which a scope guard puts back.
struct WorkingDirectory {
  // Initialised before the constructor body runs, so it holds the directory in force before the
  // switch. Reading it after the switch would make the destructor restore the wrong place.
  bfs::path old = bfs::current_path();
  explicit WorkingDirectory(const bfs::path &p) { bfs::current_path(p); }
  // Runs on an early return from a failed ASSERT and on an exception too, so later tests do not
  // start in a directory that belongs to this one. Nested guards unwind from the inside out.
  ~WorkingDirectory() { bfs::current_path(old); }
};

// The name is set first because read takes no argument and finds the document through it.
std::shared_ptr<Group> readTree(const std::string &file) {
  auto g = ObjectFactory::create<Group>();
  g->setFileName(file);
  g->read();
  return g;
}

// A scene at <root>/x/scene.glmrx naming 'model.iv' and '/models/a.iv'.
TEST(Inventor, FileNamesAreReadRelativeToTheDocumentAndWrittenRelativeToTheOutput) {
  TestDirectory root;
  // The expected values are compared as strings, so links in the temporary path are resolved up
  // front. Otherwise two spellings of one directory could fail to match.
  bfs::path dir = bfs::canonical(root.path());
  bfs::create_directories(dir / "x");
  bfs::create_directories(dir / "y");
  bfs::create_directories(dir / "other");
  jorvak_test::writeFile((dir / "x" / "scene.glmrx").string(),
                         "<Group " + glimraNs() + " name='top'>"
                         "<IvBody name='rel'><ivFileName>'model.iv'</ivFileName></IvBody>"
                         "<IvBody name='abs'><ivFileName>'/models/a.iv'</ivFileName></IvBody>"
                         "<IvScreenAnnotation name='note'><ivFileName>'model.iv'</ivFileName></IvScreenAnnotation>"
                         "</Group>");
  struct Case {
    bfs::path cwd;
    // A file below the working directory is expected as a relative name, any other as an absolute
    // one. From dir the result is x/model.iv; from dir/other it is the full path and not
    // ../x/model.iv.
    std::string expected;
  } cases[] = {{dir, "x/model.iv"}, {dir / "other", (dir / "x" / "model.iv").string()}};
  for (auto &c : cases) {
    SCOPED_TRACE(c.cwd.string());
    WorkingDirectory wd(c.cwd);
    auto g = readTree((dir / "x" / "scene.glmrx").string());
    auto rel = std::dynamic_pointer_cast<IvBody>(g->getObjects().at(0));
    auto abs = std::dynamic_pointer_cast<IvBody>(g->getObjects().at(1));
    auto note = std::dynamic_pointer_cast<IvScreenAnnotation>(g->getObjects().at(2));
    ASSERT_TRUE(rel && abs && note);
    EXPECT_EQ(rel->getIvFileName(), c.expected);
    EXPECT_EQ(note->getIvFileName(), c.expected);
    // An absolute name stays as it is under both working directories.
    EXPECT_EQ(abs->getIvFileName(), "/models/a.iv");
    EXPECT_TRUE(rel->getIvContent().empty());
  }
  // Written into another directory, the names still designate the same file.
  WorkingDirectory wd(dir);
  auto g = readTree((dir / "x" / "scene.glmrx").string());
  // Changing the file name of the loaded tree moves the base for relative names: seen from y, the
  // model in x becomes ../x/model.iv.
  g->setFileName((dir / "y" / "out.glmrx").string());
  g->write(true, false);
  std::string out = glimra_test::readFile((dir / "y" / "out.glmrx").string());
  EXPECT_THAT(out, HasSubstr("<ivFileName>'../x/model.iv'</ivFileName>"));
  EXPECT_THAT(out, HasSubstr("<ivFileName>'/models/a.iv'</ivFileName>"));
  // Back in the model's own directory, the same tree writes the bare name again, so the first
  // write did not alter the stored name.
  g->setFileName((dir / "x" / "same.glmrx").string());
  g->write(true, false);
  EXPECT_THAT(glimra_test::readFile((dir / "x" / "same.glmrx").string()), HasSubstr("<ivFileName>'model.iv'</ivFileName>"));
  {
    // Reading from outside x gives the absolute path, which shows that ../x/model.iv was resolved
    // against y, where the document lies, and not against the working directory.
    WorkingDirectory elsewhere(dir / "other");
    auto back = readTree((dir / "y" / "out.glmrx").string());
    EXPECT_EQ(std::dynamic_pointer_cast<IvBody>(back->getObjects().at(0))->getIvFileName(), (dir / "x" / "model.iv").string());
  }
}

TEST(IvBody, XMLForm) {
  auto b = ObjectFactory::create<IvBody>();
  std::string xml = glimra_test::writtenXML(*b);
  // With neither source set, an empty ivContent is written straight after scaleFactor, with no
  // ivFileName between them.
  EXPECT_THAT(xml, testing::EndsWith("<scaleFactor>1</scaleFactor>\n  <ivContent>''</ivContent>\n"
                                     "  <creaseEdges>-1</creaseEdges>\n  <boundaryEdges>0</boundaryEdges>\n</IvBody>"));
  // Only the exact texts true and 1 switch the flag on. Other spellings, even with a leading
  // blank, read as false and raise no error.
  for (auto &[text, on] : std::vector<std::pair<std::string, bool>>{
           {"true", true}, {"1", true}, {"True", false}, {"yes", false}, {"0", false}, {" true", false}}) {
    SCOPED_TRACE(text);
    Snippet s("<IvBody " + glimraNs() + " name='b'><boundaryEdges>" + text + "</boundaryEdges></IvBody>");
    auto r = ObjectFactory::create<IvBody>();
    r->initializeUsingXML(s.root());
    EXPECT_EQ(r->getBoundaryEdges(), on);
  }
  // Gives both sources at once and mixes the two kinds of removeNodes elements, to pin down which
  // source wins and how the lists are collected.
  Snippet s("<IvBody " + glimraNs() + " name='b'><ivFileName>'/a.iv'</ivFileName><ivContent>'#Inventor V2.1 ascii'</ivContent>"
            "<creaseEdges>0.5</creaseEdges><removeNodesByName>'n1'</removeNodesByName><removeNodesByType>'t'</removeNodesByType>"
            "<removeNodesByName>'n2'</removeNodesByName><removeNodesByName>\"n3\"</removeNodesByName></IvBody>");
  auto r = ObjectFactory::create<IvBody>();
  r->initializeUsingXML(s.root());
  // The content wins over the file name when both are present, and the name is left empty.
  EXPECT_EQ(r->getIvFileName(), "");
  EXPECT_EQ(r->getIvContent(), "#Inventor V2.1 ascii");
  EXPECT_EQ(r->getCreaseEdges(), 0.5);
  // The names keep document order although a removeNodesByType stands between them, and double
  // quotes work like single ones.
  EXPECT_EQ(r->getRemoveNodesByName(), (std::vector<std::string>{"n1", "n2", "n3"}));
  EXPECT_THAT(glimra_test::writtenXML(*r),
              HasSubstr("<removeNodesByName>'n1'</removeNodesByName>\n  <removeNodesByName>'n2'</removeNodesByName>\n"
                        "  <removeNodesByName>'n3'</removeNodesByName>\n  <removeNodesByType>'t'</removeNodesByType>"));
  // Each setter clears the other source, so a body never holds a file name and content together.
  r->setIvFileName("f.iv");
  EXPECT_EQ(r->getIvContent(), "");
  r->setIvContent("c");
  EXPECT_EQ(r->getIvFileName(), "");
  // An empty text must still be written as a pair of quotes; an element without them is an error,
  // not an empty string.
  Snippet bad("<IvBody " + glimraNs() + " name='b'><ivContent></ivContent></IvBody>");
  expectThrowContaining<Plexary::DOMEvalException>([&] { ObjectFactory::create<IvBody>()->initializeUsingXML(bad.root()); },
                                                   "Expected a text enclosed in quotes");
}

TEST(IvScreenAnnotation, ColumnsAndXMLForm) {
  TestDirectory dir;
  auto note = ObjectFactory::create<IvScreenAnnotation>();
  note->setName("note");
  note->setColumnLabels({"x", "y"});
  // The environment state follows from the labels: with columns the annotation carries rows, with
  // an empty list it is an environment object.
  EXPECT_FALSE(note->getEnvironment());
  auto env = ObjectFactory::create<IvScreenAnnotation>();
  env->setName("env");
  env->setColumnLabels({});
  EXPECT_TRUE(env->getEnvironment());
  auto top = ObjectFactory::create<Group>();
  top->setName("top");
  top->setFileName(dir / "a.glmrx");
  auto sub = ObjectFactory::create<Group>();
  sub->setName("sub");
  top->addObject(note);
  top->addObject(sub);
  sub->addObject(env);
  // Writing creates the series note/data, labelled with the columns. The append below relies on
  // it.
  top->write();
  auto *serie = top->getHDF5File()->openChildObject<H5::VectorSerie<double>>("note/data");
  EXPECT_EQ(serie->getColumnLabel(), (std::vector<std::string>{"x", "y"}));
  note->append(std::vector<double>{1, 2});
  expectThrowContaining<std::runtime_error>([&] { note->append(std::vector<double>{1, 2, 3}); },
                                            "IvScreenAnnotation: The dimension does not match (append: 3, columns: 2)");
  // The empty row would match the zero columns, so it is the environment check that rejects it and
  // not the size check.
  expectThrowContaining<std::runtime_error>([&] { env->append(std::vector<double>{}); },
                                            "IvScreenAnnotation: Cannot append data to an environment object");
  EXPECT_EQ(env->getRows(), 0);
  EXPECT_TRUE(env->getRow(0).empty());
  // A copy made after the series exists does not append into it.
  auto copy = std::static_pointer_cast<IvScreenAnnotation>(ObjectFactory::create<Object>(std::shared_ptr<Object>(note)));
  EXPECT_THROW(copy->append(std::vector<double>{5, 6}), std::runtime_error);
  top->getHDF5File()->flush();
  // Just the first append counts: neither the row of three values nor the one sent to the copy
  // left anything in the series.
  EXPECT_EQ(note->getRows(), 1);
  EXPECT_EQ(note->getRow(0), (std::vector<double>{1, 2}));

  Snippet s("<IvScreenAnnotation " + glimraNs() + " name='n' environment='true'><scale1To1At>[0.5; 0.25]</scale1To1At>"
            "<ivFileName>'/f.iv'</ivFileName><ivContent>'c'</ivContent><columnLabel>'a'</columnLabel><other/>"
            "<columnLabel>'b'</columnLabel></IvScreenAnnotation>");
  auto r = ObjectFactory::create<IvScreenAnnotation>();
  r->initializeUsingXML(s.root());
  // Giving scale1To1At is enough to turn the 1:1 scaling on.
  EXPECT_TRUE(r->getScale1To1());
  EXPECT_EQ(r->getScale1To1At(), (std::vector<double>{0.5, 0.25}));
  EXPECT_EQ(r->getIvFileName(), "");
  // Labels are gathered across the unrelated element between them.
  EXPECT_EQ(r->getColumnLabels(), (std::vector<std::string>{"a", "b"}));
  // The labels override the attribute environment='true' in the snippet.
  EXPECT_FALSE(r->getEnvironment());
  // Without a series, any row reads as zeros, one per label, instead of failing on the index.
  EXPECT_EQ(r->getRow(3), (std::vector<double>{0, 0}));
  EXPECT_THAT(glimra_test::writtenXML(*r), HasSubstr("<scale1To1At>[0.5; 0.25]</scale1To1At>\n  <ivContent>'c'</ivContent>\n"
                                                     "  <columnLabel>'a'</columnLabel>\n  <columnLabel>'b'</columnLabel>"));
  EXPECT_THAT(glimra_test::writtenXML(*ObjectFactory::create<IvScreenAnnotation>()), HasSubstr("<ivContent>''</ivContent>"));
  Snippet bad("<IvScreenAnnotation " + glimraNs() + " name='n'><scale1To1At>[1;2;3]</scale1To1At></IvScreenAnnotation>");
  expectThrowContaining<Plexary::DOMEvalException>(
      [&] { ObjectFactory::create<IvScreenAnnotation>()->initializeUsingXML(bad.root()); },
      "Expected vector of size 2 but got vector of size 3.");
}

}

namespace {

TEST(Path, ColumnsColourAndRows) {
  TestDirectory dir;
  auto path = ObjectFactory::create<Path>();
  path->setName("p");
  EXPECT_EQ(path->getRows(), 0);
  // Before a series exists a row is four zeros, one each for Time, x, y and z, whatever the index.
  EXPECT_EQ(path->getRow(7), std::vector<double>(4, 0.0));
  // The size of four is right here, so the error comes from the missing series.
  expectThrowContaining<std::runtime_error>([&] { path->append(std::vector<double>(4, 0.0)); },
                                            "can not append data to an environment object");
  EXPECT_THAT(glimra_test::writtenXML(*path), HasSubstr("<color>[1; 1; 1]</color>"));
  expectThrowContaining<std::runtime_error>([&] { path->setColor(std::vector<double>{1, 2}); }, "the dimension does not match");
  path->setColor(0.25, 0.5, 1);
  auto top = ObjectFactory::create<Group>();
  top->setName("top");
  top->setFileName(dir / "p.glmrx");
  top->addObject(path);
  top->write();
  EXPECT_EQ(top->getHDF5File()->openChildObject<H5::VectorSerie<double>>("p/data")->getColumnLabel(),
            (std::vector<std::string>{"Time", "x", "y", "z"}));
  // Sizes just below and just above the four columns are both refused, so neither padding nor
  // truncation takes place.
  for (std::size_t n : {3u, 5u})
    expectThrowContaining<std::runtime_error>([&] { path->append(std::vector<double>(n, 0.0)); }, "the dimension does not match");
  path->append(std::vector<double>{0.5, 1, 2, 3});
  // The writing group is let go before the same file is opened for reading.
  top.reset();
  auto back = readTree(dir / "p.glmrx");
  auto p = std::dynamic_pointer_cast<Path>(back->getObjects().at(0));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->getColor(), (std::vector<double>{0.25, 0.5, 1}));
  // The single row also confirms that the refused appends of 3 and 5 values stored nothing.
  ASSERT_EQ(p->getRows(), 1);
  EXPECT_EQ(p->getRow(0), (std::vector<double>{0.5, 1, 2, 3}));
  for (auto &[text, size] : std::vector<std::pair<std::string, std::string>>{{"[0.5; 1]", "2"}, {"[0.5; 1; 1; 1]", "4"}}) {
    Snippet s("<Path " + glimraNs() + " name='p'><color>" + text + "</color></Path>");
    expectThrowContaining<Plexary::DOMEvalException>([&] { p->initializeUsingXML(s.root()); },
                                                     "Expected vector of size 3 but got vector of size " + size + ".");
  }
  // A colour of the wrong size is rejected before it is stored, so the old value outlives both
  // failed reads.
  EXPECT_EQ(p->getColor(), (std::vector<double>{0.25, 0.5, 1}));
}

}
