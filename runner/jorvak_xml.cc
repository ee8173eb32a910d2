#include "runner/jorvak_xml.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <stdexcept>

#include <sys/time.h>
#include <unistd.h>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/plot_feature.h"
#include "kernel/core/solver.h"
#include "matrix/memory.h"
#include "runner/flat_units.h"
#include "runner/jorvak_xml_catalog.h"
#include "timeseries/file.h"
#include "visualisation/group.h"
#include "xmlhelper/dom.h"
#include "xmlhelper/message_streams.h"
#include "xmlhelper/namespaces.h"
#include "xmlhelper/out_of_memory.h"

using namespace std;
using namespace xercesc;

namespace Jorvak {

namespace {

const Plexary::NamespaceURI jorvakXMLNamespace(Plexary::jorvakXMLURI);

// Set once the program said it ran out of memory: an allocation that failed inside HDF5 may
// leave its tables half made, and its exit handler then frees them twice.
bool ranOutOfMemory = false;

// Within a handler: whether the exception at hand is a want of memory.
bool failedForWantOfMemory() {
  try {
    throw;
  } catch (const bad_alloc &) {
    return true;
  } catch (...) {
    return false;
  }
}

// The runner's state files, written into the current directory.
const char stateTableFile[] = "statetable.asc";
const char stateVectorFile[] = "statevector.asc";

// Tells a viewer that watches the visualisation file pair that it changed.
void touch(const string &file) {
  struct timeval now;
  gettimeofday(&now, nullptr);
  struct timeval times[2] = {now, now};
  if (utimes(file.c_str(), times) != 0)
    throw runtime_error("system utimes call failed: " + file);
}

// The document element must be a project: the error is located at the file. A flat file
// read as it is may be a project that still needs preprocessing: the message says how to run it.
void checkRoot(const DOMDocument *doc, bool readAsFlat) {
  if (Plexary::wrapElement(doc->getDocumentElement())->getTagName() != jorvakXMLNamespace % "JorvakProject")
    throw Plexary::DOMEvalException(string("The oot element of a Jorvak file must be {") + Plexary::jorvakXMLURI +
                                      "}JorvakProject." +
                                      (readAsFlat ? " Hint: use jorvakxml, or plexarypp and then jorvakflatxml, for a "
                                                    "project with parameters or Embeds."
                                                  : ""),
                                    doc->getDocumentElement());
}

// "a", "a and b", "a, b and c".
string listOfNames(const vector<string> &names) {
  string list;
  for (size_t i = 0; i < names.size(); ++i)
    list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return list;
}

}

const char *JorvakXML::usage() {
  return "Usage: jorvakflatxml [--donotintegrate|--savefinalstatevector|--stopafterfirststep]\n"
         "                    [--modulePath <dir> [--modulePath <dir> ...]]\n"
         "                    [--stdout <msg> [--stdout <msg> ...]] [--stderr <msg> [--stderr <msg> ...]]\n"
         "                    <jorvakprjfile>\n"
         "\n"
         "--donotintegrate               Stop after the initialization stage, do not integrate\n"
         "--stopafterfirststep           Stop after outputting the first step (usually at t=0)\n"
         "                               This generates a HDF5 output file with only one time serie\n"
         "--savefinalstatevector         Save the state vector to the file \"statevector.asc\" after integration\n"
         "--savestatetable               Save the state table to the file \"statetable.asc\"\n"
         "--modulePath <dir>             Add <dir> to Jorvak module serach path. The central Jorvak installation\n"
         "                               module dir is always included, the current dir only as --modulePath .\n"
         "                               Also added are all directories listed in the file\n"
         "                               Linux: $HOME/.config/jorvak-suite/jorvakxml.modulepath (none if HOME is unset)\n"
         "                               Windows: %APPDATA%\\jorvak-suite\\jorvakxml.modulepath\n"
         "                               This file contains one directory per line.\n"
         "--stdout <msg>                 Print on stdout messages of type <msg>.\n"
         "                               <msg> may be info~<pre>~<post>, warn~<pre>~<post>, debug~<pre>~<post>\n"
         "                               error~<pre>~<post>~ or depr~<pre>~<post>~.\n"
         "                               Each message is prefixed/postfixed with <pre>/<post>.\n"
         "                               --stdout may be specified multiple times.\n"
         "--stderr <msg>                 Analog to --stdout but prints to stderr.\n"
         "<jorvakprjfile>                 The preprocessed jorvak project xml file\n";
}

shared_ptr<DOMDocument> JorvakXML::readFlatProject(const boost::filesystem::path &file,
                                                   const set<boost::filesystem::path> &moduleDirs,
                                                   Validation validation) {
  auto plain = [&file] { return Plexary::DOMParser::create(static_cast<DOMElement *>(nullptr))->parse(file, nullptr, false); };
  shared_ptr<DOMDocument> doc;
  if (validation == Validation::none)
    doc = plain();
  else {
    auto catalog = getJorvakXMLCatalog(moduleDirs);
    try {
      // The kernel reads no schema types.
      doc = Plexary::DOMParser::create(catalog->getDocumentElement(), jorvakXMLGrammarCache(), false)
              ->parse(file, nullptr, false);
    } catch (const Plexary::DOMEvalException &) {
      // A root that no schema declares is refused by the validation as undeclared: say
      // which root a project must have.
      doc = plain();
      checkRoot(doc.get(), true);
      throw;
    }
  }
  checkRoot(doc.get(), true);
  return doc;
}

namespace {
// Whether the message streams are the ones the caller's options chose.
bool callersStreams = false;
}

void JorvakXML::setupMessageStreams(vector<string> &args) {
  const bool streamOptions =
    any_of(args.begin(), args.end(), [](const string &a) { return a == "--stdout" || a == "--stderr"; });
  callersStreams = false;
  Plexary::setupMessageStreams(args);
  callersStreams = streamOptions;
  if (!streamOptions && !isatty(STDOUT_FILENO))
    talvix::Atom::setCurrentMessageStream(talvix::Atom::Status, make_shared<bool>(false),
                                          make_shared<ostream>(cout.rdbuf()));
}

const char *JorvakXML::errorLineStart() { return isatty(STDERR_FILENO) ? "\x1b[K" : ""; }

void JorvakXML::reportFatalError(const string &message) {
  if (callersStreams && talvix::Atom::msgActStatic(talvix::Atom::Error))
    talvix::Atom::msgStatic(talvix::Atom::Error) << message << endl;
  else
    cerr << errorLineStart() << message << endl;
}

void JorvakXML::setStage(const char *doing) { Plexary::setOutOfMemoryStage(doing); }

string JorvakXML::outOfMemoryMessage(const bad_alloc &e) {
  ranOutOfMemory = true;
  return Plexary::outOfMemoryMessage(e, "run");
}

JorvakXML::Options::Options(const list<string> &args) : noArguments(args.empty()) {
  bool first = true;
  for (auto it = args.begin(); it != args.end(); ++it) {
    const string &a = *it;
    if (a == "--modulePath") {
      if (next(it) == args.end()) {
        modulePathWithoutValue = true;
        break;
      }
      moduleDirs.insert(*++it);
      continue;
    }
    if (a == "--dumpXMLCatalog" && !dumpXMLCatalog) {
      dumpXMLCatalog = true;
      if (next(it) != args.end())
        catalogFile = *next(it);
    }
    doNotIntegrate |= a == "--donotintegrate";
    stopAfterFirstStep |= a == "--stopafterfirststep";
    saveFinalStateVector |= a == "--savefinalstatevector";
    saveStateTable |= a == "--savestatetable";
    if (first && !a.empty() && a[0] != '-') {
      projectFile = a;
      first = false;
    }
  }
}

int JorvakXML::preInit(const Options &options, unique_ptr<DynamicSystemSolver> &dss, unique_ptr<Solver> &solver,
                       const shared_ptr<DOMDocument> &preprocessed, Validation validation) {
  if (options.noArguments) {
    cout << usage() << flush;
    return 1;
  }
  if (options.modulePathWithoutValue) {
    reportFatalError("Invalid argument");
    return 1;
  }

  const vector<ModuleLibrary> modules = readModules(options.moduleDirs);
  auto modulesLoaded = [] {
    string registrationErrors = ObjectFactory::getAndClearErrorMsg();
    if (registrationErrors.empty())
      return true;
    reportFatalError("The following errors occured during the loading of Jorvak modules object factory:\n" +
                     registrationErrors + "Exiting now.");
    return false;
  };
  if (options.projectFile.empty()) {
    // Options only: nothing to run.
    loadLibraries(modules);
    if (!modulesLoaded())
      return 1;
    cout << usage() << flush;
    return 1;
  }

  setStage("reading the model");
  shared_ptr<DOMDocument> doc = preprocessed;
  if (doc)
    checkRoot(doc.get(), false);
  else
    doc = readFlatProject(options.projectFile, options.moduleDirs, validation);
  // Only the modules of the project's vocabularies are loaded.
  const set<string> namespaces = elementNamespaces(doc.get());
  loadLibraries(modules, &namespaces);
  if (!modulesLoaded())
    return 1;
  DOMElement *root = doc->getDocumentElement();

  const DOMElement *evaluator = Plexary::wrapElement(root)->getFirstElementChildNamed(Plexary::PLEXARY % "evaluator");
  if (evaluator) {
    // An evaluator element without text is no "xmlflat" either.
    const DOMText *text = Plexary::wrapElement(evaluator)->getFirstTextChild();
    if (!text || Plexary::X() % text->getData() != "xmlflat")
      throw Plexary::DOMEvalException("The evaluator must be 'xmlflat'. This project is evaluated by '" +
                                        Plexary::Detail::textOf(text) +
                                        "': it needs the preprocessor, run it with jorvakxml (or make it flat with plexarypp).",
                                      evaluator);
  } else
    Plexary::Deprecated::message(nullptr, string("No {") + Plexary::plexaryURI + "}evaluator element defined.", root);
  // A flat file written by hand may still give values in other units.
  convertFlatUnits(doc.get());

  // Without them the object factory would only report a null element, not the file.
  DOMElement *dssElement = Plexary::wrapElement(root)->getFirstElementChildNamed(jorvakNamespace % "DynamicSystemSolver");
  if (!dssElement)
    throw Plexary::DOMEvalException(string("The project has no {") + Plexary::jorvakURI +
                                      "}DynamicSystemSolver element: the system to run is missing.",
                                    root);
  DOMElement *solverElement = dssElement->getNextElementSibling();
  if (!solverElement)
    throw Plexary::DOMEvalException("No integrator or analyzer follows the DynamicSystemSolver element: the solver "
                                    "that runs the system is missing.",
                                    dssElement);
  setStage("building the system from the model");
  dss.reset(ObjectFactory::createAndInit<DynamicSystemSolver>(dssElement));
  solver.reset(ObjectFactory::createAndInit<Solver>(solverElement));
  return 0;
}

int JorvakXML::finish(int status) {
  if (!H5::File::anyFileLeftUnclosed() && !ranOutOfMemory)
    return status;
  // The Files the run left open (out of memory, its system is left as it is) give back their
  // shared-memory blocks without a call into HDF5: as a killed run, but without the blocks
  // that only a restart would clear from a folder no later run writes.
  H5::File::leaveOpenFilesForExit();
  cout.flush();
  cerr.flush();
  fflush(nullptr);
  _Exit(status != 0 ? status : 1);
}

int JorvakXML::run(const Options &options, const shared_ptr<DOMDocument> &preprocessed, Validation validation) {
  // A full run's interrupts stay handled until its files are closed: a second interrupt
  // (or one that comes as the run ends) must not end the process with its files open.
  // Declared first, it goes last.
  unique_ptr<DynamicSystemSolver::SignalHandler> untilClosed;
  // Declared in this order so that the solver goes before the system it refers to; both
  // go (and close their files) before this returns, also on an error but a want of memory.
  unique_ptr<DynamicSystemSolver> dss;
  unique_ptr<Solver> solver;
  int ret = preInit(options, dss, solver, preprocessed, validation);
  if (ret != 0)
    return ret;
  try {
    // From the creation of the files on: an interrupt while they are made ends the run at
    // its start, with whole files, as one during the run does.
    if (!options.doNotIntegrate && !options.stopAfterFirstStep)
      untilClosed = make_unique<DynamicSystemSolver::SignalHandler>();
    try {
      initDynamicSystemSolver(options, dss);
    } catch (...) {
      // An interrupt also ends a wait for another writer of the plot files: said as below.
      if (!untilClosed || !DynamicSystemSolver::exitRequest.load())
        throw;
    }
    // Interrupted while it was made, the run ends before its first row: the last run's files
    // stay. The request is said as during the run (a repeated one ends the run there).
    if (untilClosed && DynamicSystemSolver::exitRequest.load()) {
      dss->checkExitRequest();
      throw runtime_error("The run was interrupted by the user's request during its initialisation.");
    }
    main(solver, dss, options.doNotIntegrate, options.stopAfterFirstStep, options.saveFinalStateVector,
         options.saveStateTable);
  } catch (...) {
    // Out of memory, HDF5's tables may be half made (an allocation failed inside it), and any
    // call into it may free them twice: the system and its files are left as they are, as a
    // killed run leaves them (nothing of this run is published; the program ends without
    // HDF5's exit handler, see finish).
    if (failedForWantOfMemory()) {
      (void)dss.release();
      (void)solver.release();
      throw;
    }
    // The run's failure is the one to report: a full disk fails the closing too. A run that
    // ended before its first row replaces none of the last run's files, and says so.
    try {
      const vector<string> kept = dss->closePlotFilesAfterFailure();
      if (!kept.empty())
        talvix::Atom::msgStatic(talvix::Atom::Info)
          << "The run ended before its first row: the last results in " << listOfNames(kept) << " are kept." << endl;
    } catch (...) {
    }
    throw;
  }
  // Closed here, not by the destructors: a last write that fails is the run's error.
  dss->closePlotFiles();
  return 0;
}

void JorvakXML::initDynamicSystemSolver(const Options &options, const unique_ptr<DynamicSystemSolver> &dss) {
  if (options.doNotIntegrate)
    dss->setTruncateSimulationFiles(false);
  setStage("initialising the system");
  dss->initialize();
}

namespace {

// The system's state (and internal state) from the solver's initial state, or from the
// elements' initial values when it has none.
void setInitialState(const unique_ptr<Solver> &solver, const unique_ptr<DynamicSystemSolver> &dss) {
  const talvix::Vec &z0 = solver->getInitialState();
  if (z0.size() > 0) {
    int zSize = dss->getzSize(), isSize = dss->getisSize();
    if (z0.size() != zSize + isSize)
      throw runtime_error("Size of z0 does not match, must be " + to_string(zSize + isSize) + ", but is " +
                          to_string(z0.size()));
    talvix::Vec &z = dss->getState();
    for (int i = 0; i < zSize; ++i)
      z(i) = z0(i);
    talvix::Vec is(isSize, talvix::NONINIT);
    for (int i = 0; i < isSize; ++i)
      is(i) = z0(zSize + i);
    dss->setInternalState(is);
    dss->setNextInternalState(is);
  } else
    dss->evalz0();
}

}

void JorvakXML::plotInitialState(const unique_ptr<Solver> &solver, const unique_ptr<DynamicSystemSolver> &dss) {
  setStage("computing the initial state");
  setInitialState(solver, dss);
  dss->computeInitialCondition();
  dss->plot();
  dss->updateInternalState();
}

void JorvakXML::main(const unique_ptr<Solver> &solver, const unique_ptr<DynamicSystemSolver> &dss,
                     bool doNotIntegrate, bool stopAfterFirstStep, bool saveFinalStateVector, bool saveStateTable) {
  if (saveStateTable)
    dss->writeStateTable(stateTableFile);

  if (doNotIntegrate) {
    // Nothing to run; the state written is the initial one, not the zeros of initialisation.
    if (saveFinalStateVector)
      setInitialState(solver, dss);
  } else if (stopAfterFirstStep) {
    plotInitialState(solver, dss);
    if (dss->getPlotFeature(glimra)) {
      touch(dss->getName() + ".glmrx");
      touch(dss->getName() + ".glmrh5");
    }
  } else {
    auto start = chrono::steady_clock::now();
    setStage("integrating the system");
    solver->setSystem(dss.get());
    {
      DynamicSystemSolver::SignalHandler handler; // SIGINT, SIGTERM and SIGHUP
      solver->execute();
      solver->postprocessing();
    }
    auto end = chrono::steady_clock::now();
    // The plot files' publication at the first row waits for the disk: not the integration's.
    talvix::Atom::msgStatic(talvix::Atom::Info)
      << "Integration CPU times: "
      << chrono::duration_cast<chrono::nanoseconds>(end - start).count() / 1e9 - dss->getPublicationSeconds() << endl;
  }

  if (saveFinalStateVector)
    dss->writez(stateVectorFile, false);
}

}
