#ifndef JORVAKGUI_DIALOGS_RESULTS_FREQUENCY_RESPONSE_WIDGET_H
#define JORVAKGUI_DIALOGS_RESULTS_FREQUENCY_RESPONSE_WIDGET_H

// The frequency responses of a linear system analysis: the inputs, one row per state and per
// output, and the amplitude and phase of the chosen row over the excitation frequency. It
// reads the group "frequency response analysis" of the run directory's result file and the
// three run tables; a reload keeps the chosen rows where they still exist.

#include "editor/core/export.h"
#include "editor/dialogs/results/run_table.h"
#include <vector>
#include <QWidget>

class QCheckBox;
class QLabel;
class QTreeWidget;
class QwtPlot;
class QwtPlotCurve;

namespace JorvakGUI {

class JORVAKGUI_EXPORT FrequencyResponseWidget : public QWidget {
  public:
    FrequencyResponseWidget();
    //! Rereads file and tables. A failure (no file, a group or dataset missing or unreadable,
    //! tables shorter than the data) empties lists and curves and shows the reason.
    void loadData();
    //! Plots the current response row (none: empty curves).
    void updateWidget();

    QTreeWidget *getInputList() const { return inputList; }
    QTreeWidget *getResponseList() const { return responseList; }
    QwtPlot *getPlot() const { return plot; }
    QwtPlotCurve *getAmplitudeCurve() const { return amplitude; }
    QwtPlotCurve *getPhaseCurve() const { return phase; }
    QCheckBox *getLogX() const { return logX; }
    QCheckBox *getLogY() const { return logY; }
    //! The message of the last failed load (hidden after a good one).
    QLabel *getMessage() const { return message; }

  private:
    void clearData();

    QTreeWidget *inputList, *responseList;
    QwtPlot *plot;
    QwtPlotCurve *amplitude, *phase;
    QCheckBox *logX, *logY;
    QLabel *message;
    std::vector<double> frequencies;
    //! One row per state response row, then one per output row; phases in degrees.
    std::vector<std::vector<double>> magnitudes, phases;
    RunTable states, inputs, outputs;
};

}

#endif
