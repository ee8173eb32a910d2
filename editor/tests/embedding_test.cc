// Elements found in the document, given inline or through Embed references, become items:
// referenced files are read once and shared, references are resolved against the file that
// holds them (symbolic links and URL characters in names included), expressions are left to
// the preprocessor, a missing file gives no item and one warning after the load; items built
// into another context than the window's fill that one.
#include "editor/core/embed.h"
#include "editor/core/file_item_data.h"
#include "editor/core/parameter.h"
#include "editor/tests/model_fixture.h"
#include <filesystem>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest/QTest>

using namespace JorvakGUI;
using namespace jorvakgui_test;
using xercesc::DOMElement;

namespace {

// Fixture for the tests below. Each test writes its files under dir, builds items from a small
// document, and then inspects the items together with the window's file list and element registry.
class EmbeddingTest : public ModelTest {
  protected:
    //! A group element with the objects given, read into a Group.
    std::unique_ptr<Group> group(const std::string &file, const std::string &objects) {
      // The objects text is pasted in unchanged, so callers must pass well-formed XML. Relative
      // references in it are looked up from the folder of the file named here.
      DOMElement *g = document(file, "<Group" + xmlns() + " name='g'><frames/><contours/><groups/><objects>" +
                                       objects + "</objects><links/><constraints/><observers/></Group>")
                        ->getDocumentElement();
      // The item is owned before create() runs, so when a load throws, the half-built group is
      // destroyed during unwinding. UnreadableFileIsAnErrorOfTheLoad depends on this when it
      // expects an empty registry.
      auto item = std::make_unique<Group>();
      item->setXMLElement(g);
      item->create();
      return item;
    }
    void body(const std::string &file, const std::string &name = "b") {
      // The folder has to exist before the file can be written: "sub/b.jvkmx" first makes dir/sub.
      // For a plain name the parent is dir itself, and creating an existing folder does nothing.
      std::filesystem::create_directories(std::filesystem::path(dir / file).parent_path());
      jorvak_test::writeFile(dir / file, "<RigidBody" + xmlns() + " name='" + name + "'/>");
    }
    //! Closes every message box that opens while the events are processed; returns how many.
    int boxesShownByEvents() {
      int boxes = 0;
      QTimer closer;
      // A box run with exec() spins its own event loop and would hold up the test until someone
      // closes it. The timer also fires inside that loop, so the box is accepted from there.
      // Accepting hides it, so the next tick does not count it again.
      QObject::connect(&closer, &QTimer::timeout, [&boxes] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
          ++boxes;
          lastBoxText = box->text();
          box->accept();
        }
      });
      closer.start(10);
      // Twenty rounds with a wait of 5 ms each last at least 100 ms, which gives the 10 ms timer
      // several ticks. The full time is spent even when no box opens, so a result of 0 means none
      // came up in that span.
      for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(5);
      }
      return boxes;
    }
    // Holds the text after the box is gone. It is static and not cleared between tests, so check
    // the returned count before relying on it.
    static inline QString lastBoxText;
};

TEST_F(EmbeddingTest, InlineAndWrappedElements) {
  auto g = group("g.xml", "<RigidBody name='plain'/>"
                          "<pv:Embed><pv:Parameter><pv:scalarParameter name='m'>1</pv:scalarParameter></pv:Parameter>"
                          "<RigidBody name='wrapped'/></pv:Embed>");
  ASSERT_EQ(g->getNumberOfObjects(), 2);
  Object *plain = g->getObject(0), *wrapped = g->getObject(1);
  EXPECT_EQ(plain->getName(), "plain");
  EXPECT_EQ(plain->getEmbedXMLElement(), nullptr);
  EXPECT_EQ(plain->getNumberOfParameters(), 0);
  EXPECT_EQ(wrapped->getName(), "wrapped");
  EXPECT_TRUE(isEmbedElement(wrapped->getEmbedXMLElement()));
  ASSERT_EQ(wrapped->getNumberOfParameters(), 1);
  EXPECT_EQ(wrapped->getParameter(0)->getName(), "m");
  EXPECT_EQ(wrapped->getParent(), g.get());
}

