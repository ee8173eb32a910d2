// Polylines over a vertex list (-1 ends one), in the body's frame; no outline.
#ifndef GLIMRAGUI_INDEXED_LINE_SET_H
#define GLIMRAGUI_INDEXED_LINE_SET_H

#include "viewer/scene/export.h"
#include "viewer/objects/rigid_body.h"

namespace Glimra {
class IndexedLineSet;
}

namespace GlimraGUI {

class GLIMRAGUI_EXPORT IndexedLineSet : public RigidBody {
    Q_OBJECT

  public:
    IndexedLineSet(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind);
    ~IndexedLineSet() override;

  protected:
    void createProperties() override;
    std::shared_ptr<Glimra::IndexedLineSet> indexedLineSet;
};

}

#endif
