/*
 * Implements the viewer's shared helpers around process-wide state: an icon cache, a cache of
 * parsed Inventor graphs and one GLU tessellator. The public readers build a key and pass it to
 * readFileCached or readContentCached, which parse on a miss and return a pointer the cache keeps
 * referenced. Tessellation needs initialize first; GLU then calls begin, vertex and end in turn
 * for each primitive, and these pass the current nodes along in static members. The remaining
 * functions build a frame symbol, convert angles, search graphs and set up widgets.
 */
#include "viewer/scene/utils.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScroller>
#include <QScrollerProperties>
#include <QStatusBar>
#include <GL/glu.h>
#include <Inventor/SbMatrix.h>
#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoLineSet.h>
#include <Inventor/nodes/SoScale.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoTriangleStripSet.h>
#include <boost/date_time/posix_time/conversion.hpp>
#include <boost/dll/runtime_symbol_info.hpp>
#include <boost/filesystem/operations.hpp>
#include <sys/stat.h>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>
#include "matrix/atom.h"
#include "viewer/scene/custom_nodes.h"
#include "viewer/scene/scene_context.h"
#include "visualisation/object.h"

namespace boost::myfilesystem {

// The file's modification time with microsecond resolution.
static boost::posix_time::ptime last_write_time(const std::string &filename) {
  struct stat st;
  if (stat(filename.c_str(), &st) != 0)
    throw std::runtime_error("system stat call failed: " + filename);
  // Whole microseconds, rounded down: 1234567 ns become 1234.
  return boost::posix_time::from_time_t(st.st_mtim.tv_sec) +
         boost::posix_time::microseconds(st.st_mtim.tv_nsec / 1000);
}

}

