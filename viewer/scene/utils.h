// Static helpers the viewer's objects, shapes, editors and main window share: paths below the
// installation, an icon cache, cached readers of Inventor graphs, Cardan-angle conversions, a
// frame symbol, the object-creation dialog, touch scrolling and a visitor over the object tree.
// GUI thread only.
#ifndef GLIMRAGUI_UTILS_H
#define GLIMRAGUI_UTILS_H

#include <QIcon>
#include <QObject>
#include <QString>
#include <QTreeWidgetItem>
#include <Inventor/SbColor.h>
#include <Inventor/SbLinear.h>
#include <Inventor/SbName.h>
#include <Inventor/SbRotation.h>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/filesystem/path.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <vector>
#include "viewer/scene/export.h"
#include "visualisation/object_factory.h"

class SoCoordinate3;
class SoGroup;
class SoIndexedFaceSet;
class SoTriangleStripSet;
class SoNode;
class SoScale;
class SoSeparator;
class QWidget;
class GLUtesselator;

namespace GlimraGUI {

class Object;

class GLIMRAGUI_EXPORT Utils {
  public:
    // A cached Inventor graph: the root (one reference held by the entry) and, for a file, its
    // last write time when it was read (not-a-date-time for text).
    struct SoDeleteSeparator {
        SoDeleteSeparator() = default;
        SoDeleteSeparator(const SoDeleteSeparator &) = delete;
        SoDeleteSeparator &operator=(const SoDeleteSeparator &) = delete;
        SoDeleteSeparator(SoDeleteSeparator &&other) noexcept;
        SoDeleteSeparator &operator=(SoDeleteSeparator &&other) noexcept;
        ~SoDeleteSeparator();
        // Takes one reference to s and releases the one held before.
        void setSeparator(SoSeparator *s);
        SoSeparator *s{nullptr};
        boost::posix_time::ptime fileModificationTime;
    };

    // The key of a cached Inventor graph: where it comes from (a file's canonical path or the
    // text itself), a caller's discriminator and the removal lists of an Inventor body. Compared
    // whole, so two different sources never share a graph.
    struct IvCacheKey {
        bool isFile{false};
        std::string source;
        std::size_t discriminator{0};
        std::vector<std::string> removeByName, removeByType;
        bool operator<(const IvCacheKey &o) const {
          return std::tie(isFile, source, discriminator, removeByName, removeByType) <
                 std::tie(o.isFile, o.source, o.discriminator, o.removeByName, o.removeByType);
        }
    };
    // The removal lists an Inventor body prunes a cached graph with (part of its cache key).
    struct RemovalLists {
        std::vector<std::string> byName, byType;
    };

    // One row of the object-creation dialog: icon, type name shown, creator of a new object.
    using FactoryEntry = std::tuple<QIcon, std::string, std::function<std::shared_ptr<Glimra::Object>()>>;

    // Registers the tessellation callbacks once; the main window calls it at construction.
    static void initialize();
    // Clears the icon cache once (the tessellator and the Inventor cache stay).
    static void deinitialize();

    static boost::filesystem::path getIconPath();
    static boost::filesystem::path getDocPath();
    static boost::filesystem::path getXMLDocPath();

    // The icon of that file, loaded once: a name starting with neither ':' nor '/' is taken
    // relative to the icon directory. A missing file is not tried again.
    static const QIcon &QIconCached(std::string filename);

    // Reads an Inventor file through the cache keyed by (canonical path, discriminator); the
    // file is read again when its last write time is later than the cached one. A missing
    // file gives a new empty separator (not referenced, not cached); a file that does not open
    // or parse gives null. Both are reported to the status bar and the Warn stream. Throws what
    // boost's status query and canonical path throw for other failures.
    static SoSeparator *SoDBreadAllFileNameCached(const std::string &filename, std::size_t discriminator = 0);
    // Reads an Inventor text through the same cache keyed by (text, discriminator); null when
    // it does not parse.
    static SoSeparator *SoDBreadAllContentCached(const std::string &content, std::size_t discriminator = 0);
    // The same, keyed by the file or text together with the removal lists.
    static SoSeparator *SoDBreadAllFileNameCached(const std::string &filename, const RemovalLists &lists);
    static SoSeparator *SoDBreadAllContentCached(const std::string &content, const RemovalLists &lists);