TEST_F(EmbeddingTest, ReferencedFileIsReadOnceAndShared) {
  body("sub/b.jvkmx");
  auto g = group("g.xml", "<pv:Embed href='sub/b.jvkmx'/><pv:Embed href='sub/b.jvkmx'/>");
  ASSERT_EQ(window.getFiles().size(), 1u);
  EXPECT_EQ(window.parsedFiles, 1);
  FileItemData *file = window.getFiles()[0];
  // The value is the number of items using the file: two references give "2", while the single
  // reference in the context test further down gives "1".
  EXPECT_EQ(file->getValue(), "2");
  EXPECT_EQ(file->getName(), "sub/b.jvkmx");
  EXPECT_EQ(file->getType(), "RigidBody");
  // The same pointer, not an equal copy: the object works directly on the root element of the
  // shared file.
  EXPECT_EQ(g->getObject(0)->getXMLElement(), file->getXMLElement());
  EXPECT_TRUE(g->getObject(0)->hasReference());
  // The mark is set on the shared file after both objects were built, yet the second object's
  // reference gains the "*". The text therefore follows the file's present state.
  file->setModified(true);
  EXPECT_EQ(g->getObject(1)->getReference(), "sub/b.jvkmx*");
  // Reading added nothing to the wrappers (no empty Parameter).
  EXPECT_FALSE(g->getObject(0)->getEmbedXMLElement()->hasChildNodes());
  // Destroying the group releases both uses, and the file item goes with the last of them.
  g.reset();
  EXPECT_TRUE(window.getFiles().empty());
}

TEST_F(EmbeddingTest, ExpressionsAreLeftAsTheyAre) {
  // The braces are tried in a leading folder, after a backslash and as the last path segment, so
  // detection may not depend on position, separator or extension.
  for (const char *href : {"{d}/x.jvkmx", "dir\\{d}/x.jvkmx", "a/{d}"}) {
    SCOPED_TRACE(href);
    auto g = group("g.xml", std::string("<pv:Embed href='") + href + "'/>");
    ASSERT_EQ(g->getNumberOfObjects(), 1);
    auto *fallback = dynamic_cast<UnknownObject *>(g->getObject(0));
    ASSERT_NE(fallback, nullptr);
    EXPECT_TRUE(isEmbedElement(fallback->getXMLElement())) << "the fallback holds the wrapper";
    EXPECT_EQ(fallback->getName(), "<unhandled array/pattern>");
    EXPECT_TRUE(EmbedWarnings::take().empty());
    EXPECT_TRUE(window.getFiles().empty());
  }
}

TEST_F(EmbeddingTest, MissingFilesWarnOnceAfterTheLoad) {
  auto g = group("g.xml", "<pv:Embed href='missing.jvkmx'/><pv:Embed parameterHref='nope.xml' href='missing.jvkmx'/>");
  // An element no item can be made for has no row and stays in the document (the runner's
  // copy is paired with the items by identity).
  ASSERT_EQ(g->getNumberOfObjects(), 0);
  DOMElement *first = g->getXMLObjects()->getFirstElementChild();
  ASSERT_TRUE(isEmbedElement(first));
  ASSERT_TRUE(isEmbedElement(first->getNextElementSibling()));
  // Building from the same wrapper again gives null instead of throwing. This happens before
  // events are processed, so its warning must join the same box.
  EXPECT_EQ(Embed<Object>::create(first, g.get()), nullptr);
  // Several failed lookups have piled up by now, but they are shown together in one box, and only
  // once the event loop runs.
  EXPECT_EQ(boxesShownByEvents(), 1);
  EXPECT_TRUE(lastBoxText.contains("'missing.jvkmx'"));
  EXPECT_TRUE(lastBoxText.contains("'nope.xml'"));
  EXPECT_TRUE(lastBoxText.startsWith(
    "The imported/referenced model file has a reference to another file which cannot be found:\n\n'"));
}

