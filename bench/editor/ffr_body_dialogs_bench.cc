// The floating-frame body's dialog: "Resize" (updateWidget) growing every data family from one
// mode to nE = 10 with nN = 20 nodes (about 3.4e4 matrix cells), against building as many cells
// as plain line edits in a grid, the form the matrices use.
#include "bench/editor/editor_bench.h"
#include "editor/core/dynamic_system_solver.h"
#include "editor/core/kinds.h"
#include "editor/core/project.h"
#include "editor/dialogs/elements/ffr_body_dialogs.h"
#include "editor/mainwindow/mainwindow.h"
#include "editor/widgets/ext_widget.h"
#include "testsupport/temp_directory.h"
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <memory>
#include <string>

using namespace JorvakGUI;

namespace editor_bench {

namespace {

// The mode count the dialog is grown to and the number of nodes in the loaded body. Both
// benchmarks derive their cell count from these two, so changing them keeps the comparison even.
constexpr int nE = 10, nN = 20;

// Every matrix cell the families hold at nE modes and nN nodes, in their cell forms.
long cellsAt(long e, long n) {
  // The terms that depend on the modes alone. The e^4 term dominates as e grows: the sum is 33 for
  // one mode and 13200 for ten, of which 10000 come from that term.
  const long modal = 3 * 3 * e + 9 * e * e + 2 * e * e + e + e * e + e * e * e + e * e * e * e + 3 * 3 * e * e;
  // The terms that scale with the number of nodes. With 20 nodes they give 800 cells for one mode
  // and 26720 for ten, so the whole count goes from 833 to 39920.
  const long nodal = n * 9 + 2 * n * 3 * e + n * 6 * e + n * e * 6 * e + n * 6 + 2 * n * 3 * e * e + n;
  return modal + nodal;
}

// Writes the body as a fragment, not as a document of its own: the f: prefix is bound here, but
// pv: is bound only by the root element that openBody puts around it. The shape function integral
// is a 3 x 1 matrix, so the body starts with one mode.
std::string body() {
  const std::string flex = "http://www.jorvak.org/JorvakFlexibleBody";
  std::string positions;
  // One position per node, from [0;0;0] to [19;0;0]; the number of entries is what gives the body
  // its nN nodes.
  for (int i = 0; i < nN; ++i)
    positions += "<f:ele>[" + std::to_string(i) + ";0;0]</f:ele>";
  // Every family present (so its row is defined) in its cell form, empty.
  std::string families;
  for (const char *name :
       {"positionShapeFunctionIntegral", "nonlinearStiffnessMatrixOfFirstOrder",
        "geometricStiffnessMatrixDueToAcceleration", "geometricStiffnessMatrixDueToAngularAcceleration",
        "geometricStiffnessMatrixDueToAngularVelocity"})
    families += "<f:" + std::string(name) + "Array/>";
  for (const char *name : {"shapeFunctionShapeFunctionIntegral", "nonlinearStiffnessMatrixOfSecondOrder"})
    families += "<f:" + std::string(name) + "Array/>";
  // Collected apart from the other families because these elements are written after the node
  // positions, at the end of the body.
  std::string nodal;
  for (const char *name : {"nodalRelativeOrientation", "nodalShapeMatrixOfTranslation", "nodalShapeMatrixOfRotation",
                           "nodalStressMatrix", "nodalNonlinearStressMatrix", "nodalInitialStress",
                           "nodalGeometricStiffnessMatrixDueToForce", "nodalGeometricStiffnessMatrixDueToMoment"})
    nodal += "<f:" + std::string(name) + "Array/>";
  return "<f:FlexibleFfrBody xmlns:f='" + flex +
         "' name='F'><f:frames/><f:contours/><f:mass>1</f:mass><f:positionIntegral>[0;0;0]</f:positionIntegral>"
         "<f:positionPositionIntegral>[0,0,0;0,0,0;0,0,0]</f:positionPositionIntegral><f:shapeFunctionIntegral>"
         "<pv:xmlMatrix><pv:row><pv:ele>0</pv:ele></pv:row><pv:row><pv:ele>0</pv:ele></pv:row><pv:row><pv:ele>0"
         "</pv:ele></pv:row></pv:xmlMatrix></f:shapeFunctionIntegral>" +
         families + "<f:stiffnessMatrix>[0]</f:stiffnessMatrix><f:dampingMatrix>[0]</f:dampingMatrix>"
                    "<f:initialStressIntegral>[0]</f:initialStressIntegral><f:nonlinearInitialStressIntegral>[0]"
                    "</f:nonlinearInitialStressIntegral><f:nodeNumbers>[0]</f:nodeNumbers>"
                    "<f:nodalRelativePositionArray>" +
         positions + "</f:nodalRelativePositionArray>" + nodal + "</f:FlexibleFfrBody>";
}

// Wraps the body in a minimal project, writes it to the scratch directory and loads it into the
// shared window. The body is the only object, which is why the benchmark can fetch it with
// getObject(0).
bool openBody() {
  const std::string text = "<JorvakProject xmlns='http://www.jorvak.org/JorvakXML' "
                           "xmlns:pv='http://www.jorvak.org/Plexary'><pv:evaluator>xmlflat</pv:evaluator>"
                           "<DynamicSystemSolver name='S' xmlns='http://www.jorvak.org/Jorvak'><frames/><contours/>"
                           "<groups/><objects>" +
                           body() +
                           "</objects><links/><constraints/><observers/><environments><JorvakEnvironment>"
                           "<accelerationOfGravity>[0;0;0]</accelerationOfGravity></JorvakEnvironment>"
                           "</environments></DynamicSystemSolver><DOPRI5Integrator xmlns='http://www.jorvak.org/Jorvak'>"
                           "<startTime>0</startTime><endTime>1</endTime><plotStepSize>1e-2</plotStepSize>"
                           "</DOPRI5Integrator></JorvakProject>";
  const std::string file = scratch() + "/ffr_body.jvkx";
  jorvak_test::writeFile(file, text);
  return window().loadProject(QString::fromStdString(file), false);
}

void BM_FfrBodyResizeToTenModesTwentyNodes(benchmark::State &state) {
  if (!openBody()) {
    state.SkipWithError("the project did not open");
    return;
  }
  Element *b = mw->getProject()->getDynamicSystemSolver()->getObject(0);
  std::unique_ptr<QDialog> dialog(b ? b->createPropertyDialog() : nullptr);
  auto *d = dynamic_cast<FlexibleFfrBodyPropertyDialog *>(dialog.get());
  // A null here covers each way the setup can fail: no object, a dialog of another type, or no
  // child widget with this object name.
  ExtWidget *modes = d ? d->findChild<ExtWidget *>("Shape function integral") : nullptr;
  if (!modes) {
    state.SkipWithError("no floating-frame body dialog");
    return;
  }
  // Fills the dialog from the element first, then makes one full resize as a trial. If the dialog
  // does not report nE modes afterwards, the loop would time an update that grows nothing, so the
  // benchmark stops with an error instead.
  d->toWidget();
  modes->resize_(3, nE);
  d->updateWidget();
  if (d->getqERelSize() != nE) {
    state.SkipWithError("the shape function integral does not take the modes");
    return;
  }
  // Each iteration has to start from the one-mode state, otherwise the second one would find the
  // matrices already at full size. Shrinking, its update, the new size of the shape function
  // integral and the pending events are all handled while timing is paused; only the update that
  // grows the dependent families is measured.
  for (auto _ : state) {
    state.PauseTiming();
    modes->resize_(3, 1);
    d->updateWidget();
    modes->resize_(3, nE);
    QCoreApplication::processEvents();
    state.ResumeTiming();
    d->updateWidget();
  }
  // Counts the cells added by the timed update, not the cells present after it: 39920 - 833 =
  // 39087.
  state.counters["cells"] = static_cast<double>(cellsAt(nE, nN) - cellsAt(1, nN));
}
BENCHMARK(BM_FfrBodyResizeToTenModesTwentyNodes)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same number of cells as line edits in grids of 10 x 10, the plain form of the matrices.
void BM_PlainLineEditGrids(benchmark::State &state) {
  // The same difference as in the resize benchmark, so the two cells counters agree and the times
  // can be compared directly.
  const long cells = cellsAt(nE, nN) - cellsAt(1, nN);
  for (auto _ : state) {
    auto root = std::make_unique<QWidget>();
    auto *column = new QVBoxLayout(root.get());
    // Rounds up to whole grids of 100: 39087 cells take 391 boxes, that is 39100 line edits.
    // Within a box k = 37 lands in row 3, column 7.
    for (long made = 0; made < cells; made += 100) {
      auto *box = new QWidget;
      auto *grid = new QGridLayout(box);
      for (int k = 0; k < 100; ++k)
        grid->addWidget(new QLineEdit("0"), k / 10, k % 10);
      column->addWidget(box);
    }
    state.PauseTiming();
    // The layouts have made every box and line edit a descendant of root, so this one reset frees
    // them all, outside the timing.
    root.reset();
    state.ResumeTiming();
  }
  state.counters["cells"] = static_cast<double>(cells);
}
BENCHMARK(BM_PlainLineEditGrids)->Unit(benchmark::kMillisecond)->Iterations(3);

}

}
