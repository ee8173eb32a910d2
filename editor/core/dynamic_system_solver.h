#ifndef JORVAKGUI_CORE_DYNAMIC_SYSTEM_SOLVER_H
#define JORVAKGUI_CORE_DYNAMIC_SYSTEM_SOLVER_H

// The system: the model's root group, with the system-only content of its element
// (environments, solver settings) left in the DOM for its property dialog. Not registered
// with the factory; its embed-item parent is the project.

#include "editor/core/group.h"

namespace JorvakGUI {

class Project;

class JORVAKGUI_EXPORT DynamicSystemSolver : public Group {
  public:
    DynamicSystemSolver();
    JORVAKGUI_KIND_STATICS(DynamicSystemSolver, Group, JORVAK, "DynamicSystemSolver", "Dynamic system solver")

    EmbedItemData *getEmbedItemParent() override;
    QMenu *createContextMenu() override;
    //! The group's element named "JVK" with the default environment (gravity -9.81 in y).
    xercesc::DOMElement *createXMLElement(xercesc::DOMNode *parent) override;
    //! The group's preparation; for the first-step preview the system is renamed "JVK_tmp"
    //! and plots nothing; the environment's visualisation objects get the system's ID (the
    //! href of an object of an embedded system is resolved against the file that holds it).
    xercesc::DOMElement *processIDAndHref(xercesc::DOMElement *e) override;

    void setProject(Project *p) { project = p; }
    Project *getProject() const { return project; }

  private:
    Project *project = nullptr;
};

}

#endif
