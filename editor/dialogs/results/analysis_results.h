#ifndef JORVAKGUI_DIALOGS_RESULTS_ANALYSIS_RESULTS_H
#define JORVAKGUI_DIALOGS_RESULTS_ANALYSIS_RESULTS_H

// What the views of a linear system analysis share: the result file of the window's run
// directory, the phase convention, and the look of their amplitude/phase plots.

#include "editor/core/export.h"
#include "editor/dialogs/results/run_table.h"
#include <complex>
#include <memory>
#include <string>
#include <vector>
#include <QList>
#include <QString>

class QLabel;
class QScrollArea;
class QTreeWidget;
class QTreeWidgetItem;
class QwtPlot;
class QwtPlotCurve;

namespace H5 {
class File;
}

namespace JorvakGUI {

using ComplexRows = std::vector<std::vector<std::complex<double>>>;

//! linear_system_analysis.h5 of the run directory, opened for reading. Throws
//! std::runtime_error when the file does not exist, H5::Exception when it cannot be read.
JORVAKGUI_EXPORT std::unique_ptr<H5::File> openAnalysisResults();
//! A vector of double or complex, or a matrix of complex rows, of `group` in the file.
JORVAKGUI_EXPORT std::vector<double> readReals(H5::File &file, const std::string &path);
JORVAKGUI_EXPORT std::vector<std::complex<double>> readComplex(H5::File &file, const std::string &path);
//! Throws std::runtime_error when a row has not `columns` entries (-1: the first row's count).
JORVAKGUI_EXPORT ComplexRows readComplexRows(H5::File &file, const std::string &path, int columns = -1);

//! The phase of a response in degrees, measured so that a positive real value has 90 and the
//! imaginary unit 180: atan2(Re z, -Im z).
inline double phaseDegrees(std::complex<double> z) {
  return std::atan2(z.real(), -z.imag()) * 180 / 3.14159265358979323846;
}

//! A result plot in its scroll area: the left axis titled `amplitudeTitle`, the right one
//! "Phase (deg)" fixed from -phaseLimit to phaseLimit in steps of 45, a white canvas, the legend
//! at the bottom, and the amplitude and the phase curve: red and green diamonds of 10 pixels on
//! thin lines, the amplitude on the left axis, the phase on the right, with a grid of dotted
//! lines. Everything belongs to the scroll area.
struct ResultPlot {
    QScrollArea *scroll;
    QwtPlot *plot;
    QwtPlotCurve *amplitude;
    QwtPlotCurve *phase;
};
JORVAKGUI_EXPORT ResultPlot createResultPlot(const QString &amplitudeTitle, double phaseLimit);

//! The hidden message line of a view whose load failed.
JORVAKGUI_EXPORT QLabel *createLoadMessage();
//! Throws std::runtime_error when the table has fewer lines than the results have `rows`
//! (`what`: "state", "output").
JORVAKGUI_EXPORT void requireLines(const RunTable &table, std::size_t rows, const char *what);
//! The row of line i of a run table: `number`, the element, the label, the label number + 1.
JORVAKGUI_EXPORT QTreeWidgetItem *tableRow(int number, const RunTable &table, int i);
//! Replaces the rows of the list with its signals blocked; the first new row whose column 0
//! holds the text the current row held (else the first row) becomes current.
JORVAKGUI_EXPORT void refillKeepingCurrent(QTreeWidget *list, const QList<QTreeWidgetItem *> &rows, int fitColumn);

//! Shows a failed load in the view's message line (an empty text hides the line).
JORVAKGUI_EXPORT void showLoadMessage(QLabel *label, const QString &text);

}

#endif
