/*
 * Groups the mode shapes by state label, with all outputs under "y", and plots one group of one
 * mode as amplitude and phase over the entry numbers. loadData checks the data, fills three maps
 * that share the label as key, rebuilds the mode list and label selector with signals blocked, and
 * calls updateWidget. That method finds its data through the row of the mode list and the label
 * cut out of the selector's text, so both the row order and the text format are part of the
 * lookup.
 */
#include "editor/dialogs/results/modal_analysis_widget.h"
#include "editor/core/main_window_interface.h"
#include "editor/dialogs/results/analysis_results.h"
#include "timeseries/file.h"
#include <stdexcept>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTreeWidget>
#include <QSignalBlocker>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>

namespace JorvakGUI {

ModalAnalysisWidget::ModalAnalysisWidget() {
  auto *layout = new QGridLayout;
  setLayout(layout);
  modeList = new QTreeWidget;
  modeList->setHeaderLabels(
    {"Mode number", "Natural frequency", "Expotential decay", "Natural angular frequency", "Damping ratio"});
  layout->addWidget(modeList, 0, 0);
  labelSelector = new QComboBox;
  layout->addWidget(labelSelector, 1, 0);

  const ResultPlot result = createResultPlot("Normalized Amplitude", 180);
  plot = result.plot;
  amplitude = result.amplitude;
  phase = result.phase;
  layout->addWidget(result.scroll, 0, 1, 3, 1);
  layout->setColumnStretch(0, 1);
  layout->setColumnStretch(1, 2);

  entryTable = new QTreeWidget;
  entryTable->setColumnCount(4);
  layout->addWidget(entryTable, 2, 0);
  message = createLoadMessage();
  layout->addWidget(message, 3, 0, 1, 2);

  // The widgets filled by loadData must exist by now. The connections follow, so the first load
  // draws once, through its own call of updateWidget.
  loadData();
  connect(modeList, &QTreeWidget::currentItemChanged, this, [this] { updateWidget(); });
  connect(labelSelector, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { updateWidget(); });
}

void ModalAnalysisWidget::clearData() {
  entryNumbers.clear();
  amplitudes.clear();
  phases.clear();
  states.clear();
  outputs.clear();
  // Without the blockers each emptied widget could call updateWidget while the other still holds
  // its old entries.
  const QSignalBlocker blockedModes(modeList), blockedLabels(labelSelector);
  modeList->clear();
  labelSelector->clear();
}

void ModalAnalysisWidget::loadData() {
  std::vector<std::complex<double>> eigenvalues;
  ComplexRows stateModes, outputModes;
  try {
    std::unique_ptr<H5::File> file = openAnalysisResults();
    eigenvalues = readComplex(*file, "modal analysis/eigenvalues");
    // Each mode matrix must have one column per eigenvalue, which lets the loops below index
    // columns by mode.
    const int modes = static_cast<int>(eigenvalues.size());
    stateModes = readComplexRows(*file, "modal analysis/state modes", modes);
    outputModes = readComplexRows(*file, "modal analysis/output modes", modes);
    states = readRunTable(mw->getRunDirectory() / "statetable.asc");
    outputs = readRunTable(mw->getRunDirectory() / "outputtable.asc");
    requireLines(states, stateModes.size(), "state");
    requireLines(outputs, outputModes.size(), "output");
  } catch (const std::exception &e) {
    // The order matters: updateWidget finds no current mode only after the clearing, and then
    // empties the plot and the entry table.
    clearData();
    updateWidget();
    showLoadMessage(message, QString::fromStdString(e.what()));
    return;
  }
  showLoadMessage(message, QString());

  // The numbers are appended below, so those of an earlier load would otherwise remain in front of
  // the new ones.
  entryNumbers.clear();
  amplitudes.clear();
  phases.clear();
  // State labels a, b, a give the numbers 1 and 3 under "a" and 2 under "b". They count from 1,
  // ascend within a group, and are doubles because they serve directly as x values of the curves.
  for (std::size_t k = 0; k < stateModes.size(); ++k)
    entryNumbers[states.labels[k]].push_back(static_cast<double>(k + 1));
  for (std::size_t k = 0; k < outputModes.size(); ++k)
    entryNumbers["y"].push_back(static_cast<double>(k + 1));
  const std::size_t modes = eigenvalues.size();
  for (const auto &[label, numbers] : entryNumbers) {
    // Both maps get an entry for every label in entryNumbers, with one row per mode and one column
    // per number. updateWidget relies on this when it looks up only entryNumbers.
    auto &a = amplitudes[label], &p = phases[label];
    a.assign(modes, std::vector<double>(numbers.size()));
    p.assign(modes, std::vector<double>(numbers.size()));
    const ComplexRows &rows = label == "y" ? outputModes : stateModes;
    for (std::size_t m = 0; m < modes; ++m)
      for (std::size_t j = 0; j < numbers.size(); ++j) {
        // The matrix is stored by entry and then by mode, the result by mode and then by entry.
        // For the numbers 1 and 3, j = 1 reads matrix row 2.
        const std::complex<double> z = rows[static_cast<std::size_t>(numbers[j]) - 1][m];
        a[m][j] = std::abs(z);
        p[m][j] = phaseDegrees(z);
      }
  }

  QList<QTreeWidgetItem *> modeRows;
  auto g = [](double x) { return QString::number(x, 'g', 6); };
  for (std::size_t m = 0; m < modes; ++m) {
    // The eigenvalue -3 + 4i gives the frequency 4 / (2 pi) = 0.63662, the decay 3, the angular
    // frequency 4 and the damping ratio 3 / 5 = 0.6. A negative real part thus shows as positive
    // decay and damping.
    const double a = eigenvalues[m].real(), b = eigenvalues[m].imag();
    modeRows.append(new QTreeWidgetItem(
      {QString::number(m + 1), g(0.5 * b / 3.14159265358979323846), g(-a), g(b), g(-a / std::abs(eigenvalues[m]))}));
  }
  refillKeepingCurrent(modeList, modeRows, 1);
  {
    // A combo box selects the first item added to an empty list by itself, which would signal a
    // change before the former choice is restored.
    const QSignalBlocker blocked(labelSelector);
    const QString kept = labelSelector->currentText();
    labelSelector->clear();
    for (const auto &entry : entryNumbers)
      labelSelector->addItem((entry.first == "y" ? "Output (" : "State (") + entry.first + ")");
    // The whole entry text is compared, and -1 means that its label is gone; the first entry is
    // chosen then.
    const int i = labelSelector->findText(kept);
    labelSelector->setCurrentIndex(i >= 0 ? i : 0);
  }
  updateWidget();
}

void ModalAnalysisWidget::clearPlot() {
  entryTable->clear();
  amplitude->setSamples(QVector<double>(), QVector<double>());
  phase->setSamples(QVector<double>(), QVector<double>());
  plot->setTitle(QString());
  // The plot is not set to redraw by itself, so the changes above appear only with this call.
  plot->replot();
}

void ModalAnalysisWidget::updateWidget() {
  QTreeWidgetItem *item = modeList->currentItem();
  const QString text = labelSelector->currentText();
  // The label is the letter before the closing parenthesis of the selector's entry.
  const QString label = text.size() >= 2 ? text.mid(text.size() - 2, 1) : QString();
  const auto numbers = entryNumbers.find(label);
  const int m = item ? modeList->indexOfTopLevelItem(item) : -1;
  // Reached after a failed load, and whenever no mode or no known label is selected.
  if (m < 0 || numbers == entryNumbers.end() || numbers->second.empty()) {
    clearPlot();
    return;
  }
  plot->setTitle("Mode " + item->text(0) + " of " + text);
  const std::vector<double> &x = numbers->second;
  // The label was found in entryNumbers, so operator[] meets existing entries here and adds none.
  const auto &a = amplitudes[label][m], &p = phases[label][m];
  amplitude->setSamples(QVector<double>(x.begin(), x.end()), QVector<double>(a.begin(), a.end()));
  phase->setSamples(QVector<double>(x.begin(), x.end()), QVector<double>(p.begin(), p.end()));
  // The numbers ascend, so the first and last are the limits. For 2, 3 and 5 the axis runs from 2
  // to 5, and 4 stays without a point because it has another label.
  plot->setAxisScale(QwtPlot::xBottom, x.front(), x.back(), 1);
  plot->replot();

  entryTable->clear();
  QList<QTreeWidgetItem *> rows;
  if (label != "y") {
    plot->setAxisTitle(QwtPlot::xBottom, "State number");
    entryTable->setHeaderLabels({"State number", "Element name", "State label", "Label number"});
    // Whole numbers of this size are exact in a double, so the cast gives back the state number;
    // its table line is one less.
    for (double k : x)
      rows.append(tableRow(static_cast<int>(k), states, static_cast<int>(k) - 1));
  } else {
    plot->setAxisTitle(QwtPlot::xBottom, "Output number");
    entryTable->setHeaderLabels({"Output number", "Element name", "Output label", "Label number"});
    for (int i = 0; i < outputs.size(); ++i)
      rows.append(tableRow(i + 1, outputs, i));
  }
  entryTable->addTopLevelItems(rows);
  entryTable->resizeColumnToContents(1);
}

}
