/*
 * Plots columns of a series file against its "time" column while the file grows. A timer tick runs
 * update(), which rereads the file and refills the curves; a changed check box runs itemChanged(),
 * which adds or drops a curve and then calls update() too. Curves are keyed by tree item, and the
 * items carry indices into the open file's series, so tree, curves and file belong together and
 * are replaced together. Without an open file, update() tries open() instead.
 */
#include "editor/plotrana/plot_window.h"
#include "timeseries/exception.h"
#include <QHBoxLayout>
#include <QSplitter>
#include <QStatusBar>
#include <QTreeWidget>
#include <qwt_legend.h>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>

namespace Plotrana {

namespace {
constexpr int seriesRole = Qt::UserRole;
constexpr int columnRole = Qt::UserRole + 1;
}

PlotWindow::PlotWindow(const QString &fileName_, QWidget *parent) : QMainWindow(parent), fileName(fileName_) {
  setWindowTitle("Plotrana - " + fileName);
  auto *splitter = new QSplitter(this);
  tree = new QTreeWidget(splitter);
  tree->setHeaderLabels({"Element / Column Label"});
  plot = new QwtPlot(splitter);
  plot->setAxisTitle(QwtPlot::xBottom, "time");
  plot->insertLegend(new QwtLegend, QwtPlot::BottomLegend);
  splitter->addWidget(tree);
  splitter->addWidget(plot);
  splitter->setStretchFactor(1, 3);
  setCentralWidget(splitter);
  connect(tree, &QTreeWidget::itemChanged, this, &PlotWindow::itemChanged);
  connect(&follow, &QTimer::timeout, this, &PlotWindow::update);
  // Needs the tree, which it fills. A failure here is not final, as the timer started next keeps
  // trying.
  open();
  follow.start(500);
}

bool PlotWindow::open() {
  try {
    // A writer that wants the file back (a new run) gets it: the file is closed on the GUI
    // thread and opened again by the next tick.
    file = std::make_unique<PlotFile>(fileName.toStdString(), [this] {
      // The request arrives on the reader's listener thread, while widgets and curves belong to
      // the window's thread, hence the queued call. With the window as its context object, a call
      // still pending when the window is destroyed is dropped.
      QMetaObject::invokeMethod(this, [this] {
        for (auto &[item, curve] : curves) {
          curve->detach();
          delete curve;
          item->setCheckState(0, Qt::Unchecked);
        }
        curves.clear();
        file.reset();
      }, Qt::QueuedConnection);
    });
  } catch (const std::exception &e) {
    statusBar()->showMessage(QString::fromStdString(e.what()));
    return false;
  }
  // Without the blocker, setting data and check states on the column items would run
  // itemChanged(), and with it update(), many times while the tree is being filled.
  const QSignalBlocker block(tree);
  tree->clear();
  const auto &series = file->getSeries();
  for (std::size_t i = 0; i < series.size(); ++i) {
    auto *element = new QTreeWidgetItem(tree, {QString::fromStdString(series[i].path)});
    for (std::size_t c = 0; c < series[i].columns.size(); ++c) {
      if (series[i].columns[c] == "time")
        continue;
      auto *column = new QTreeWidgetItem(element, {QString::fromStdString(series[i].columns[c])});
      // The column index counts "time" although it gets no item: with the labels time, x, y the
      // item of x stores 1, which is what PlotFile::column() expects.
      column->setData(0, seriesRole, static_cast<int>(i));
      column->setData(0, columnRole, static_cast<int>(c));
      column->setCheckState(0, Qt::Unchecked);
    }
  }
  tree->expandAll();
  return true;
}

PlotWindow::~PlotWindow() = default;

bool PlotWindow::check(const QString &path, const QString &column, bool on) {
  for (int e = 0; e < tree->topLevelItemCount(); ++e) {
    QTreeWidgetItem *element = tree->topLevelItem(e);
    if (element->text(0) != path)
      continue;
    for (int c = 0; c < element->childCount(); ++c)
      if (element->child(c)->text(0) == column) {
        // The signal is delivered within this call, so itemChanged() has already added or removed
        // the curve when check() returns.
        element->child(c)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
        return true;
      }
  }
  return false;
}

std::size_t PlotWindow::plottedRows(const QString &path, const QString &column) const {
  for (const auto &[item, curve] : curves)
    if (item->parent()->text(0) == path && item->text(0) == column)
      return curve->dataSize();
  return 0;
}

void PlotWindow::itemChanged(QTreeWidgetItem *item, int) {
  // Top-level items are the elements; they stand for no column and have no curve.
  if (!item->parent())
    return;
  auto it = curves.find(item);
  if (item->checkState(0) == Qt::Checked && it == curves.end()) {
    auto *curve = new QwtPlotCurve(item->parent()->text(0) + ": " + item->text(0));
    // Steps the hue by 67 degrees per curve already shown: 0, 67, 134, and for the seventh 402 %
    // 360 = 42.
    curve->setPen(QColor::fromHsv(static_cast<int>(curves.size() * 67 % 360), 255, 200), 1.5);
    curve->attach(plot);
    curves[item] = curve;
  } else if (item->checkState(0) != Qt::Checked && it != curves.end()) {
    it->second->detach();
    delete it->second;
    curves.erase(it);
  }
  update();
}

void PlotWindow::update() {
  if (!file) {
    open();
    return;
  }
  try {
    file->refresh();
    for (auto &[item, curve] : curves) {
      const PlotFile::Series &s = file->getSeries()[item->data(0, seriesRole).toInt()];
      const int time = PlotFile::columnIndex(s, "time");
      if (time < 0)
        continue;
      const std::vector<double> t = file->column(s, time);
      const std::vector<double> y = file->column(s, item->data(0, columnRole).toInt());
      // The two columns are read one after the other, so their lengths may differ; 100 times with
      // 101 values plot 100 points. Qwt copies the samples, so the vectors may end here.
      curve->setSamples(t.data(), y.data(), static_cast<int>(std::min(t.size(), y.size())));
    }
  } catch (const std::exception &e) {
    // Curves not reached keep their former samples, and the next tick tries again.
    statusBar()->showMessage(QString::fromStdString(e.what()));
  }
  plot->replot();
}

}
