/*
 * Shows the analysis results in four tabs and implements the two that are plain text. Each text
 * view passes a lambda to load, which opens the result file, lets the lambda format its datasets
 * into a string and puts that string, or the error, into the text field. The views load themselves
 * on construction, so the dialog has content at once; updateWidget repeats the loading later. Each
 * view opens the file on its own and they share no data.
 */
#include "editor/dialogs/results/linear_system_analysis_dialog.h"
#include "editor/dialogs/results/analysis_results.h"
#include "editor/dialogs/results/frequency_response_widget.h"
#include "editor/dialogs/results/modal_analysis_widget.h"
#include "timeseries/file.h"
#include <QDialogButtonBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace JorvakGUI {

namespace {

// Six significant digits, as the C conversion g, right-aligned in 28 characters.
QString number(double x) { return QString::number(x, 'g', 6); }
// Longer text is not cut. Two negative numbers with two-digit exponents, such as -1.23457e+10,
// make 12 + 12 characters plus brackets and comma, 27 in all, and still fit.
QString field(const QString &text) { return text.rightJustified(28); }
// 1/3 - 2i becomes "(0.333333,-2)".
QString complexText(std::complex<double> z) { return "(" + number(z.real()) + "," + number(z.imag()) + ")"; }

QTextEdit *addText(QWidget *view) {
  auto *layout = new QVBoxLayout;
  view->setLayout(layout);
  auto *text = new QTextEdit;
  layout->addWidget(text);
  return text;
}

// The text that `fill` writes, or the reason the data could not be read.
template<class Fill>
void load(QTextEdit *text, Fill fill) {
  QString out;
  try {
    std::unique_ptr<H5::File> file = openAnalysisResults();
    fill(*file, out);
  } catch (const std::exception &e) {
    // Assigning, not appending, drops whatever fill had written before it failed.
    out = QString::fromStdString(e.what());
  }
  text->setPlainText(out);
}

}

// The text field is created in the initializer list because loadData writes to it.
InitialOutputWidget::InitialOutputWidget() : text(addText(this)) { loadData(); }

void InitialOutputWidget::loadData() {
  load(text, [](H5::File &file, QString &out) {
    // Both datasets are read before any text is written, so a missing second one leaves no
    // half-finished listing.
    const std::vector<double> z = readReals(file, "initial output/state (z)");
    const std::vector<double> y = readReals(file, "initial output/output (y)");
    out = "State (z)\n";
    for (double v : z)
      out += field(number(v)) + "\n";
    out += "\nOutput (y)\n";
    for (double v : y)
      out += field(number(v)) + "\n";
  });
}

EigenanalysisWidget::EigenanalysisWidget() : text(addText(this)) { loadData(); }

void EigenanalysisWidget::loadData() {
  load(text, [](H5::File &file, QString &out) {
    const std::vector<std::complex<double>> values = readComplex(file, "eigenanalysis/eigenvalues");
    // No column count is given: the rows must match each other in length, but are not compared
    // with the number of eigenvalues.
    const ComplexRows vectors = readComplexRows(file, "eigenanalysis/eigenvectors");
    out = "Eigenvalues\n";
    for (const auto &v : values)
      out += field(complexText(v)) + "\n";
    out += "\nEigenvectors\n";
    for (const auto &row : vectors) {
      // Each entry takes its 28 characters and a space, so columns start every 29 characters as
      // long as the entries fit.
      for (const auto &v : row)
        out += field(complexText(v)) + " ";
      out += "\n";
    }
  });
}

LinearSystemAnalysisDialog::LinearSystemAnalysisDialog(QWidget *parent)
  : KeepsGeometry<QDialog>("linearsystemanalysisdialog/geometry", parent) {
  setWindowTitle("Linear system analysis");
  auto *layout = new QVBoxLayout;
  setLayout(layout);
  auto *tabs = new QTabWidget;
  layout->addWidget(tabs);
  modal = new ModalAnalysisWidget;
  tabs->addTab(modal, "Modal analysis");
  response = new FrequencyResponseWidget;
  tabs->addTab(response, "Frequency response analysis");
  initial = new InitialOutputWidget;
  tabs->addTab(initial, "Initial output");
  eigen = new EigenanalysisWidget;
  tabs->addTab(eigen, "Eigenanalysis");
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

void LinearSystemAnalysisDialog::updateWidget() {
  // A view turns a failed load into its own message, so the ones after it are still reloaded.
  modal->loadData();
  response->loadData();
  initial->loadData();
  eigen->loadData();
}

}
