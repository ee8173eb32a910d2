#ifndef JORVAKGUI_DIALOGS_RESULTS_LINEAR_SYSTEM_ANALYSIS_DIALOG_H
#define JORVAKGUI_DIALOGS_RESULTS_LINEAR_SYSTEM_ANALYSIS_DIALOG_H

// The results of a linear system analysis, as the last run left them in the window's run
// directory: the modes, the frequency responses, the initial state and output, and every
// eigenvalue and eigenvector. It only reads; updateWidget reloads all four views after a run.
// A view whose data cannot be read shows why and stays empty until a good reload.

#include "editor/widgets/window_geometry.h"
#include <QDialog>
#include <QWidget>

class QTextEdit;

namespace JorvakGUI {

class ModalAnalysisWidget;
class FrequencyResponseWidget;

//! "State (z)" and "Output (y)", one number per line, right-aligned in 28 characters.
class JORVAKGUI_EXPORT InitialOutputWidget : public QWidget {
  public:
    InitialOutputWidget();
    void loadData();
    QTextEdit *getText() const { return text; }

  private:
    QTextEdit *text;
};

//! "Eigenvalues", one "(re,im)" per line, then "Eigenvectors", one row of the matrix per line.
class JORVAKGUI_EXPORT EigenanalysisWidget : public QWidget {
  public:
    EigenanalysisWidget();
    void loadData();
    QTextEdit *getText() const { return text; }

  private:
    QTextEdit *text;
};

class JORVAKGUI_EXPORT LinearSystemAnalysisDialog : public KeepsGeometry<QDialog> {
  public:
    explicit LinearSystemAnalysisDialog(QWidget *parent = nullptr);
    //! Reloads the four views in tab order.
    void updateWidget();
    ModalAnalysisWidget *getModalAnalysis() const { return modal; }
    FrequencyResponseWidget *getFrequencyResponse() const { return response; }
    InitialOutputWidget *getInitialOutput() const { return initial; }
    EigenanalysisWidget *getEigenanalysis() const { return eigen; }

  private:
    ModalAnalysisWidget *modal;
    FrequencyResponseWidget *response;
    InitialOutputWidget *initial;
    EigenanalysisWidget *eigen;
};

}

#endif