namespace GlimraGUI {

namespace {

// The installation's share directory: the running program's directory's parent, then share.
const boost::filesystem::path &shareDir() {
  // Computed once: a program /opt/x/bin/prog gives /opt/x/share.
  static const boost::filesystem::path dir = boost::dll::program_location().parent_path().parent_path() / "share";
  return dir;
}

GLUtesselator *const theTess = gluNewTess();

}

bool Utils::initialized = false;
// State of the primitive being emitted, set by tessBeginCB and used until tessEndCB. The node
// pointers hold no reference; the group receiving the nodes owns them.
unsigned int Utils::tessType = 0;
int Utils::tessNumVertices = 0;
SoCoordinate3 *Utils::tessCoord = nullptr;
SoTriangleStripSet *Utils::tessTriangleStrip = nullptr;
SoIndexedFaceSet *Utils::tessTriangleFan = nullptr;

IgnoreWheelEventFilter IgnoreWheelEventFilter::instance;

// The reference moves along with the pointer; clearing other.s keeps its destructor from releasing
// it too.
Utils::SoDeleteSeparator::SoDeleteSeparator(SoDeleteSeparator &&other) noexcept
    : s(other.s), fileModificationTime(other.fileModificationTime) {
  other.s = nullptr;
}

Utils::SoDeleteSeparator &Utils::SoDeleteSeparator::operator=(SoDeleteSeparator &&other) noexcept {
  // No count changes here: the graph held before is released when other is destroyed.
  std::swap(s, other.s);
  std::swap(fileModificationTime, other.fileModificationTime);
  return *this;
}

Utils::SoDeleteSeparator::~SoDeleteSeparator() {
  if (s)
    s->unref();
}

void Utils::SoDeleteSeparator::setSeparator(SoSeparator *sep) {
  // The new node is referenced before the old one is released; with the same node at count 1, the
  // reverse order would delete it.
  if (sep)
    sep->ref();
  if (s)
    s->unref();
  s = sep;
}

GLUtesselator *Utils::tess() { return theTess; }

void Utils::initialize() {
  if (initialized)
    return;
  initialized = true;
  using Callback = void(GLAPIENTRY *)();
  // The _DATA form also hands over the polygon data, which is how tessBeginCB gets its group; the
  // other two callbacks rely on the static members. No edge flag callback is set, so GLU may emit
  // strips and fans besides separate triangles.
  gluTessCallback(theTess, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(&Utils::tessBeginCB));
  gluTessCallback(theTess, GLU_TESS_VERTEX, reinterpret_cast<Callback>(&Utils::tessVertexCB));
  gluTessCallback(theTess, GLU_TESS_END, reinterpret_cast<Callback>(&Utils::tessEndCB));
}

void Utils::deinitialize() {
  if (!initialized)
    return;
  initialized = false;
  // References handed out by QIconCached become invalid here.
  iconCache().clear();
}

std::unordered_map<std::string, QIcon> &Utils::iconCache() {
  static std::unordered_map<std::string, QIcon> cache;
  return cache;
}

std::map<Utils::IvCacheKey, Utils::SoDeleteSeparator> &Utils::ivBodyCache() {
  static std::map<IvCacheKey, SoDeleteSeparator> cache;
  return cache;
}

boost::filesystem::path Utils::getIconPath() { return shareDir() / "glimra" / "icons"; }
boost::filesystem::path Utils::getDocPath() { return shareDir() / "glimra" / "doc"; }
boost::filesystem::path Utils::getXMLDocPath() { return shareDir() / "plexary" / "doc"; }

// The completed path is the cache key, so a relative name and its full path below the icon
// directory share one entry.
const QIcon &Utils::QIconCached(std::string filename) {
  if (filename.empty() || (filename[0] != ':' && filename[0] != '/'))
    filename = getIconPath().string() + "/" + filename;
  // Only a new entry loads the file. Later insertions do not move the elements of an
  // unordered_map, so the returned reference holds until the cache is cleared.
  auto [it, inserted] = iconCache().try_emplace(filename);
  if (inserted)
    it->second = QIcon(QString::fromStdString(filename));
  return it->second;
}

void Utils::showStatusMessage(const QString &text, int timeout) {
  if (SceneContext *mw = SceneContext::current())
    mw->showStatusMessage(text, timeout);
}

void Utils::statusBarAndWarn(const QString &text, int timeout) {
  showStatusMessage(text, timeout);
  // Every such warning is about the files shown: under --autoExit it gives the status 1.
  if (SceneContext *mw = SceneContext::current())
    ++mw->dataErrors;
  talvix::Atom::msgStatic(talvix::Atom::Warn) << text.toStdString() << std::endl;
}

namespace {

// Builds the part of the key that does not depend on the source; the readers add that. Null lists
// and empty lists give equal keys, so a call with discriminator 0 and one with empty lists share a
// graph.
Utils::IvCacheKey keyOf(std::size_t discriminator, const Utils::RemovalLists *lists) {
  Utils::IvCacheKey key;
  key.discriminator = discriminator;
  if (lists) {
    key.removeByName = lists->byName;
    key.removeByType = lists->byType;
  }
  return key;
}

}

SoSeparator *Utils::SoDBreadAllFileNameCached(const std::string &filename, std::size_t discriminator) {
  return readFileCached(filename, keyOf(discriminator, nullptr));
}

SoSeparator *Utils::SoDBreadAllFileNameCached(const std::string &filename, const RemovalLists &lists) {
  return readFileCached(filename, keyOf(0, &lists));
}

SoSeparator *Utils::SoDBreadAllContentCached(const std::string &content, std::size_t discriminator) {
  return readContentCached(content, keyOf(discriminator, nullptr));
}

SoSeparator *Utils::SoDBreadAllContentCached(const std::string &content, const RemovalLists &lists) {
  return readContentCached(content, keyOf(0, &lists));
}

SoSeparator *Utils::readFileCached(const std::string &filename, IvCacheKey key) {
  if (!boost::filesystem::exists(boost::filesystem::status(filename))) {
    statusBarAndWarn(QString("IV file %1 does not exist.").arg(QString::fromStdString(filename)));
    return new SoSeparator;
  }
  key.isFile = true;
  // Resolves links and relative parts, so different spellings of one path meet in one entry.
  // canonical throws for a missing file, hence the check above.
  key.source = boost::filesystem::canonical(filename).string();
  auto [it, inserted] = ivBodyCache().try_emplace(std::move(key));
  // Taken before the read: a write during parsing gives a later time, and the next call reads
  // again.
  const boost::posix_time::ptime time = boost::myfilesystem::last_write_time(filename);
  // A new entry's time is not-a-date-time, for which the comparison is false, so inserted must be
  // tested as well. With 10:00 cached, a file dated 10:05 is read again, one dated 09:00 is not.
  if (inserted || it->second.fileModificationTime < time) {
    it->second.fileModificationTime = time;
    SoInput in;
    SoSeparator *sep = nullptr;
    if (in.openFile(filename.c_str(), true))
      sep = SoDB::readAll(&in);
    if (!sep) {
      statusBarAndWarn(QString("Failed to load IV file %1.").arg(QString::fromStdString(filename)));
      // Without this an entry with a null graph would answer later calls; now they try again.
      // After a failed reload the earlier graph is released too.
      ivBodyCache().erase(it);
      return nullptr;
    }
    // On a reload this releases the previous graph, so a caller that keeps a returned pointer
    // needs its own reference.
    it->second.setSeparator(sep);
  }
  return it->second.s;
}

SoSeparator *Utils::readContentCached(const std::string &content, IvCacheKey key) {
  // isFile stays false, so a text that happens to equal a path cannot meet that file's entry. Text
  // entries have no time check: the same text always gives the same graph.
  key.source = content;
  auto [it, inserted] = ivBodyCache().try_emplace(std::move(key));
  if (inserted) {
    SoInput in;
    in.setBuffer(content.data(), content.size());
    SoSeparator *sep = SoDB::readAll(&in);
    if (!sep) {
      statusBarAndWarn("Failed to load IV content from string.");
      ivBodyCache().erase(it);
      return nullptr;
    }
    it->second.setSeparator(sep);
  }
  return it->second.s;
}

SoSeparator *Utils::soFrame(double size, double offset, bool pickBBox, SoScale *&scale, const SbColor &xCol,
                            const SbColor &yCol, const SbColor &zCol) {
  SoSeparator *sep = pickBBox ? new SoSeparator : new SoSepNoPickNoBBox;
  scale = new SoScale;
  scale->scaleFactor.setValue(size, size, size);
  // Comes before the points so that it applies to them. It scales the offset as well: size 2 with
  // offset 1 draws each axis from 0 to 2, with offset 0 from -1 to 1.
  sep->addChild(scale);

  auto *points = new SoCoordinate3;
  const float lo = offset / 2 - 0.5, hi = offset / 2 + 0.5;
  const float pts[6][3] = {{lo, 0, 0}, {hi, 0, 0}, {0, lo, 0}, {0, hi, 0}, {0, 0, lo}, {0, 0, hi}};
  points->point.setValues(0, 6, pts);
  sep->addChild(points);

  const SbColor *colors[3] = {&xCol, &yCol, &zCol};
  for (int axis = 0; axis < 3; ++axis) {
    auto *color = new SoBaseColor;
    color->rgb = *colors[axis];
    sep->addChild(color);
    auto *line = new SoLineSet;
    // Each axis owns two consecutive points: y (axis 1) uses points 2 and 3.
    line->startIndex = 2 * axis;
    line->numVertices = 2;
    sep->addChild(line);
  }
  return sep;
}

SbRotation Utils::cardan2Rotation(const SbVec3f &c) {
  const float a = c[0], b = c[1], g = c[2];
  const float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cg = std::cos(g),
              sg = std::sin(g);
  // The rows are those of the column-vector matrix. With only gamma = 90 degrees the first row is
  // (0, -1, 0), so Coin's row-vector product turns x into -y. rotation2Cardan reads its angles
  // from these same elements.
  const SbMatrix m(cb * cg, -cb * sg, sb, 0, //
                   ca * sg + sa * sb * cg, ca * cg - sa * sb * sg, -sa * cb, 0, //
                   sa * sg - ca * sb * cg, sa * cg + ca * sb * sg, ca * cb, 0, //
                   0, 0, 0, 1);
  return SbRotation(m);
}

SbVec3f Utils::rotation2Cardan(const SbRotation &r) {
  SbMatrix M;
  r.getValue(M);
  // M[0][2] is sin(beta), so beta comes back between -90 and 90 degrees; an input beyond that
  // returns as an equivalent triple.
  const float beta = std::asin(M[0][2]);
  float alpha, gamma;
  if (std::cos(beta) > 1e-10f) {
    // Both arguments carry the factor cos(beta), which is positive here and so does not alter the
    // angle.
    alpha = std::atan2(-M[1][2], M[2][2]);
    gamma = std::atan2(-M[0][1], M[0][0]);
  } else {
    // At the poles only a combination of alpha and gamma is determined. For beta = 90 degrees,
    // M[1][0] and M[1][1] are the sine and cosine of alpha + gamma: 10 and 20 degrees come back as
    // 0 and 30.
    alpha = 0;
    gamma = std::atan2(M[1][0], M[1][1]);
  }
  return SbVec3f(alpha, beta, gamma);
}

SoNode *Utils::getChildNodeByName(SoGroup *g, const SbName &name) {
  SoNode *node = SoNode::getByName(name);
  if (!node)
    return nullptr;
  // The name lookup is global, so a search must confirm that the node lies below g. By default the
  // search skips children that a switch has turned off.
  SoSearchAction sa;
  sa.setNode(node);
  sa.apply(g);
  return sa.getPath() ? node : nullptr;
}

std::shared_ptr<Glimra::Object> Utils::createObjectEditor(const std::vector<FactoryEntry> &factory,
                                                          const std::vector<std::string> &existingNames,
                                                          const std::string &title) {
  auto inUse = [&existingNames](const std::string &name) {
    return std::find(existingNames.begin(), existingNames.end(), name) != existingNames.end();
  };
  // Finds the lowest free number: with Untitled1 and Untitled3 taken, the dialog proposes
  // Untitled2.
  int i = 1;
  while (inUse("Untitled" + std::to_string(i)))
    ++i;

  QDialog dialog;
  dialog.setWindowTitle(QString::fromStdString(title));
  auto *layout = new QGridLayout(&dialog);
  layout->addWidget(new QLabel("Type:"), 0, 0);
  auto *type = new QComboBox;
  for (auto &[icon, name, create] : factory)
    type->addItem(icon, QString::fromStdString(name));
  layout->addWidget(type, 0, 1);
  layout->addWidget(new QLabel("Name:"), 1, 0);
  auto *nameEdit = new QLineEdit(QString::fromStdString("Untitled" + std::to_string(i)));
  layout->addWidget(nameEdit, 1, 1);
  auto *cancel = new QPushButton("Cancel");
  QObject::connect(cancel, &QPushButton::released, &dialog, &QDialog::reject);
  layout->addWidget(cancel, 2, 0);
  auto *ok = new QPushButton("OK");
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::released, &dialog, &QDialog::accept);
  layout->addWidget(ok, 2, 1);

