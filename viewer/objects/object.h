// Base of every viewer object: at the same time an item of the main window's object list and the
// owner of a scene sub-graph (a switch and a separator under which the concrete class builds its
// nodes), of the object's bounding box, its highlight, its property dialog and its info text.
// GUI thread only. A viewer object is owned by its tree item.
#ifndef GLIMRAGUI_OBJECT_H
#define GLIMRAGUI_OBJECT_H

#include <QObject>
#include <QString>
#include <QTreeWidgetItem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include "matrix/atom.h"
#include "viewer/scene/export.h"
#include "viewer/scene/utils.h"

class SbXfBox3f;
class SoCube;
class SoGroup;
class SoPath;
class SoMatrixTransform;
class SoNodeSensor;
class SoSensor;
class SoSeparator;
class SoSwitch;

namespace Glimra {
class Object;
}

namespace GlimraGUI {

class BoolEditor;
class PropertyDialog;

class GLIMRAGUI_EXPORT Object : public QObject, public QTreeWidgetItem, virtual public talvix::Atom {
    Q_OBJECT
    friend class Editor;
    friend class MainWindow;

  public:
    // ind >= 0 inserts at that child index (appends when not below the child count), -1
    // appends, ind <= -2 rebuilds: the position is -ind-3 (-2: append) and the object takes over
    // the dialog of the live object with the same full name (see clone).
    Object(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind);
    ~Object() override;

    // The property dialog, built on first use by createProperties.
    PropertyDialog *getProperties();
    virtual QString getInfo();

    // Deletes this object with its subtree and lets the main window check its background.
    void deleteObjectSlot();
    void setBoundingBox(bool value);
    //! Draws or hides the highlight box. Switched on, it measures the object: one search of
    //! the scene unless its path there is known (setHighlights knows it for many at once).
    void setHighlight(bool value);
    bool getHighlight() const { return highlighted; }
    //! Sets the highlight of each object: the paths of those switched on are found, and the
    //! transforms above them that place their boxes, in one walk of the scene each, so n
    //! objects cost two passes and each its own content, not n searches.
    static void setHighlights(const std::vector<std::pair<Object *, bool>> &changes);
    //! Finds the paths in the scene of those that do not know theirs, in one walk, as
    //! setHighlights does first: they are kept (and followed by Coin) until the objects let
    //! go of them (letGoOfUnshownPaths, a box switched off).
    static void findScenePaths(const std::vector<Object *> &objects);
    //! Those that show no box let go of their paths.
    static void letGoOfUnshownPaths(const std::vector<Object *> &objects);
    //! Whether its top-level object is in the scene (not out of it while it is opened or deleted).
    bool inScene() const;
    //! Taken out of the scene for its deletion: its box is watched no more (every change below
    //! it would search the whole scene for the path it no longer has: n objects, n^2 nodes).
    void leaveScene();
    void replaceBBoxHighlight();
    static void nodeSensorCB(void *data, SoSensor *sensor);
    //! The box drawn around the object: `box`, the object's bounds in world space, a little larger.
    void placeBoundingBox(const SbXfBox3f &box);

    const std::shared_ptr<Glimra::Object> &getVisualObject() const { return visualObject; }
    SoSwitch *getObjectSwitch() const { return objectSwitch; }
    SoSeparator *getObjectSeparator() const { return objectSeparator; }
    bool getEffectiveEnable() const { return effectiveEnable; }
    const std::string &getIconFile() const { return iconFileName; }
    // Sets the class icon file (for example "h5file.svg") and the item's icon from it.
    void setIconFile(const std::string &file);
    // The predecessor during a rebuild; null otherwise.
    Object *getClone() const { return clone; }

  protected:
    // Asks for the class and name of a new object (names in use refused), hands it to add,
    // which may throw to refuse it (the message goes to the status bar and the Warn stream),
    // and shows it as this object's last child below scene.
    void addNewChild(const std::vector<Utils::FactoryEntry> &classes, const std::vector<std::string> &namesInUse,
                     const std::string &title, SoGroup *scene,
                     const std::function<void(const std::shared_ptr<Glimra::Object> &)> &add);
    // A context action "newobject.svg" with text that calls add on the dialog's current owner.
    void addNewChildAction(const QString &text, void (*add)(Object *owner));
    // The rule and the "Number of children" line of groups and compounds.
    QString childCountInfo() const;
    // Every override calls its base first; editors and the dialog header only while clone is
    // null, context actions always.
    virtual void createProperties();

    std::shared_ptr<Glimra::Object> visualObject;
    SoSwitch *objectSwitch;
    SoSeparator *objectSeparator;
    bool effectiveEnable{true};
    SoSwitch *boundingBoxSwitch;
    SoSeparator *boundingBoxSeparator;
    SoMatrixTransform *boundingBoxTransform;
    SoCube *boundingBoxCube;
    std::string iconFileName;
    SoNodeSensor *separatorSensor;
    // Moves the bounding box; attached to this separator only while the box is shown.
    SoSeparator *watchedSeparator{nullptr};
    void watchWhileBoxShown();
    //! The path from the scene root to objectSeparator (searched everywhere, switches that are
    //! off too), kept (referenced) while the box is shown: Coin updates a kept path as
    //! children come and go, and one whose nodes left the scene is searched again.
    SoPath *scenePath{nullptr};
    SoPath *pathInScene();
    bool knowsPathInScene() const;
    void forgetPathInScene();
    PropertyDialog *properties{nullptr};
    Object *clone{nullptr};
    BoolEditor *boundingBoxEditor{nullptr};
    bool highlighted{false};
    bool keepPropertyDialog{false};

    // Every live viewer object, ordered by address (the search for the object being replaced).
    static std::set<Object *> &objects();
};

}

#endif
