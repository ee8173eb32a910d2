// Polygons over a vertex list (-1 ends one), in the body's frame; no outline.
#ifndef GLIMRAGUI_INDEXED_FACE_SET_H
#define GLIMRAGUI_INDEXED_FACE_SET_H

#include "viewer/scene/export.h"
#include "viewer/objects/rigid_body.h"

namespace Glimra {
class IndexedFaceSet;
}

namespace GlimraGUI {

class GLIMRAGUI_EXPORT IndexedFaceSet : public RigidBody {
    Q_OBJECT

  public:
    IndexedFaceSet(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind);
    ~IndexedFaceSet() override;

  protected:
    void createProperties() override;
    std::shared_ptr<Glimra::IndexedFaceSet> indexedFaceSet;
};

}

#endif
