// The solver dialogs: building, filling, showing and writing the step-size-controlled time
// stepping and the analyzer dialog (every row defined) beside a hand-written QDialog with a row
// of the same widgets per property and the same reads and writes of the solver element; writing a solver dialog with a project of 10^4
// elements loaded beside a one-body project (it touches the solver element only).
#include "bench/editor/editor_bench.h"
#include "editor/core/embed.h"
#include "editor/core/object_factory.h"
#include "editor/core/project.h"
#include "editor/core/solver.h"
#include "editor/dialogs/solvers/solver_property_dialog.h"
#include "editor/mainwindow/mainwindow.h"
#include "editor/widgets/ext_widget.h"
#include "testsupport/free_bodies_model.h"
#include "testsupport/temp_directory.h"
#include "xmlhelper/dom.h"
#include <benchmark/benchmark.h>
#include <memory>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <xercesc/dom/DOMDocument.hpp>

using namespace JorvakGUI;
using namespace xercesc;

namespace editor_bench {

namespace {

// A solver element of `tag` with every row of its dialog defined, and its item.
struct FullSolver {
  FullSolver(const std::string &tag, const std::string &ns) {
    window();
    doc = mw->getParser().parseString("<" + tag + " xmlns='" + ns + "'/>", "");
    element = doc->getDocumentElement();
    solver.reset(ObjectFactory::getInstance()->create<Solver>(element));
    solver->setXMLElement(element);
    std::unique_ptr<QDialog> d(solver->createPropertyDialog());
    auto *dialog = static_cast<SolverPropertyDialog *>(d.get());
    for (ExtWidget *row : dialog->findChildren<ExtWidget *>())
      row->setActive(true);
    dialog->fromWidget();
  }
  ~FullSolver() {
    solver.reset();
    mw->getParser().releaseDocument(doc);
  }
  DOMDocument *doc;
  DOMElement *element;
  std::unique_ptr<Solver> solver;
};

std::unique_ptr<FullSolver> fullSolver(int which) {
  return which == 0 ? std::make_unique<FullSolver>("TimeSteppingSSCIntegrator", Plexary::jorvakURI)
                    : std::make_unique<FullSolver>("LinearSystemAnalyzer", Plexary::jorvakControlURI);
}

void BM_SolverDialog(benchmark::State &state) {
  auto s = fullSolver(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::unique_ptr<QDialog> dialog(s->solver->createPropertyDialog());
    auto *d = static_cast<SolverPropertyDialog *>(dialog.get());
    d->toWidget();
    d->show();
    d->fromWidget();
  }
  state.SetLabel(state.range(0) == 0 ? "TimeSteppingSSC" : "LinearSystemAnalyzer");
}
BENCHMARK(BM_SolverDialog)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The parts of the above (second argument): building only, building and reading, and showing.
void BM_SolverDialogParts(benchmark::State &state) {
  auto s = fullSolver(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::unique_ptr<QDialog> dialog(s->solver->createPropertyDialog());
    if (state.range(1) > 0)
      static_cast<SolverPropertyDialog *>(dialog.get())->toWidget();
    if (state.range(1) > 1)
      dialog->show();
  }
}
BENCHMARK(BM_SolverDialogParts)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

// The property elements a dialog shows as rows: the solver's children and, below them, every
// element that holds a value text (the entries of vectors and matrices are not rows).
void propertyElements(DOMElement *e, bool top, std::vector<DOMElement *> &out) {
  for (DOMElement *c = e->getFirstElementChild(); c; c = c->getNextElementSibling()) {
    const bool entry = Plexary::X() % c->getNamespaceURI() == Plexary::plexaryURI;
    if (!entry && (top || !c->getFirstElementChild()))
      out.push_back(c);
    if (!entry)
      propertyElements(c, false, out);
  }
}

// The same rows by hand, one per property element, spread over six scrolled tabs: a header of
// icon, title, hint and comment button above a value of alternative box, line edit, unit box
// and "Eval" button; filled from the elements' texts and units, the texts and units written
// back into them.
void BM_HandWrittenSolverDialog(benchmark::State &state) {
  auto s = fullSolver(static_cast<int>(state.range(0)));
  const QStringList units{"mus", "ms", "s", "sec", "min", "h", "d"}, forms{"Scalar", "Editor"};
  Plexary::X x;
  for (auto _ : state) {
    QDialog dialog(window().statusBar()->window());
    auto *layout = new QVBoxLayout(&dialog);
    auto *tabs = new QTabWidget;
    layout->addWidget(tabs);
    std::vector<QVBoxLayout *> columns;
    for (const char *name : {"General", "Initial conditions", "Step size", "Tolerances", "Extra", "Comment"}) {
      auto *area = new QScrollArea;
      area->setWidgetResizable(true);
      auto *page = new QWidget;
      columns.push_back(new QVBoxLayout(page));
      area->setWidget(page);
      tabs->addTab(area, name);
    }
    struct Row {
      DOMElement *element;
      QLineEdit *value;
      QComboBox *unit;
    };
    std::vector<DOMElement *> properties;
    propertyElements(s->element, true, properties);
    std::vector<Row> rows;
    for (DOMElement *c : properties) {
      auto *row = new QWidget;
      auto *v = new QVBoxLayout(row);
      auto *header = new QHBoxLayout;
      v->addLayout(header);
      header->addWidget(new QLabel);
      header->addWidget(new QLabel(QString::fromStdString(x % c->getLocalName())));
      auto *hint = new QLabel("(default employed)");
      hint->setVisible(false);
      header->addWidget(hint);
      header->addWidget(new QPushButton);
      auto *h = new QHBoxLayout;
      v->addLayout(h);
      auto *form = new QComboBox;
      form->addItems(forms);
      h->addWidget(form);
      auto *value = new QLineEdit(QString::fromStdString(x % c->getTextContent()));
      h->addWidget(value);
      auto *unit = new QComboBox;
      unit->addItems(units);
      unit->setCurrentText(QString::fromStdString(Plexary::wrapElement(c)->getAttribute("unit")));
      h->addWidget(unit);
      h->addWidget(new QPushButton("Eval"));
      columns[rows.size() % columns.size()]->addWidget(row);
      rows.push_back({c, value, unit});
    }
    dialog.show();
    for (const Row &r : rows) {
      if (r.element->getFirstElementChild())
        continue;  // a property of properties: its rows write
      while (DOMNode *c = r.element->getFirstChild())
        r.element->removeChild(c)->release();
      r.element->appendChild(s->doc->createTextNode(x % r.value->text().toStdString()));
      if (!r.unit->currentText().isEmpty())
        Plexary::wrapElement(r.element)->setAttribute("unit", r.unit->currentText().toStdString());
    }
  }
  state.SetLabel(state.range(0) == 0 ? "TimeSteppingSSC" : "LinearSystemAnalyzer");
}
BENCHMARK(BM_HandWrittenSolverDialog)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// fromWidget of the project's solver dialog with 1 or 5000 bodies (10^4 element rows) loaded.
void BM_SolverFromWidgetInAProject(benchmark::State &state) {
  const int bodies = static_cast<int>(state.range(0));
  const std::string file = scratch() + "/dialog_bodies_" + std::to_string(bodies) + ".jvkx";
  jorvak_test::FreeBodiesModel model;
  model.bodies = bodies;
  jorvak_test::writeFile(file, jorvak_test::freeBodiesModel(model));
  if (!window().loadProject(QString::fromStdString(file), false)) {
    state.SkipWithError("the project did not open");
    return;
  }
  std::unique_ptr<QDialog> dialog(mw->getProject()->getSolver()->createPropertyDialog());
  auto *d = dynamic_cast<SolverPropertyDialog *>(dialog.get());
  if (!d) {
    state.SkipWithError("the project's solver has no dialog");
    return;
  }
  d->toWidget();
  for (auto _ : state)
    d->fromWidget();
  state.counters["bodies"] = bodies;
}
BENCHMARK(BM_SolverFromWidgetInAProject)->Arg(1)->Arg(5000)->Unit(benchmark::kMicrosecond);

}

}