  // The same dialog is shown again after a rejected name, so the text and type entered are kept.
  while (true) {
    if (dialog.exec() != QDialog::Accepted)
      return nullptr;
    const std::string name = nameEdit->text().toStdString();
    if (inUse(name)) {
      QMessageBox::information(nullptr, "Information", "The entered name already exists!");
      continue;
    }
    // The index is -1 when the factory is empty. Otherwise rows and factory entries have the same
    // order, so the index picks the creator.
    if (type->currentIndex() < 0)
      return nullptr;
    std::shared_ptr<Glimra::Object> obj = std::get<2>(factory[type->currentIndex()])();
    obj->setName(name);
    return obj;
  }
}

void Utils::enableTouch(QWidget *w) {
  QScroller::grabGesture(w, QScroller::TouchGesture);
  QScroller *scroller = QScroller::scroller(w);
  // This is a copy; the changes take effect through setScrollerProperties below. Without overshoot
  // the content stops at its edges.
  QScrollerProperties prop = scroller->scrollerProperties();
  prop.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                       QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
  prop.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                       QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
  scroller->setScrollerProperties(prop);
}

void Utils::tessBeginCB(unsigned int type, void *data) {
  auto *group = static_cast<SoGroup *>(data);
  tessType = type;
  tessNumVertices = 0;
  // Each primitive gets its own coordinate node, added before the shape because a shape draws with
  // the coordinates that precede it. Separate triangles use a strip set too, as strips of three
  // vertices.
  tessCoord = new SoCoordinate3;
  group->addChild(tessCoord);
  if (type == GL_TRIANGLES || type == GL_TRIANGLE_STRIP) {
    tessTriangleStrip = new SoTriangleStripSet;
    group->addChild(tessTriangleStrip);
  } else if (type == GL_TRIANGLE_FAN) {
    tessTriangleFan = new SoIndexedFaceSet;
    group->addChild(tessTriangleFan);
  }
}

