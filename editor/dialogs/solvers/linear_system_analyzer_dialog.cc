/*
 * Builds the property dialog of the linear system analyzer and registers its maker during static
 * initialisation under the solver's qualified name. The constructor lists the rows once in file
 * order, and the base class reads and writes them in that order. Three rows hold a widget with
 * rows of its own, which work inside the element of their property. Some choices use factories
 * owned by the dialog or by a visualisation, so the destructors delete the widgets before those
 * factories go.
 */
#include "editor/dialogs/solvers/linear_system_analyzer_dialog.h"
#include "editor/core/solver.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/fedata/data_arrays.h"
#include "editor/widgets/functions/function_factories.h"
#include "editor/widgets/values/value_factories.h"
#include "xmlhelper/dom.h"
#include <QTabWidget>
#include <QVBoxLayout>
#include <xercesc/dom/DOMText.hpp>

using namespace xercesc;

namespace JorvakGUI {

using namespace SolverRows;

namespace {

Plexary::FQN C(const char *name) { return JORVAKCONTROL % name; }

QDialog *makeDialog(Solver *solver) { return new LinearSystemAnalyzerPropertyDialog(solver); }
// Registration is a side effect of initialising this constant: the comma operator calls the
// setter, drops its result and yields true.
const bool installed = (setSolverDialogMaker(C("LinearSystemAnalyzer"), &makeDialog), true);

// The analyzer reads the cell array only: the stacked matrix is not offered.
class CellArrayFactory : public OneDimMatArrayWidgetFactory {
  public:
    using OneDimMatArrayWidgetFactory::OneDimMatArrayWidgetFactory;
    // One form means that index 0 is the only one a choice can ask for.
    int getSize() const override { return 1; }
};

// A count whose text may also be an expression or a parameter name: a text the spin box cannot
// read is written back as it was until the user sets a value.
class LoopsWidget : public SpinBoxWidget {
  public:
    LoopsWidget() : SpinBoxWidget(5, 0, 99) {
      // Once the number changes it takes over: the kept text is dropped, and the next write goes
      // through the spin box.
      connect(this, &SpinBoxWidget::valueChanged, this, [this] { kept.clear(); });
    }
    DOMElement *initializeUsingXML(DOMElement *element) override {
      // Cleared before each read, or a text kept from an earlier element would be written in place
      // of the number read now.
      kept.clear();
      if (SpinBoxWidget::initializeUsingXML(element))
        return element;
      for (DOMNode *n = element->getFirstChild(); n; n = n->getNextSibling())
        if (n->getNodeType() == DOMNode::TEXT_NODE) {
          // Set only after the base has tried to read, so a valueChanged sent by that attempt
          // cannot clear it. With the text "2*n", which is no number, kept becomes "2*n" and the
          // row counts as read; an empty text node gives null.
          kept = QString::fromStdString(Plexary::X() % n->getNodeValue());
          return kept.isEmpty() ? nullptr : element;
        }
      return nullptr;
    }
    // The kept text goes out as a plain text node under the parent, unevaluated; with nothing
    // kept, the spin box writes its number.
    DOMElement *writeXMLFile(DOMNode *parent, DOMNode *ref) override {
      if (kept.isEmpty())
        return SpinBoxWidget::writeXMLFile(parent, ref);
      Plexary::X x;
      parent->appendChild(parent->getOwnerDocument()->createTextNode(x % kept.toStdString()));
      return nullptr;
    }

