#ifndef JORVAKGUI_DIALOGS_RESULTS_MODAL_ANALYSIS_WIDGET_H
#define JORVAKGUI_DIALOGS_RESULTS_MODAL_ANALYSIS_WIDGET_H

// The modes of a linear system analysis: natural frequency, decay and damping of each, and
// the shape of the chosen mode for one state label (or the outputs) as amplitude and phase
// over the entry numbers, with the table naming each entry. It reads the group "modal
// analysis" of the run directory's result file and the state and output tables; a reload
// keeps the chosen mode and label where they still exist.

#include "editor/core/export.h"
#include "editor/dialogs/results/run_table.h"
#include <map>
#include <vector>
#include <QWidget>

class QComboBox;
class QLabel;
class QTreeWidget;
class QwtPlot;
class QwtPlotCurve;

namespace JorvakGUI {

class JORVAKGUI_EXPORT ModalAnalysisWidget : public QWidget {
  public:
    ModalAnalysisWidget();
    //! Rereads file and tables. A failure (no file, a group or dataset missing or unreadable,
    //! tables shorter than the data) empties lists, selector and curves and shows the reason.
    void loadData();
    //! Shows the current mode for the current label (no mode or no label: empty).
    void updateWidget();

    QTreeWidget *getModeList() const { return modeList; }
    QTreeWidget *getEntryTable() const { return entryTable; }
    QComboBox *getLabelSelector() const { return labelSelector; }
    QwtPlot *getPlot() const { return plot; }
    QwtPlotCurve *getAmplitudeCurve() const { return amplitude; }
    QwtPlotCurve *getPhaseCurve() const { return phase; }
    QLabel *getMessage() const { return message; }

  private:
    void clearData();
    void clearPlot();

    QTreeWidget *modeList, *entryTable;
    QComboBox *labelSelector;
    QwtPlot *plot;
    QwtPlotCurve *amplitude, *phase;
    QLabel *message;
    //! By label ("y" for the outputs): the 1-based row numbers of its entries, ascending.
    std::map<QString, std::vector<double>> entryNumbers;
    //! By label, one list per mode of one value per entry number (phases in degrees).
    std::map<QString, std::vector<std::vector<double>>> amplitudes, phases;
    RunTable states, outputs;
};

}

#endif