void Utils::tessVertexCB(void *vertex) {
  // The vertex data given to the tessellator must point to three doubles that stay valid until the
  // polygon is ended, as GLU may deliver them only then.
  const auto *v = static_cast<const double *>(vertex);
  tessCoord->point.set1Value(tessNumVertices++, float(v[0]), float(v[1]), float(v[2]));
}

void Utils::tessEndCB() {
  const int n = tessNumVertices;
  if (tessType == GL_TRIANGLES) {
    // Six vertices give two strips of length 3.
    for (int i = 0; n >= 3 && i < n / 3; ++i)
      tessTriangleStrip->numVertices.set1Value(i, 3);
  } else if (tessType == GL_TRIANGLE_STRIP)
    tessTriangleStrip->numVertices.setValue(n);
  else if (tessType == GL_TRIANGLE_FAN && n >= 3) {
    // Splits the fan into triangles around vertex 0, each closed by -1. Five vertices give
    // (0,1,2), (0,2,3) and (0,3,4), written at index positions 0, 4 and 8.
    for (int k = 1; k <= n - 2; ++k) {
      const int32_t tri[4] = {0, k, k + 1, -1};
      tessTriangleFan->coordIndex.setValues(4 * (k - 1), 4, tri);
    }
  }
}

IgnoreWheelEventFilter::~IgnoreWheelEventFilter() = default;

bool IgnoreWheelEventFilter::eventFilter(QObject *watched, QEvent *event) {
  // Returning true ends delivery, so the watched object never sees the event.
  if (event->type() == QEvent::Wheel)
    return true;
  return QObject::eventFilter(watched, event);
}

}
