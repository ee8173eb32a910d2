// The XML model runner: runs a flat (preprocessed) Jorvak project. Status 0 after a full
// run or the usage text asked for by --help or -h, 1 after the usage text of an empty
// argument list, a refused option or any error (its text through the error stream the caller
// chose, by default on standard error).

#include <exception>
#include <iostream>
#include <list>
#include <new>
#include <string>
#include <vector>

#include "runner/jorvak_xml.h"
#include "xmlhelper/program_help.h"

using namespace std;

namespace {

int runProgram(int argc, char *argv[]) {
  if (Plexary::asksForHelp(argc, argv)) {
    cout << Jorvak::JorvakXML::usage() << flush;
    return 0;
  }
  try {
    vector<string> argv1(argv + 1, argv + argc);
    Jorvak::JorvakXML::setupMessageStreams(argv1);
    return Jorvak::JorvakXML::run(list<string>(argv1.begin(), argv1.end()));
  } catch (const bad_alloc &e) {
    Jorvak::JorvakXML::reportFatalError(Jorvak::JorvakXML::outOfMemoryMessage(e));
    return 1;
  } catch (const exception &e) {
    Jorvak::JorvakXML::reportFatalError(e.what());
    return 1;
  } catch (...) {
    Jorvak::JorvakXML::reportFatalError("Unknown exception.");
    return 1;
  }
  return 0;
}

}

int main(int argc, char *argv[]) { return Jorvak::JorvakXML::finish(runProgram(argc, argv)); }
