/*
 * Turns the complex state and output responses into magnitudes and phases and plots the one chosen
 * in the response list. loadData reads everything into place, computes both matrices, rebuilds the
 * lists with their signals blocked and ends in updateWidget; later selections call updateWidget
 * directly. The link between list and data is position: row r of the response list is row r of
 * magnitudes and phases, states first and outputs after them, so their orders must change
 * together.
 */
#include "editor/dialogs/results/frequency_response_widget.h"
#include "editor/core/main_window_interface.h"
#include "editor/dialogs/results/analysis_results.h"
#include "editor/widgets/scale_switch.h"
#include "timeseries/file.h"
#include <stdexcept>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTreeWidget>
#include <QSignalBlocker>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>

namespace JorvakGUI {

FrequencyResponseWidget::FrequencyResponseWidget() {
  auto *layout = new QGridLayout;
  setLayout(layout);
  inputList = new QTreeWidget;
  inputList->setHeaderLabels({"Input number", "Element name", "Input label", "Label number"});
  layout->addWidget(inputList, 0, 0);

  // One degree beyond +-180 on each side, so points at the limits stay visible.
  const ResultPlot result = createResultPlot("Amplitude", 181);
  plot = result.plot;
  amplitude = result.amplitude;
  phase = result.phase;
  plot->setAxisTitle(QwtPlot::xBottom, "Excitation frequency (Hz)");
  // The plot spans columns 1 to 3, while the two check boxes below take columns 1 and 2. The
  // stretch on column 3 thus absorbs the spare width and keeps the boxes together at the left.
  layout->addWidget(result.scroll, 0, 1, 2, 3);
  layout->setColumnStretch(0, 1);
  layout->setColumnStretch(3, 2);
  plot->replot();

  responseList = new QTreeWidget;
  responseList->setHeaderLabels({"Magnitude", "Magnitude number", "Element name", "Magnitude label", "Label number"});
  layout->addWidget(responseList, 1, 0);
  logX = new QCheckBox("Log scale (x)");
  layout->addWidget(logX, 2, 1);
  new ScaleSwitch(logX, this, [this] { return plot; }, QwtPlot::xBottom);
  logY = new QCheckBox("Log scale (y)");
  layout->addWidget(logY, 2, 2);
  new ScaleSwitch(logY, this, [this] { return plot; }, QwtPlot::yLeft);
  message = createLoadMessage();
  layout->addWidget(message, 3, 0, 1, 4);

  // Loading needs the lists, curves and message line created above. It comes before the connection
  // because it draws the plot itself.
  loadData();
  connect(responseList, &QTreeWidget::currentItemChanged, this, [this] { updateWidget(); });
}

void FrequencyResponseWidget::clearData() {
  frequencies.clear();
  magnitudes.clear();
  phases.clear();
  states.clear();
  inputs.clear();
  outputs.clear();
  for (QTreeWidget *list : {inputList, responseList}) {
    // Blocked so that emptying the response list does not start a redraw; the caller does that
    // once everything is empty.
    const QSignalBlocker blocked(list);
    list->clear();
  }
}

namespace {
QString currentText(const QTreeWidget *list, int column) {
  return list->currentItem() ? list->currentItem()->text(column) : QString();
}
}

void FrequencyResponseWidget::loadData() {
  ComplexRows stateResponse, outputResponse;
  try {
    std::unique_ptr<H5::File> file = openAnalysisResults();
    frequencies = readReals(*file, "frequency response analysis/excitation frequencies");
    // Passing n makes each response row as long as the frequency vector, so the curves get equally
    // many x and y values.
    const int n = static_cast<int>(frequencies.size());
    stateResponse = readComplexRows(*file, "frequency response analysis/state response", n);
    outputResponse = readComplexRows(*file, "frequency response analysis/output response", n);
    const boost::filesystem::path dir = mw->getRunDirectory();
    states = readRunTable(dir / "statetable.asc");
    inputs = readRunTable(dir / "inputtable.asc");
    outputs = readRunTable(dir / "outputtable.asc");
    // The inputs need no such check, since their list is built from the table alone.
    requireLines(states, stateResponse.size(), "state");
    requireLines(outputs, outputResponse.size(), "output");
    // Empty results take the same path as unreadable ones. Past this point there is at least one
    // state row, so the response list has a first item to fall back on.
    if (n == 0 || stateResponse.empty())
      throw std::runtime_error("The results hold no frequency response");
  } catch (const std::exception &e) {
    // The members are overwritten one by one while reading, so a failure halfway leaves new data
    // beside old. Everything is dropped first, and updateWidget then finds no current row and
    // empties the curves.
    clearData();
    updateWidget();
    showLoadMessage(message, QString::fromStdString(e.what()));
    return;
  }
  showLoadMessage(message, QString());

  const std::size_t S = stateResponse.size(), O = outputResponse.size();
  // With 4 states and 2 outputs there are 6 rows: 0 to 3 for the states, 4 and 5 for the outputs.
  // The offset S = 4 puts the second output into row 5.
  magnitudes.assign(S + O, std::vector<double>(frequencies.size()));
  phases.assign(S + O, std::vector<double>(frequencies.size()));
  auto fill = [this](const ComplexRows &rows, std::size_t offset) {
    for (std::size_t i = 0; i < rows.size(); ++i)
      for (std::size_t k = 0; k < rows[i].size(); ++k) {
        magnitudes[offset + i][k] = std::abs(rows[i][k]);
        // A response of -1 has magnitude 1 and phase -90, one of -i has phase 0.
        phases[offset + i][k] = phaseDegrees(rows[i][k]);
      }
  };
  fill(stateResponse, 0);
  fill(outputResponse, S);

  QList<QTreeWidgetItem *> inputRows;
  for (int i = 0; i < inputs.size(); ++i)
    inputRows.append(tableRow(i + 1, inputs, i));
  refillKeepingCurrent(inputList, inputRows, 1);

  {
    const QSignalBlocker blocked(responseList);
    // Number alone is not a unique key here, as "State 2" and "Output 2" may both exist, so
    // refillKeepingCurrent with its single column would not do. Both texts are copied before the
    // items are deleted.
    const QString keptKind = currentText(responseList, 0), keptNumber = currentText(responseList, 1);
    responseList->clear();
    QList<QTreeWidgetItem *> rows;
    for (std::size_t i = 0; i < S; ++i)
      rows.append(new QTreeWidgetItem({"State", QString::number(i + 1), states.names[i], states.labels[i],
                                       QString::number(states.numbers[i] + 1)}));
    for (std::size_t i = 0; i < O; ++i)
      rows.append(new QTreeWidgetItem({"Output", QString::number(i + 1), outputs.names[i], outputs.labels[i],
                                       QString::number(outputs.numbers[i] + 1)}));
    responseList->addTopLevelItems(rows);
    responseList->resizeColumnToContents(2);
    // The first state stays chosen when the former row no longer exists.
    QTreeWidgetItem *current = responseList->topLevelItem(0);
    for (QTreeWidgetItem *item : responseList->findItems(keptNumber, Qt::MatchExactly, 1))
      if (item->text(0) == keptKind) {
        current = item;
        break;
      }
    responseList->setCurrentItem(current);
  }
  // The selection above was made with signals blocked, so the plot is brought up to date here.
  updateWidget();
}

void FrequencyResponseWidget::updateWidget() {
  QTreeWidgetItem *item = responseList->currentItem();
  const int r = item ? responseList->indexOfTopLevelItem(item) : -1;
  // Covers both an empty list and a row without data; the curves are emptied so that no earlier
  // response stays visible.
  if (r < 0 || r >= static_cast<int>(magnitudes.size())) {
    plot->setTitle(QString());
    amplitude->setSamples(QVector<double>(), QVector<double>());
    phase->setSamples(QVector<double>(), QVector<double>());
    plot->replot();
    return;
  }
  plot->setTitle("Response of " + item->text(0) + " " + item->text(1));
  const QVector<double> x(frequencies.begin(), frequencies.end());
  amplitude->setSamples(x, QVector<double>(magnitudes[r].begin(), magnitudes[r].end()));
  phase->setSamples(x, QVector<double>(phases[r].begin(), phases[r].end()));
  plot->replot();
}

}
