#ifndef JORVAK_BENCH_EDITOR_EDITOR_BENCH_H
#define JORVAK_BENCH_EDITOR_EDITOR_BENCH_H

// What the editor's benchmarks share: the scratch directory and the one main window.

#include <functional>
#include <string>

namespace JorvakGUI {
class MainWindow;
}

namespace editor_bench {

//! The scratch directory (made the working directory and HOME on the first call).
const std::string &scratch();
//! The main window, built on first use (with a new project).
JorvakGUI::MainWindow &window();
void destroyWindow();
//! Opens a project of 5000 free bodies with a spring each (10^4 element rows) in the window,
//! written to `name` in the scratch directory; false when it did not open.
bool openFreeBodies(const std::string &name);
//! The shipped pendulum chain copied to the scratch directory with n = `rods` (three elements
//! per rod); empty when the shipped file has no parameter n.
std::string pendulumChainFile(int rods);
//! Runs the event loop until `done` (`ms`, a minute by default, at most); false on the time-out.
bool waitFor(const std::function<bool()> &done, int ms = 60000);

}

#endif
