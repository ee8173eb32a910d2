/*
 * Finds, reads and checks the datasets of a linear system analysis and builds the Qt and Qwt parts
 * that show them. The views with lists open the file, read datasets by path, measure the run
 * tables against them and only then build rows, so unusable data ends in an exception before a row
 * exists. No state is kept here: the run directory is asked of mw at each opening, and the readers
 * return vectors that outlive the file.
 */
#include "editor/dialogs/results/analysis_results.h"
#include "editor/core/main_window_interface.h"
#include "timeseries/file.h"
#include "timeseries/group.h"
#include "timeseries/simple_dataset.h"
#include <boost/filesystem/operations.hpp>
#include <stdexcept>
#include <QLabel>
#include <QScrollArea>
#include <QTreeWidget>
#include <QSignalBlocker>
#include <qwt_legend.h>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_symbol.h>

namespace JorvakGUI {

std::unique_ptr<H5::File> openAnalysisResults() {
  const boost::filesystem::path file = mw->getRunDirectory() / "linear_system_analysis.h5";
  if (!boost::filesystem::is_regular_file(file))
    throw std::runtime_error("No results of a linear system analysis: " + file.string() + " does not exist");
  return std::make_unique<H5::File>(file, H5::File::read);
}

std::vector<double> readReals(H5::File &file, const std::string &path) {
  return file.openChildObject<H5::SimpleDataset<std::vector<double>>>(path)->read();
}

std::vector<std::complex<double>> readComplex(H5::File &file, const std::string &path) {
  return file.openChildObject<H5::SimpleDataset<std::vector<std::complex<double>>>>(path)->read();
}

ComplexRows readComplexRows(H5::File &file, const std::string &path, int columns) {
  ComplexRows rows = file.openChildObject<H5::SimpleDataset<std::vector<std::vector<std::complex<double>>>>>(path)->read();
  // Without a given count the first row sets the width, so the loop then only demands a
  // rectangular matrix. A matrix without rows passes with any count. Callers rely on this check
  // when they index every row up to the same column.
  if (columns < 0 && !rows.empty())
    columns = static_cast<int>(rows[0].size());
  for (const auto &row : rows)
    if (static_cast<int>(row.size()) != columns)
      throw std::runtime_error("The dataset '" + path + "' has rows of " + std::to_string(row.size()) +
                               " entries where " + std::to_string(columns) + " are expected");
  return rows;
}

namespace {
QwtPlotCurve *addCurve(QwtPlot *plot, const QString &title, Qt::GlobalColor color, QwtPlot::Axis axis) {
  auto *curve = new QwtPlotCurve(title);
  curve->setSymbol(new QwtSymbol(QwtSymbol::Diamond, QBrush(color), QPen(Qt::black), QSize(10, 10)));
  curve->setRenderHint(QwtPlotItem::RenderAntialiased);
  curve->setLegendAttribute(QwtPlotCurve::LegendShowLine);
  curve->setPen(color, 0, Qt::SolidLine);
  curve->setYAxis(axis);
  // Attaching hands the curve to the plot, which deletes it with its other items.
  curve->attach(plot);
  return curve;
}
}

ResultPlot createResultPlot(const QString &amplitudeTitle, double phaseLimit) {
  ResultPlot r;
  r.plot = new QwtPlot;
  r.plot->insertLegend(new QwtLegend, QwtPlot::BottomLegend);
  r.plot->setAxisTitle(QwtPlot::yLeft, amplitudeTitle);
  r.plot->setAxisTitle(QwtPlot::yRight, "Phase (deg)");
  r.plot->setAxisScale(QwtPlot::yRight, -phaseLimit, phaseLimit, 45);
  r.plot->setCanvasBackground(QBrush(Qt::white));
  r.amplitude = addCurve(r.plot, "Amplitude", Qt::red, QwtPlot::yLeft);
  // Qwt shows only the left and bottom axes by default, so the phase scale has to be switched on.
  r.plot->enableAxis(QwtPlot::yRight);
  r.phase = addCurve(r.plot, "Phase", Qt::green, QwtPlot::yRight);
  auto *grid = new QwtPlotGrid;
  grid->enableYMin(true);
  grid->setMajorPen(Qt::black, 0, Qt::DotLine);
  grid->setMinorPen(Qt::white, 0, Qt::DotLine);
  grid->attach(r.plot);
  r.scroll = new QScrollArea;
  r.scroll->setWidgetResizable(true);
  r.scroll->setWidget(r.plot);
  return r;
}

QLabel *createLoadMessage() {
  auto *message = new QLabel;
  message->setWordWrap(true);
  message->setStyleSheet("color: red");
  // An explicit hide keeps the label hidden when its parent view is shown.
  message->hide();
  return message;
}

void requireLines(const RunTable &table, std::size_t rows, const char *what) {
  // Surplus table lines are accepted; only missing ones would make a later lookup by result row
  // run past the table. Four state rows with three table lines throw, four with five pass.
  if (static_cast<std::size_t>(table.size()) < rows)
    throw std::runtime_error(std::string("The ") + what + " table lists " + std::to_string(table.size()) + " " + what +
                             "s, the results have " + std::to_string(rows));
}

QTreeWidgetItem *tableRow(int number, const RunTable &table, int i) {
  // The line i must exist in the table. Label numbers are stored from 0 and shown from 1, so a
  // stored 2 appears as 3.
  return new QTreeWidgetItem(
    {QString::number(number), table.names[i], table.labels[i], QString::number(table.numbers[i] + 1)});
}

void refillKeepingCurrent(QTreeWidget *list, const QList<QTreeWidgetItem *> &rows, int fitColumn) {
  // Clearing and selecting would otherwise emit currentItemChanged while the list is half filled.
  // Callers therefore have to refresh their plot themselves afterwards.
  const QSignalBlocker blocked(list);
  // The text is copied before clear() deletes the item it comes from.
  const QString kept = list->currentItem() ? list->currentItem()->text(0) : QString();
  list->clear();
  list->addTopLevelItems(rows);
  list->resizeColumnToContents(fitColumn);
  const QList<QTreeWidgetItem *> same = list->findItems(kept, Qt::MatchExactly, 0);
  list->setCurrentItem(!same.isEmpty() ? same.first() : list->topLevelItem(0));
}

void showLoadMessage(QLabel *label, const QString &text) {
  label->setText(text);
  label->setVisible(!text.isEmpty());
}

}
