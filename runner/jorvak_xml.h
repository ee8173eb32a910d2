#ifndef RUNNER_JORVAK_XML_H
#define RUNNER_JORVAK_XML_H

// The steps of the XML model runner: load the modules, read a flat project, create the
// system solver and the solver, initialise them, integrate (or stop early) and write the
// optional state files. The runner program calls setupMessageStreams, preInit,
// initDynamicSystemSolver and main in this order.

#include <list>
#include <memory>
#include <set>
#include <new>
#include <string>
#include <vector>

#include <boost/filesystem/path.hpp>
#include <xercesc/util/XercesDefs.hpp>

#include "runner/export.h"

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
XERCES_CPP_NAMESPACE_END

namespace Jorvak {

class DynamicSystemSolver;
class Solver;

class JORVAKFLATXML_EXPORT JorvakXML {
  public:
    //! The runner's options, read in one walk over the arguments (after setupMessageStreams
    //! has taken out its own). Made implicitly from the argument list, so that a caller with
    //! the arguments passes them as they are.
    struct JORVAKFLATXML_EXPORT Options {
      Options(const std::list<std::string> &args);
      bool noArguments;                   // the usage text
      bool modulePathWithoutValue = false; // a last --modulePath: refused
      std::set<boost::filesystem::path> moduleDirs;
      //! The first argument that is no option and no --modulePath value; empty: none.
      std::string projectFile;
      bool doNotIntegrate = false, stopAfterFirstStep = false, saveFinalStateVector = false, saveStateTable = false;
      //! jorvakxml's --dumpXMLCatalog and the argument after it (empty when it is the last).
      bool dumpXMLCatalog = false;
      std::string catalogFile;
    };

    //! How a flat project file is read: validated through the catalog of the core and the
    //! module schemas, as jorvakxml validates a project (so that both give a model the same
    //! verdict), or only parsed, for a flat document its producer has checked.
    enum class Validation { catalog, none };

    //! 0 to go on, 1 to stop (usage text, bad --modulePath, failed module registrations).
    //! Everything else fails by exception. A project preprocessed in memory is given as
    //! `preprocessed`; the project file of the arguments is then not read.
    static int preInit(const Options &options, std::unique_ptr<DynamicSystemSolver> &dss,
                       std::unique_ptr<Solver> &solver,
                       const std::shared_ptr<xercesc::DOMDocument> &preprocessed = nullptr,
                       Validation validation = Validation::catalog);
    //! All steps after the message streams are set up: the exit status of the programs (0
    //! after a run, 1 after the usage text or a refused option); errors are exceptions.
    // The status for main to return. A process in which HDF5 could not close a file (its
    // last writes failed: a full disk) or that ran out of memory (outOfMemoryMessage) ends
    // here with it instead, its streams flushed (std::_Exit): HDF5's exit handler would crash
    // on that file or on its own tables half made. The series files still open give back
    // their shared-memory blocks first (H5::File::leaveOpenFilesForExit).
    static int finish(int status);
    static int run(const Options &options, const std::shared_ptr<xercesc::DOMDocument> &preprocessed = nullptr,
                   Validation validation = Validation::catalog);
    //! Reads a flat project file with the schemas of the modules of `moduleDirs`; its root
    //! must be a JorvakProject.
    static std::shared_ptr<xercesc::DOMDocument> readFlatProject(const boost::filesystem::path &file,
                                                                 const std::set<boost::filesystem::path> &moduleDirs,
                                                                 Validation validation);
    static void initDynamicSystemSolver(const Options &options,
                                        const std::unique_ptr<DynamicSystemSolver> &dss);
    static void plotInitialState(const std::unique_ptr<Solver> &solver,
                                 const std::unique_ptr<DynamicSystemSolver> &dss);
    static void main(const std::unique_ptr<Solver> &solver, const std::unique_ptr<DynamicSystemSolver> &dss,
                     bool doNotIntegrate, bool stopAfterFirstStep, bool saveFinalStateVector, bool saveStateTable);

    //! Loads the modules named by the module description files (*.jorvakmodule.xml) of the
    //! given directories, of share/jorvakmodules below the installation and of the module
    //! path file; returns the library files loaded. readModules and loadLibraries in one.
    static std::set<boost::filesystem::path> loadModules(const std::set<boost::filesystem::path> &searchDirs);
    //! A C++ library of a module file: loaded with global symbols or not, and the namespaces
    //! of the module's schemas (its vocabulary; empty for none).
    struct ModuleLibrary {
      boost::filesystem::path file;
      bool global;
      std::set<std::string> namespaces;
    };
    //! Reads the module files (as loadModules) and imports their Python modules; their C++
    //! libraries are returned, not loaded. Throws for a module file that is no module file.
    static std::vector<ModuleLibrary> readModules(const std::set<boost::filesystem::path> &searchDirs);
    //! Loads the libraries, each file once; with `usedNamespaces` only those of modules
    //! without a vocabulary or with one of these namespaces. Returns the files loaded.
    static std::set<boost::filesystem::path> loadLibraries(const std::vector<ModuleLibrary> &libraries,
                                                           const std::set<std::string> *usedNamespaces = nullptr);
    //! The namespaces of the elements of a document. O(elements).
    static std::set<std::string> elementNamespaces(const xercesc::DOMDocument *doc);

    //! The usage text of the runner program.
    static const char *usage();

    //! Sets up the message streams from the program's arguments (Plexary::setupMessageStreams,
    //! which takes its options out of args). The status line ("t = ..., dt = ...", rewritten
    //! in place after carriage returns) is for a terminal: unless a stream option is given,
    //! it is off when the standard output is no terminal (a log file, a pipe).
    static void setupMessageStreams(std::vector<std::string> &args);
    //! What a program writes before its last error on the standard error stream: on a
    //! terminal the erasure of the rest of the line, where a status line may stand.
    static const char *errorLineStart();
    //! Writes the error that ends a program: through the error message stream when the
    //! caller chose the streams (setupMessageStreams took --stdout/--stderr options and the
    //! error type is on), so that it arrives framed as every other error; else, as before
    //! any set-up, on the standard error stream after errorLineStart.
    static void reportFatalError(const std::string &message);

    //! Names what the program does from now on ("initialising the system"), for the message of
    //! a failure that does not say it itself: running out of memory. A text of static storage.
    static void setStage(const char *doing);
    //! The message of a program that ran out of memory: what it was doing, how much the
    //! process held and, where the allocation said it (talvix::OutOfMemory), the block it asked
    //! for. The program then ends in finish without HDF5's exit handler.
    static std::string outOfMemoryMessage(const std::bad_alloc &e);
};

}

#endif
