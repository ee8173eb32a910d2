// The element tree: the rows of groups, containers and children in accessor order, stored
// indices, a rebuild of a group's rows, disabled elements, the containers' icons, and the
// item model tester over every shipped project.
#include "editor/core/dynamic_system_solver.h"
#include "editor/core/file_item_data.h"
#include "editor/core/parameter.h"
#include "editor/core/solver.h"
#include "editor/core/utils.h"
#include "editor/tests/trees_fixture.h"
#include "editor/trees/container_items.h"
#include "editor/trees/element_tree_model.h"
#include "editor/trees/file_tree_model.h"
#include "editor/trees/parameter_tree_model.h"
#include <QAbstractItemModelTester>
#include <QImage>
#include <QPainter>

using namespace JorvakGUI;
using namespace jorvakgui_test;

namespace {

// An object with frames and contours of its own (the body classes come with their issue).
class ProbeBody : public Body {
  public:
    // The kind statics tie the class to the tag ProbeBody in the JORVAK namespace and to the label
    // "Probe body", which lets the XML below name it.
    JORVAKGUI_KIND_STATICS(ProbeBody, Body, JORVAK, "ProbeBody", "Probe body")
};
// A namespace-scope object, so the registration runs before any test body and `<ProbeBody>` in the
// test text already resolves to this class.
RegObjectFactory<ProbeBody> regProbeBody;

const std::string nestedGroups =
  "<frames><FixedRelativeFrame name='P'/><FixedRelativeFrame name='Q'/></frames><contours/>"
  "<groups><Group name='G'><frames><FixedRelativeFrame name='GP'/></frames><contours/>"
  "<groups><Group name='H'><frames/><contours/><groups/><objects/><links/><constraints/><observers/></Group></groups>"
  "<objects/><links><Joint name='gj'/></links><constraints/><observers/></Group></groups>"
  "<objects><ProbeBody name='b'/><RigidBody name='r'/></objects>"
  "<links><Joint name='j1'/><Joint name='j2'/><pv:Embed count='0'><Joint name='off'/></pv:Embed></links>"
  "<constraints/><observers/>";

// Every row below `parent`, one line per row ("  " per level, name), in pre-order; checks
// that each row's item data keeps the row's index.
void dump(const ElementTreeModel &model, const QModelIndex &parent, int depth, std::vector<std::string> &lines) {
  for (int r = 0; r < model.rowCount(parent); ++r) {
    const QModelIndex i = model.index(r, 0, parent);
    TreeItemData *d = model.getItem(i)->getItemData();
    // A row's item data stores its own model index. If an insertion or a rebuild left that index
    // stale, code that starts from an element would reach the wrong row.
    EXPECT_EQ(QModelIndex(d->getModelIndex()), i) << d->getName().toStdString();
    lines.push_back(std::string(2 * depth, ' ') + d->getName().toStdString());
    dump(model, i, depth + 1, lines);
  }
}

// Starts at the invalid index, which in Qt stands for the invisible root, so the project row comes
// out at depth 0.
std::vector<std::string> dump(const ElementTreeModel &model) {
  std::vector<std::string> lines;
  dump(model, QModelIndex(), 0, lines);
  return lines;
}

// The position in this list is the container's row under a group: "groups" is row 2 and "links"
// row 4. The tests below rely on that order when they address a container by number.
const std::vector<std::string> containers = {"frames", "contours", "groups", "objects", "links", "constraints", "observers"};

class ElementTreeModelTest : public TreesTest {};

TEST_F(ElementTreeModelTest, GroupsShowSevenContainersAndChildrenInAccessorOrder) {
  auto project = load(projectText(nestedGroups));
  ElementTreeModel model;
  // The tester is attached while the model is still empty, so it follows the insertions of
  // createProjectItem as well. In Fatal mode the first broken model rule ends the program instead
  // of logging a warning.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.createProjectItem(project.get());
  const std::vector<std::string> expected = {
    "Project", "  S", "    frames", "      I", "      P", "      Q", "    contours", "    groups", "      G",
    "        frames", "          I", "          GP", "        contours", "        groups", "          H",
    "            frames", "              I", "            contours", "            groups", "            objects",
    "            links", "            constraints", "            observers", "        objects", "        links",
    "          gj", "        constraints", "        observers", "    objects", "      b", "        frames",
    "        contours", "      r", "        frames", "          C", "        contours", "    links", "      j1", "      j2", "      off", "    constraints",
    "    observers", "  Solver"};
  EXPECT_EQ(dump(model), expected);
  EXPECT_EQ(QModelIndex(project->getModelIndex()), model.index(0, 0));
  // The solver is row 1 below the project, because the system takes row 0.
  EXPECT_EQ(QModelIndex(project->getSolver()->getModelIndex()), model.index(1, 0, model.index(0, 0)));
}

TEST_F(ElementTreeModelTest, ARebuildGivesTheSameRowsAndReusesTheContainers) {
  auto project = load(projectText(nestedGroups));
  ElementTreeModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.createProjectItem(project.get());
  const std::vector<std::string> before = dump(model);
  DynamicSystemSolver *system = project->getDynamicSystemSolver();
  Group *g = system->getGroup(0);
  // The counts are taken after the first build, when the container items already exist. A rebuild
  // that created new ones would let these numbers grow with each of the 1000 rounds.
  const std::size_t owned = system->getOwnedItems().size(), ownedG = g->getOwnedItems().size();
  for (int i = 0; i < 1000; ++i) {
    // Only the rows below the system are removed. Its own row stays, so its stored index is still
    // valid for updateElementItem, which fills in the children again.
    const QModelIndex s = system->getModelIndex();
    ASSERT_TRUE(model.removeRows(0, model.rowCount(s), s));
    model.updateElementItem(system);
  }
  EXPECT_EQ(dump(model), before);
  // No rebuild adds container items: the memory stays flat.
  EXPECT_EQ(system->getOwnedItems().size(), owned);
  // G is checked too because its containers are rebuilt through the recursion from the system, not
  // by a direct call.
  EXPECT_EQ(g->getOwnedItems().size(), ownedG);
  // Kinds without children add no rows.
  const QModelIndex links = model.index(4, 0, system->getModelIndex());
  Link *j1 = system->getLink(0);
  model.updateElementItem(j1);
  model.updateElementItem(project->getSolver());
  // A null element has to be accepted and must leave the rows as they are.
  model.updateElementItem(nullptr);
  EXPECT_EQ(model.rowCount(j1->getModelIndex()), 0);
  EXPECT_EQ(model.rowCount(links), 3);
}

TEST_F(ElementTreeModelTest, ADisabledElementAndItsContainersReportFalse) {
  // The cut at the first `<groups>` keeps the system's frames and its empty contours. The rest is
  // written anew, with G inside an Embed of count 0 and an enabled joint next to it for contrast.
  auto project = load(projectText(
    nestedGroups.substr(0, nestedGroups.find("<groups>")) +
    "<groups><pv:Embed count='0'><Group name='G'><frames/><contours/><groups/><objects/><links/><constraints/>"
    "<observers/></Group></pv:Embed></groups><objects/><links><Joint name='on'/></links><constraints/><observers/>"));
  ElementTreeModel model;
  model.createProjectItem(project.get());
  Group *g = project->getDynamicSystemSolver()->getGroup(0);
  const QModelIndex gi = g->getModelIndex();
  // Qt::UserRole carries the enabled state of a row.
  EXPECT_FALSE(model.data(gi, Qt::UserRole).toBool());
  // The containers have no XML count of their own, so their state has to follow the group G that
  // they belong to.
  for (int r = 0; r < 7; ++r)
    EXPECT_FALSE(model.data(model.index(r, 0, gi), Qt::UserRole).toBool()) << containers[r];
  const QModelIndex on = project->getDynamicSystemSolver()->getLink(0)->getModelIndex();
  EXPECT_TRUE(model.data(on, Qt::UserRole).toBool());
}

TEST_F(ElementTreeModelTest, ContainerRowsHaveTheirNamesAndMenus) {
  auto project = load(projectText(nestedGroups));
  DynamicSystemSolver *system = project->getDynamicSystemSolver();
  // Object 0 is 'b', the first entry of `<objects>`; the cast also proves that the factory made
  // the registered class and not a fallback.
  ProbeBody *body = dynamic_cast<ProbeBody *>(system->getObject(0));
  ASSERT_TRUE(body);
  // The frames row of a body kind without frames menu opens none.
  std::unique_ptr<QMenu> none(containerItemOf<FrameItemData>(body)->createContextMenu());
  EXPECT_FALSE(none);
  // The caller owns the menu that createContextMenu returns, hence the unique_ptr.
  std::unique_ptr<QMenu> frames(containerItemOf<FrameItemData>(system)->createContextMenu());
  ASSERT_TRUE(frames);
  EXPECT_EQ(menuTexts(frames.get()).front(), "Import/Reference model-element from file...");
  ContainerItemData *links = containerItemOf<LinkItemData>(system);
  EXPECT_EQ(links->getName(), "links");
  EXPECT_EQ(links->getValue(), "");
  EXPECT_EQ(links->getType(), "");
  EXPECT_FALSE(links->hasReference());
  // Asking twice gives the same item: a container is kept with its element, and the rebuild test
  // depends on that.
  EXPECT_EQ(containerItemOf<LinkItemData>(system), links);
}

// The overlay of a container icon: base blue, overlay red, seven eighths at a sixteenth.
TEST_F(ElementTreeModelTest, OverlayIconsCoverSevenEighthsAtASixteenth) {
  const auto square = [this](const char *name, const char *colour) {
    const std::string file = dir / name;
    jorvak_test::writeFile(file, std::string("<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
                                             "<rect width='16' height='16' fill='") + colour + "'/></svg>");
    return file;
  };
  // QIcon takes ownership of the engine, so it is not deleted here.
  const QIcon icon(new OverlayIconEngine(square("container.svg", "blue"), square("frame.svg", "red")));
  struct Case {
      int size;
      std::vector<QPoint> red, blue;
  };
  // At size 16 the overlay is 16 * 7/8 = 14 pixels wide and starts at 16/16 = 1, so it covers 1 to
  // 14 and leaves 0 and 15 blue. At size 32 it is 28 wide from 2, covering 2 to 29, with 1 and 30
  // still blue.
  for (const Case &c : {Case{16, {{1, 1}, {14, 14}}, {{0, 0}, {15, 15}}}, Case{32, {{2, 2}, {29, 29}}, {{1, 1}, {30, 30}}}}) {
    // The same colours are expected in all three modes, so a disabled or selected row must not
    // grey or tint the icon.
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Selected}) {
      SCOPED_TRACE(std::to_string(c.size) + " mode " + std::to_string(mode));
      const QImage image = icon.pixmap(QSize(c.size, c.size), mode).toImage();
      ASSERT_EQ(image.size(), QSize(c.size, c.size));
      for (const QPoint &p : c.red)
        EXPECT_EQ(image.pixelColor(p), QColor(Qt::red)) << p.x() << "," << p.y();
      for (const QPoint &p : c.blue)
        EXPECT_EQ(image.pixelColor(p), QColor(Qt::blue)) << p.x() << "," << p.y();
    }
  }
  // A clone paints the same picture.
  OverlayIconEngine engine(dir / "container.svg", dir / "frame.svg");
  std::unique_ptr<QIconEngine> clone(engine.clone());
  const auto painted = [](QIconEngine &e) {
    QImage image(16, 16, QImage::Format_ARGB32);
    // A new QImage has undefined pixels; without the fill the comparison of two painted images
    // could differ by chance.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    e.paint(&painter, QRect(0, 0, 16, 16), QIcon::Normal, QIcon::Off);
    return image;
  };
  EXPECT_EQ(painted(*clone), painted(engine));
  // A name of no file gives an icon that paints nothing, and it stays cached.
  const QString missing = QString::fromStdString(dir / "missing.svg");
  const QIcon &none = Utils::QIconCached(missing);
  EXPECT_TRUE(none.pixmap(16, 16).isNull() || none.pixmap(16, 16).toImage().pixelColor(8, 8).alpha() == 0);
  // The addresses are compared, not the pictures: the cache has to hand out a reference to the
  // same stored icon, also for a file that does not exist.
  EXPECT_EQ(&Utils::QIconCached(missing), &none);
  // The cache reads a file once: a later change of the file is not seen.
  const QString base = QString::fromStdString(dir / "container.svg");
  const QIcon &first = Utils::QIconCached(base);
  square("container.svg", "green");
  EXPECT_EQ(&Utils::QIconCached(base), &first);
}