TEST_F(EmbeddingTest, ReferencesResolveAgainstTheFileThatHoldsThem) {
  body("sub/c.jvkmx", "inner");
  jorvak_test::writeFile(dir / "sub/b.jvkmx",
                         "<Group" + xmlns() + " name='b'><frames/><contours/><groups/><objects><pv:Embed href='c.jvkmx'/>"
                                              "</objects><links/><constraints/><observers/></Group>");
  // A decoy next to g.xml and top.xml. If the "c.jvkmx" inside sub/b.jvkmx were resolved against
  // the outer document, the object would be called "wrong" instead of "inner".
  body("c.jvkmx", "wrong");
  std::filesystem::create_directories(dir / "real");
  std::filesystem::create_symlink(dir / "real", dir / "link");
  body("real/c.jvkmx", "through the link");
  jorvak_test::writeFile(dir / "real/d.jvkmx",
                         "<Group" + xmlns() + " name='d'><frames/><contours/><groups/><objects><pv:Embed href='c.jvkmx'/>"
                                              "</objects><links/><constraints/><observers/></Group>");
  // In a URL "#" starts a fragment, "?" starts a query and "%41" stands for "A". A path treated as
  // an unescaped URL would be cut short or end up in "a#b A?", where the decoy is named "decoded
  // name".
  std::filesystem::create_directories(dir / "a#b %41?");
  std::filesystem::create_directories(dir / "a#b A?");
  body("a#b %41?/e.jvkmx", "odd name");
  body("a#b A?/e.jvkmx", "decoded name");
  jorvak_test::writeFile(dir / "a#b %41?/g.xml",
                         "<Group" + xmlns() + " name='o'><frames/><contours/><groups/><objects><pv:Embed href='e.jvkmx'/>"
                                              "</objects><links/><constraints/><observers/></Group>");
  const std::string abs = dir / "sub/c.jvkmx";
  auto g = group("g.xml", "<pv:Embed href='sub/b.jvkmx'/><pv:Embed href='" + abs + "'/>");
  std::unique_ptr<Group> outer(new Group);
  DOMElement *top = document("top.xml", "<Group" + xmlns() + " name='t'><frames/><contours/><groups>"
                                          "<pv:Embed href='sub/b.jvkmx'/><pv:Embed href='link/d.jvkmx'/>"
                                          "<pv:Embed href='a#b %41?/g.xml'/></groups><objects/><links/><constraints/>"
                                          "<observers/></Group>")->getDocumentElement();
  outer->setXMLElement(top);
  outer->create();
  ASSERT_EQ(outer->getNumberOfGroups(), 3);
  // Expected object of each group in order: through sub/b.jvkmx, through link/d.jvkmx, and through
  // the folder with URL characters.
  const QString names[] = {"inner", "through the link", "odd name"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(outer->getGroup(i)->getNumberOfObjects(), 1);
    EXPECT_EQ(outer->getGroup(i)->getObject(0)->getName(), names[i]);
  }
  // The group file as an object has no row; the absolute reference is used as it is.
  ASSERT_EQ(g->getNumberOfObjects(), 1);
  EXPECT_EQ(g->getObject(0)->getName(), "inner") << "an absolute href is used as it is";
  // Covers both loads: no reference was reported missing, not even the group file listed among the
  // objects.
  EXPECT_TRUE(EmbedWarnings::take().empty());
}

TEST_F(EmbeddingTest, UnreadableFileIsAnErrorOfTheLoad) {
  // The b element is closed by the end tag of r, so the file exists but is not well-formed. Unlike
  // a missing file, this throws instead of leaving a warning.
  jorvak_test::writeFile(dir / "bad.jvkmx", "<r><a>k</a><b>x</r>");
  // The inner handler checks the message and rethrows, so EXPECT_THROW still sees the exception.
  // Another exception type would skip the handler and fail the outer check.
  EXPECT_THROW(
    try { group("g.xml", "<pv:Embed href='bad.jvkmx'/>"); } catch (const std::runtime_error &ex) {
      EXPECT_EQ(std::string(ex.what()), "Unable to load or parse XML file: " + dir / "bad.jvkmx");
      throw;
    },
    std::runtime_error);
  EXPECT_EQ(window.getElementRegistry().size(), 0u) << "nothing of the half-read group is left";
}

TEST_F(EmbeddingTest, ABadParameterLeavesNoItemBehind) {
  body("b.jvkmx");
  // Well-formed XML with a parameter element that is not known. As b.jvkmx itself is readable, the
  // failure comes from the parameters.
  jorvak_test::writeFile(dir / "p.xml", "<pv:Parameter" + xmlns() + "><pv:unknownParameter/></pv:Parameter>");
  DOMElement *w = document("g.xml", "<objects" + xmlns() + "><pv:Embed href='b.jvkmx' parameterHref='p.xml'/></objects>")
                    ->getDocumentElement()->getFirstElementChild();
  // Called directly with no parent, so no surrounding group could clean up after the failed item.
  EXPECT_THROW(Embed<Object>::create(w, nullptr), std::runtime_error);
  EXPECT_EQ(window.getElementRegistry().size(), 0u);
  EXPECT_TRUE(window.getFiles().empty()) << "the files go with the item that was not made";
}

