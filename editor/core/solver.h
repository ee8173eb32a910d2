#ifndef JORVAKGUI_CORE_SOLVER_H
#define JORVAKGUI_CORE_SOLVER_H

// The project's solver item (an integrator or analyzer): an embed item, no model element.
// Every solver shows the name "Solver"; its embed-item parent is the project.

#include "editor/core/embed_item_data.h"
#include "editor/core/namespaces.h"

namespace JorvakGUI {

class Project;
class Solver;

//! Makes the property dialog of one solver class (owned by the caller). The dialogs layer
//! installs one per class, by the class's element name, when the library loads.
using SolverDialogMaker = QDialog *(*)(Solver *);
JORVAKGUI_EXPORT void setSolverDialogMaker(const Plexary::FQN &xmlType, SolverDialogMaker make);

class JORVAKGUI_EXPORT Solver : public EmbedItemData {
  public:
    Solver();
    Plexary::FQN getXMLType() const override { return getXMLTypeStatic(); }
    QString getType() const override { return getTypeStatic(); }
    QString getName() const override { return "Solver"; }
    EmbedItemData *getEmbedItemParent() override;
    QMenu *createContextMenu() override;
    //! The dialog installed for getXMLType(); null for a class without one.
    QDialog *createPropertyDialog() override;
    //! A new element of getXMLType() appended to `parent` (a document or an element).
    virtual xercesc::DOMElement *createXMLElement(xercesc::DOMNode *parent);

    void setProject(Project *p) { project = p; }

    static QString getTypeStatic() { return "Solver"; }
    static Plexary::FQN getXMLTypeStatic() { return JORVAK % "Solver"; }
    static const TypePath &getTypePathStatic() { return typePathOf<Solver, TreeItemData>(); }

  private:
    Project *project = nullptr;
};

class JORVAKGUI_EXPORT Integrator : public Solver {
  public:
    Plexary::FQN getXMLType() const override { return getXMLTypeStatic(); }
    QString getType() const override { return getTypeStatic(); }
    //! The solver's element with startTime 0, endTime 1 and plotStepSize 1e-2 (unit s).
    xercesc::DOMElement *createXMLElement(xercesc::DOMNode *parent) override;
    static QString getTypeStatic() { return "Integrator"; }
    static Plexary::FQN getXMLTypeStatic() { return JORVAK % "Integrator"; }
    static const TypePath &getTypePathStatic() { return typePathOf<Integrator, Solver>(); }
};

class JORVAKGUI_EXPORT DOPRI5Integrator : public Integrator {
  public:
    Plexary::FQN getXMLType() const override { return getXMLTypeStatic(); }
    QString getType() const override { return getTypeStatic(); }
    static QString getTypeStatic() { return "DOPRI5 integrator"; }
    static Plexary::FQN getXMLTypeStatic() { return JORVAK % "DOPRI5Integrator"; }
    static const TypePath &getTypePathStatic() { return typePathOf<DOPRI5Integrator, Integrator>(); }
};

//! The solver of an element no registered class knows; its element stays as it is.
class JORVAKGUI_EXPORT UnknownSolver : public Solver {
  public:
    //! The solver's icon with the mark of an unknown element over it.
    UnknownSolver();
    Plexary::FQN getXMLType() const override { return getXMLTypeStatic(); }
    QString getType() const override { return getTypeStatic(); }
    static QString getTypeStatic() { return "Unknown solver"; }
    static Plexary::FQN getXMLTypeStatic() { return JORVAK % "UnknownSolver"; }
    //! One level: ("Unknown solver", UnknownSolver), on the empty root.
    static const TypePath &getTypePathStatic() { return typePathOf<UnknownSolver, ObjectFactoryBase>(); }
};

}

#endif