  private:
    QString kept;
};

// getRow finds a row by comparing its object name with the label, so a row built here directly
// with ExtWidget has to be given that name.
ExtWidget *named(ExtWidget *row, const QString &label) {
  row->setObjectName(label);
  return row;
}

}

VisualizationRows::VisualizationRows() {
  auto *layout = new QVBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  // The layout must be installed here, since add() reaches it through layout(), which is null
  // before.
  setLayout(layout);
}

// Screen order and file order are the same here, unlike in the dialog, where the tabs separate
// them. The layout also makes this widget the row's parent, which then deletes it.
void VisualizationRows::add(ExtWidget *row) {
  layout()->addWidget(row);
  rows.push_back(row);
}

DOMElement *VisualizationRows::initializeUsingXML(DOMElement *element) {
  for (ExtWidget *row : rows)
    row->initializeUsingXML(element);
  return element;
}

// The parent must be an element, because the cast is unchecked. The rows are written in the order
// of add(), and the reference node is ignored.
DOMElement *VisualizationRows::writeXMLFile(DOMNode *parent, DOMNode *) {
  for (ExtWidget *row : rows)
    row->writeXMLFile(parent);
  return static_cast<DOMElement *>(parent);
}

NormalModeVisualization::NormalModeVisualization() { add(vector("Mode numbers", C("modeNumbers"), "1")); }

FrequencyResponseVisualization::FrequencyResponseVisualization() {
  // Static, so one factory serves every instance and outlives the choices that use it; no
  // destructor is needed here.
  static VecWidgetFactory range(std::vector<QString>{"0", "1e4"}, UnitLists(3), UnitIndices(3, 0), false, true);
  add(named(new ExtWidget("Frequency range", new ChoiceWidget(&range, QBoxLayout::RightToLeft, 5), true, false,
                          C("frequencyRange")),
            "Frequency range"));
}

SuperposedSolutionVisualization::SuperposedSolutionVisualization()
  : arrays(std::make_unique<CellArrayFactory>(C("frequencyAmplitudePhase"), 1, 1, 3, true, true, JORVAKCONTROL)) {
  add(named(new ExtWidget("Frequency-amplitude-phase array", new ChoiceWidget(arrays.get(), QBoxLayout::TopToBottom, 3)),
            "Frequency-amplitude-phase array"));
  add(timeScalar("Time span", C("timeSpan"), "1"));
  add(boolean("Include transient solution", C("includeTransientSolution"), "0"));
}

// Members are destroyed before the QWidget base deletes its children, so without this the choice
// would outlive the array factory it points to.
SuperposedSolutionVisualization::~SuperposedSolutionVisualization() {
  // The choice uses the factory: it goes first.
  qDeleteAll(findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
}

LinearSystemAnalyzerPropertyDialog::LinearSystemAnalyzerPropertyDialog(Solver *solver)
  : SolverPropertyDialog(solver),
    amplitude(std::make_unique<Function1ArgWidgetFactory>(nullptr, "f", 1, FunctionWidget::scalar, 1,
                                                          FunctionWidget::variableVector, this, 4)),
    phase(std::make_unique<Function1ArgWidgetFactory>(nullptr, "f", 1, FunctionWidget::scalar, 1,
                                                      FunctionWidget::variableVector, this, 4)) {
  addTab("General", 0);
  addTab("Modal analysis", 1);
  addTab("Frequency response analysis", 2);
  addTab("Superposed solution analysis", 3);
  addTab("Initial conditions", 4);
  getTabWidget()->setCurrentIndex(0);
  auto function = [](const QString &label, const char *xml, WidgetFactory *factory) {
    return named(new ExtWidget(label, new ChoiceWidget(factory, QBoxLayout::TopToBottom, 0), true, false, C(xml)),
                 label);
  };
  auto visualization = [](const QString &label, const char *xml, Widget *widget, bool active) {
    return named(new ExtWidget(label, widget, true, active, C(xml)), label);
  };
  // Assigned inside the list below, so that the two rows can be connected once they are placed.
  ExtWidget *frequencies, *amplitudeFunction;
  // The list order is the element order in the file, and the tab name only places the row. "Plot
  // step size" stands on the first tab, yet is written next to last; moving an entry changes the
  // file.
  addRows({{"Initial conditions", timeScalar("Initial time", C("initialTime"), "0")},
           {"Initial conditions", vector("Initial state", C("initialState"), "0")},
           {"Initial conditions", vector("Initial input", C("initialInput"), "0")},
           {"Modal analysis", plainScalar("Minimum natural frequency", C("minimumNaturalFrequency"), "0.01")},
           {"Modal analysis", plainScalar("Maximum natural frequency", C("maximumNaturalFrequency"), "100000")},
           {"Modal analysis", plainScalar("Normal mode scale factor", C("normalModeScaleFactor"), "1")},
           {"Modal analysis", vector("Normal mode scale", C("normalModeScale"), "1")},
           {"Frequency response analysis",
            frequencies = vector("Excitation frequencies", C("excitationFrequencies"), "0")},
           {"Frequency response analysis",
            amplitudeFunction =
              function("Excitation amplitude function", "excitationAmplitudeFunction", amplitude.get())},
           {"Frequency response analysis",
            function("Excitation phase function", "excitationPhaseFunction", phase.get())},
           {"Modal analysis",
            visualization("Visualize normal modes", "visualizeNormalModes", new NormalModeVisualization, true)},
           {"Frequency response analysis",
            visualization("Visualize frequency response", "visualizeFrequencyResponse",
                          new FrequencyResponseVisualization, true)},
           {"Superposed solution analysis",
            visualization("Visualize superposed solution", "visualizeSuperposedSolution",
                          new SuperposedSolutionVisualization, false)},
           {"General", timeScalar("Plot step size", C("plotStepSize"), "1e-2")},
           {"General", named(new ExtWidget("Loops", new LoopsWidget, true, false, C("loops")), "Loops")}});
  // The frequencies and their amplitudes are defined together (reading sets each on its own).
  connect(frequencies, &ExtWidget::clicked, amplitudeFunction, &ExtWidget::setActive);
  // The link runs both ways: clicking either row gives the other the same state, so neither is
  // left defined alone by a click.
  connect(amplitudeFunction, &ExtWidget::clicked, frequencies, &ExtWidget::setActive);
}

// The base class keeps only raw pointers to the rows, and Qt would delete them after amplitude and
// phase are gone. Deleting a row detaches it from its parent, so Qt does not delete it twice.
LinearSystemAnalyzerPropertyDialog::~LinearSystemAnalyzerPropertyDialog() {
  // The function choices use the factories: the rows go first.
  qDeleteAll(getRows());
}

}
