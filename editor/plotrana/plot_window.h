#ifndef PLOTRANA_PLOT_WINDOW_H
#define PLOTRANA_PLOT_WINDOW_H

// The plot program's window: the elements of a plot file with their columns on the left
// (checkable), the checked columns plotted against "time" on the right, and a timer that
// follows the file while the run appends to it.

#include "editor/plotrana/plot_file.h"
#include <map>
#include <memory>
#include <QMainWindow>
#include <QTimer>

class QTreeWidget;
class QTreeWidgetItem;
class QwtPlot;
class QwtPlotCurve;

namespace Plotrana {

class PlotWindow : public QMainWindow {
  public:
    //! Opens the file; one that cannot be read shows its reason in the status bar.
    explicit PlotWindow(const QString &fileName, QWidget *parent = nullptr);
    ~PlotWindow() override;

    QTreeWidget *getTree() const { return tree; }
    QwtPlot *getPlot() const { return plot; }
    PlotFile *getFile() const { return file.get(); }
    //! Checks the column of that label of the series of that path (the plot follows).
    bool check(const QString &path, const QString &column, bool on = true);
    //! Rows plotted of a checked column (0 when it is not shown).
    std::size_t plottedRows(const QString &path, const QString &column) const;
    //! Rereads the file and redraws.
    void update();

  private:
    //! Opens the file and lists its series; false (the reason in the status bar) when it
    //! cannot be read yet.
    bool open();
    void itemChanged(QTreeWidgetItem *item, int column);
    QString fileName;
    QTreeWidget *tree;
    QwtPlot *plot;
    std::unique_ptr<PlotFile> file;
    std::map<QTreeWidgetItem *, QwtPlotCurve *> curves;
    QTimer follow;
};

}

#endif