    // A coordinate-frame symbol: axes of length size, from offset/2 - 0.5 to offset/2 + 0.5 on
    // each axis (offset 1: origin to 1; offset 0: centred). Pickable and in bounding boxes only
    // when pickBBox is set. The returned separator holds no reference; scale is its scale node.
    static SoSeparator *soFrame(double size, double offset, bool pickBBox, SoScale *&scale,
                                const SbColor &xCol = SbColor(1, 0, 0), const SbColor &yCol = SbColor(0, 1, 0),
                                const SbColor &zCol = SbColor(0, 0, 1));

    // Cardan angles (alpha, beta, gamma about x, new y, new z; radians) to the Coin rotation of
    // Rx*Ry*Rz written for column vectors, which Coin, applying matrices to row vectors, sees as
    // the inverse: place a body with the inverse of the result.
    static SbRotation cardan2Rotation(const SbVec3f &c);
    // The inverse of cardan2Rotation away from beta = +-90 degrees; at the poles alpha = 0.
    static SbVec3f rotation2Cardan(const SbRotation &r);

    // The node registered last under name, when it lies below g; else null.
    static SoNode *getChildNodeByName(SoGroup *g, const SbName &name);

    // Modal dialog asking for the class and name of a new object; the name must not be one of
    // existingNames. Returns the new object, named as entered, or null on cancel.
    // The dialog row that creates a new T with its default settings.
    template<class T>
    static FactoryEntry factoryEntry(const char *name, const char *icon) {
      return FactoryEntry(QIconCached(icon), name, []() -> std::shared_ptr<Glimra::Object> {
        return Glimra::ObjectFactory::create<T>();
      });
    }
    static std::shared_ptr<Glimra::Object> createObjectEditor(const std::vector<FactoryEntry> &factory,
                                                              const std::vector<std::string> &existingNames,
                                                              const std::string &title);

    static void enableTouch(QWidget *w);

    // Depth first, post-order (children before their parent, the start item last). With
    // onlySelected, unselected items are skipped; with T = Object*, items that are no viewer
    // object are skipped.
    template<class T>
    static void visitTreeWidgetItems(QTreeWidgetItem *item, const std::function<void(T)> &func, bool onlySelected = false);

    // The one GLU tessellator of the viewer and the callbacks it reports to: whoever starts a
    // polygon on it passes an SoGroup as polygon data, which receives a coordinate node and a
    // shape per emitted primitive. Tessellations must not overlap (GUI thread).
    static GLUtesselator *tess();
    static void tessBeginCB(unsigned int type, void *data);
    static void tessVertexCB(void *vertex);
    static void tessEndCB();

    // Shows text on the main window's status bar (when there is one; timeout 0: until
    // replaced) and writes it, with a line end, to the process-wide Warn stream. A warning
    // about the files shown: it counts as one of the window's dataErrors.
    static void statusBarAndWarn(const QString &text, int timeout = 0);
    // Shows text on the main window's status bar when there is one.
    static void showStatusMessage(const QString &text, int timeout = 0);

    static std::unordered_map<std::string, QIcon> &iconCache();
    static std::map<IvCacheKey, SoDeleteSeparator> &ivBodyCache();

  private:
    static SoSeparator *readFileCached(const std::string &filename, IvCacheKey key);
    static SoSeparator *readContentCached(const std::string &content, IvCacheKey key);
    static bool initialized;
    static unsigned int tessType;
    static int tessNumVertices;
    static SoCoordinate3 *tessCoord;
    static SoTriangleStripSet *tessTriangleStrip;
    static SoIndexedFaceSet *tessTriangleFan;
    static bool isObjectItem(QTreeWidgetItem *item);
    static Object *asObject(QTreeWidgetItem *item);
};

// Swallows wheel events, so that the mouse wheel never changes an editor's value.
class GLIMRAGUI_EXPORT IgnoreWheelEventFilter : public QObject {
  public:
    static IgnoreWheelEventFilter instance;
    ~IgnoreWheelEventFilter() override;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

template<class T>
void Utils::visitTreeWidgetItems(QTreeWidgetItem *item, const std::function<void(T)> &func, bool onlySelected) {
  for (int i = 0; i < item->childCount(); ++i)
    visitTreeWidgetItems<T>(item->child(i), func, onlySelected);
  if (onlySelected && (!item->treeWidget() || !item->isSelected()))
    return;
  if constexpr (std::is_same_v<T, QTreeWidgetItem *>)
    func(item);
  else {
    static_assert(std::is_same_v<T, Object *>, "visitTreeWidgetItems visits tree items or viewer objects");
    if (Object *o = asObject(item))
      func(o);
  }
}

}

#endif