// The three models under Qt's model tester, on the shipped projects and the nested groups.
TEST_F(ElementTreeModelTest, TheModelTesterFindsNothingInTheThreeModels) {
  std::vector<std::string> files;
  for (const char *name : {"pendulum_chain", "embedded_system"}) {
    // The project is copied with its whole directory, so files it refers to by relative path are
    // found next to the copy.
    jorvak_test::copyDirectory(std::string(JORVAK_EXAMPLE_PROJECTS) + "/" + name, dir / name);
    files.push_back(dir / (std::string(name) + "/" + name + ".jvkx"));
  }
  files.push_back("");
  for (const std::string &file : files) {
    SCOPED_TRACE(file);
    std::unique_ptr<Project> project;
    // An entry without a file name is built from the nested groups, with a parameter k so that the
    // parameter tree has something to show.
    if (file.empty())
      project = load(projectText(nestedGroups, "<pv:scalarParameter name='k'>1</pv:scalarParameter>"));
    else {
      window.getElementRegistry().clear();
      xercesc::DOMDocument *doc = window.getParser().parseFile(file);
      ASSERT_TRUE(doc) << window.getParser().lastError();
      project.reset(Embed<Project>::create(doc->getDocumentElement(), nullptr));
      ASSERT_TRUE(project);
      // The window gets the project before create() fills it, the same order as in
      // openExampleModel.
      window.setProject(project.get());
      project->create();
    }
    // The models are declared after the project and are therefore destroyed before it, so their
    // rows do not outlive the elements they show.
    ElementTreeModel elements;
    ParameterTreeModel parameters;
    FileTreeModel fileModel;
    QAbstractItemModelTester t1(&elements, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester t2(&parameters, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester t3(&fileModel, QAbstractItemModelTester::FailureReportingMode::Fatal);
    elements.createProjectItem(project.get());
    for (FileItemData *f : window.getFiles())
      fileModel.createFileItem(f);
    // The parameter tree of every element row, as the window builds it.
    std::vector<QModelIndex> rows{elements.index(0, 0)};
    // The list serves as a queue that grows while it is walked: each row appends its children, so
    // the whole tree is visited level by level. An index is used because push_back can reallocate
    // and would invalidate iterators.
    for (std::size_t k = 0; k < rows.size(); ++k) {
      for (int r = 0; r < elements.rowCount(rows[k]); ++r)
        rows.push_back(elements.index(r, 0, rows[k]));
      // Rows whose item data is no EmbedItemData have no parameter levels to show; their children
      // are already queued at this point.
      auto *item = dynamic_cast<EmbedItemData *>(elements.getItem(rows[k])->getItemData());
      if (!item)
        continue;
      parameters.showLevelsOf(item);
    }
    // The models are emptied while the testers still watch, so removal is checked as well as
    // insertion.
    elements.removeRows(0, elements.rowCount());
    parameters.removeRows(0, parameters.rowCount());
    fileModel.removeRows(0, fileModel.rowCount());
    // The window must drop its pointer before the project is destroyed at the end of this round.
    window.setProject(nullptr);
  }
}

}
