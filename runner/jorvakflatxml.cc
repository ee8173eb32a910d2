// The XML model runner: runs a flat (preprocessed) Jorvak project. Status 0 after a full
// run, 1 after the usage text, a refused option or any error (its text on standard error).

#include <algorithm>
#include <exception>
#include <iostream>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/solver.h"
#include "runner/jorvak_xml.h"
#include "xmlhelper/message_streams.h"

using namespace std;

int main(int argc, char *argv[]) {
  try {
    vector<string> argv1(argv + 1, argv + argc);
    Plexary::setupMessageStreams(argv1);
    list<string> args(argv1.begin(), argv1.end());
    auto has = [&args](const char *option) { return find(args.begin(), args.end(), option) != args.end(); };

    // Declared in this order so that the solver goes before the system it refers to; both
    // go (and close their files) before main returns, also on an error.
    unique_ptr<Jorvak::DynamicSystemSolver> dss;
    unique_ptr<Jorvak::Solver> solver;

    int ret = Jorvak::JorvakXML::preInit(args, dss, solver);
    if (ret != 0)
      return ret;
    Jorvak::JorvakXML::initDynamicSystemSolver(args, dss);
    Jorvak::JorvakXML::main(solver, dss, has("--donotintegrate"), has("--stopafterfirststep"),
                            has("--savefinalstatevector"), has("--savestatetable"));
  } catch (const exception &e) {
    cerr << e.what() << endl;
    return 1;
  } catch (...) {
    cerr << "Unknown exception." << endl;
    return 1;
  }
  return 0;
}
