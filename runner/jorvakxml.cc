// jorvakxml: preprocesses a project in memory (validated with the catalog of the core and
// module schemas) and runs it as jorvakflatxml runs a flat one, with the same options and
// exit status; or, with --dumpXMLCatalog <file>, writes that catalog. Evaluators run the
// code of model files by design: run only models you trust.

#include <exception>
#include <iostream>
#include <list>
#include <new>
#include <memory>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <xercesc/dom/DOMDocument.hpp>

#include "preprocessor/preprocess.h"
#include "runner/jorvak_xml.h"
#include "runner/jorvak_xml_catalog.h"
#include "xmlhelper/program_help.h"

using namespace std;
namespace bfs = boost::filesystem;

namespace {

int runProgram(int argc, char *argv[]) {
  if (Plexary::asksForHelp(argc, argv)) {
    cout << "Usage: jorvakxml [options of jorvakflatxml] <project file>\n"
            "       jorvakxml [--modulePath <dir> ...] --dumpXMLCatalog <catalog file>\n"
            "\n"
            "Preprocesses <project file> in memory and runs it as jorvakflatxml runs a flat project,\n"
            "or writes the schema catalog of the installation and the modules to <catalog file>.\n"
            "Evaluators run the code of model files by design: run only models you trust.\n"
            "The options of jorvakflatxml:\n\n"
         << Jorvak::JorvakXML::usage() << flush;
    return 0;
  }
  try {
    vector<string> argv1(argv + 1, argv + argc);
    Jorvak::JorvakXML::setupMessageStreams(argv1);
    const Jorvak::JorvakXML::Options options(list<string>(argv1.begin(), argv1.end()));

    if (options.dumpXMLCatalog) {
      if (options.catalogFile.empty()) {
        Jorvak::JorvakXML::reportFatalError("Invalid argument");
        return 1;
      }
      auto catalog = Jorvak::getJorvakXMLCatalog(options.moduleDirs);
      Jorvak::keepGeneratedSchemas(catalog.get(), options.catalogFile);
      Plexary::DOMParser::serialize(catalog.get(), options.catalogFile);
      return 0;
    }

    // The project: the first argument that is no option and no option's value.
    shared_ptr<xercesc::DOMDocument> doc;
    if (!options.projectFile.empty()) {
      Jorvak::JorvakXML::setStage("reading and preprocessing the project");
      auto catalog = Jorvak::getJorvakXMLCatalog(options.moduleDirs);
      Plexary::Preprocess::ParserVariant parser =
        Plexary::DOMParser::create(catalog->getDocumentElement(), Jorvak::jorvakXMLGrammarCache());
      Plexary::Preprocess preprocess(options.projectFile, parser);
      doc = preprocess.processAndGetDocument();
    }

    return Jorvak::JorvakXML::run(options, doc);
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
