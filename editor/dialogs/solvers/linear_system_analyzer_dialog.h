#ifndef JORVAKGUI_DIALOGS_SOLVERS_LINEAR_SYSTEM_ANALYZER_DIALOG_H
#define JORVAKGUI_DIALOGS_SOLVERS_LINEAR_SYSTEM_ANALYZER_DIALOG_H

// The dialog of the linear system analyzer (control namespace): the point of linearisation,
// the modal and frequency-response analyses, three visualisations, plot step and loops. The
// excitation frequencies and the amplitude function are defined together. The visualisation
// widgets write their rows inside their property's element.

#include "editor/dialogs/solvers/solver_property_dialog.h"
#include <memory>

namespace JorvakGUI {

//! The rows of a visualisation, top to bottom, read from and written into the property element.
class JORVAKGUI_EXPORT VisualizationRows : public Widget {
  public:
    //! Returns `element`: the property is defined whenever its element is there.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    const std::vector<ExtWidget *> &getRows() const { return rows; }

  protected:
    VisualizationRows();
    void add(ExtWidget *row);

  private:
    std::vector<ExtWidget *> rows;
};

class JORVAKGUI_EXPORT NormalModeVisualization : public VisualizationRows {
  public:
    NormalModeVisualization();
};

class JORVAKGUI_EXPORT FrequencyResponseVisualization : public VisualizationRows {
  public:
    FrequencyResponseVisualization();
};

//! The frequency-amplitude-phase rows always as a cell array (the one form the analyzer reads).
class JORVAKGUI_EXPORT SuperposedSolutionVisualization : public VisualizationRows {
  public:
    SuperposedSolutionVisualization();
    ~SuperposedSolutionVisualization() override;

  private:
    std::unique_ptr<WidgetFactory> arrays;
};

class JORVAKGUI_EXPORT LinearSystemAnalyzerPropertyDialog : public SolverPropertyDialog {
    Q_OBJECT
  public:
    explicit LinearSystemAnalyzerPropertyDialog(Solver *solver);
    ~LinearSystemAnalyzerPropertyDialog() override;

  private:
    std::unique_ptr<WidgetFactory> amplitude, phase;
};

}

#endif
