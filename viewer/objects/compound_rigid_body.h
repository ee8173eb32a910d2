// Viewer object of a compound rigid body: one rigid body that moves by its own rows and carries
// rigid bodies fixed in its frame (they have no data of their own).
#ifndef GLIMRAGUI_COMPOUND_RIGID_BODY_H
#define GLIMRAGUI_COMPOUND_RIGID_BODY_H

#include "viewer/scene/export.h"
#include "viewer/objects/rigid_body.h"

namespace Glimra {
class CompoundRigidBody;
}

namespace GlimraGUI {

class GLIMRAGUI_EXPORT CompoundRigidBody : public RigidBody {
    Q_OBJECT

  public:
    CompoundRigidBody(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent,
                      int ind);
    ~CompoundRigidBody() override;

    double update() override;
    QString getInfo() override;
    // Asks for the class and name of a new part and adds it.
    void newRigidBodySlot();
    // The rigid bodies a user can add (those the viewer can show), for the dialog.
    static const std::vector<Utils::FactoryEntry> &offeredBodies();

  protected:
    void createProperties() override;

    std::shared_ptr<Glimra::CompoundRigidBody> visualCompound;
};

}

#endif
