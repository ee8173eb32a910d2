#ifndef JORVAKGUI_CORE_PROJECT_H
#define JORVAKGUI_CORE_PROJECT_H

// The root item: the project element (JorvakProject of the JorvakXML namespace), its optional
// evaluator element, and the two items it owns, the system and the solver. A project with
// parameters has a project-level Embed as the document element.

#include "editor/core/embed_item_data.h"
#include <map>
#include <string>

namespace JorvakGUI {

class DynamicSystemSolver;
class Solver;

class JORVAKGUI_EXPORT Project : public EmbedItemData {
  public:
    Project();
    //! Deletes the system, then the solver.
    ~Project() override;

    Plexary::FQN getXMLType() const override;
    QString getType() const override { return "Jorvak project"; }
    //! A project without a name shows the name of its file (its document's URI).
    QString getRowName() const override;
    //! Builds the system and the solver from the loaded element.
    void create() override;
    QMenu *createContextMenu() override;
    QDialog *createPropertyDialog() override;
    //! Removes the first comment and a leading evaluator element.
    void removeXMLElements() override;
    xercesc::DOMElement *createEmbedXMLElement() override;
    void maybeRemoveEmbedXMLElement() override;
    xercesc::DOMElement *processIDAndHref(xercesc::DOMElement *e) override;
    //! Writes a new project into the empty document `parent` (name "Project", evaluator by the
    //! setting "mainwindow/options/defaultevaluator", a new system and a DOPRI5 integrator).
    virtual xercesc::DOMElement *createXMLElement(xercesc::DOMNode *parent);

    //! Takes the new system (deleting the current one).
    void setDynamicSystemSolver(DynamicSystemSolver *system);
    void setSolver(Solver *solver);
    DynamicSystemSolver *getDynamicSystemSolver() const { return systemSolver; }
    Solver *getSolver() const { return solver; }
    const std::string &getEvaluator() const { return evaluator; }
    void setEvaluator(const std::string &e) { evaluator = e; }
    QString getTrueLiteral() const;
    QString getFalseLiteral() const;
    int getEvaluatorIndex() const { return evaluatorIndex; }
    void setEvaluatorIndex(int i) { evaluatorIndex = i; }

  private:
    DynamicSystemSolver *systemSolver = nullptr;
    Solver *solver = nullptr;
    std::string evaluator = "octave";
    std::map<std::string, QString> trueLiterals, falseLiterals;
    int evaluatorIndex = 0;
};

}

#endif