TEST_F(EmbeddingTest, ItemsBuiltIntoAnotherContextFillItAndLeaveTheWindowsOwn) {
  body("b.jvkmx");
  auto shown = group("g.xml", "<pv:Embed href='b.jvkmx'/>");
  ASSERT_EQ(window.getFiles().size(), 1u);
  FileItemData *shownFile = window.getFiles()[0];
  const ElementRegistry &own = window.getElementRegistry();
  // Size and counter are noted before the second build, to show afterwards that it neither
  // registered items here nor used up IDs.
  const std::size_t ownIDs = own.size();
  const int ownCounter = own.getCounter();
  ProjectContext fresh;
  {
    // New items and files go into fresh while this guard lives. Fresh is declared outside the
    // block, so it outlives both the guard and the items.
    const FakeMainWindow::BuildingInto into(window, fresh);
    auto built = group("h.xml", "<pv:Embed href='b.jvkmx'/><RigidBody name='c'/>");
    ASSERT_EQ(built->getNumberOfObjects(), 2);
    // The other project's item would go with that project.
    ASSERT_EQ(fresh.files.size(), 1u);
    EXPECT_NE(fresh.files[0], shownFile) << "a project being built reads its files for itself";
    EXPECT_EQ(fresh.files[0]->getValue(), "1");
    // The casts give the braced list a single element type, which the loop needs because the
    // pointers are of type Group and Object.
    for (Element *e : {static_cast<Element *>(built.get()), static_cast<Element *>(built->getObject(0)),
                       static_cast<Element *>(built->getObject(1))})
      EXPECT_EQ(fresh.ids.find(e->getID()), e) << e->getName().toStdString();
    // Destroyed while the guard is still in place, so the checks below show that the items and
    // their file leave fresh.
    built.reset();
    EXPECT_TRUE(fresh.files.empty());
    EXPECT_EQ(fresh.ids.size(), 0u);
  }
  EXPECT_EQ(window.getFiles(), std::vector<FileItemData *>{shownFile});
  EXPECT_EQ(shownFile->getValue(), "1");
  EXPECT_EQ(own.size(), ownIDs);
  EXPECT_EQ(own.getCounter(), ownCounter);
  // Looking up the IDs must still give the window's own items, even if the other context handed
  // out equal IDs.
  EXPECT_EQ(own.find(shown->getID()), shown.get());
  EXPECT_EQ(own.find(shown->getObject(0)->getID()), shown->getObject(0));
}

TEST_F(EmbeddingTest, RunCopyInlinesReferencesAndKeepsAnUnusedParameterHref) {
  body("b.jvkmx");
  jorvak_test::writeFile(dir / "p.xml", "<pv:Parameter" + xmlns() + "/>");
  auto g = group("g.xml", "<pv:Embed href='b.jvkmx' parameterHref='p.xml'/>");
  Object *b = g->getObject(0);
  // A second parse of the same wrapper plays the run copy, so the element changed below is not the
  // one the object was built from.
  auto *copyDoc = document("copy.xml", "<objects" + xmlns() + "><pv:Embed href='b.jvkmx' parameterHref='p.xml'/></objects>");
  DOMElement *e = copyDoc->getDocumentElement()->getFirstElementChild();
  // Works on the copy's wrapper and returns the element that takes the place of the reference. The
  // href goes because the content is now inline, while parameterHref stays, its file holding no
  // parameters.
  DOMElement *r = b->processIDAndHref(e);
  EXPECT_EQ(Plexary::wrapElement(r)->getTagName(), JORVAK % "RigidBody");
  EXPECT_FALSE(Plexary::wrapElement(e)->hasAttribute("href"));
  EXPECT_TRUE(Plexary::wrapElement(e)->hasAttribute("parameterHref"));
  // The inlined element records the full path of the file it came from, which its new position in
  // the copy no longer tells.
  EXPECT_EQ(Plexary::wrapElement(r)->getEmbedData("Plexary_OriginalFilename"), dir / "b.jvkmx");
}

}
