// jorvakxml-grammar-cache <file>: compiles the schemas of the installation's catalog (the
// core vocabularies and those of the modules in share/jorvakmodules) into the grammar cache
// that the runners read instead of compiling them at every start. The build runs it
// whenever a schema or a module file changes. Status 0 when written or after the usage text
// asked for by --help or -h, 1 on any error.

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include <xercesc/dom/DOMDocument.hpp>

#include "runner/jorvak_xml_catalog.h"
#include "xmlhelper/dom.h"
#include "xmlhelper/message_streams.h"
#include "xmlhelper/program_help.h"

using namespace std;

namespace {
const char usage[] = "Usage: jorvakxml-grammar-cache <cache file>\n";
}

int main(int argc, char *argv[]) {
  if (Plexary::asksForHelp(argc, argv)) {
    cout << usage;
    return 0;
  }
  if (argc != 2) {
    cerr << usage;
    return 1;
  }
  try {
    // The installation's modules alone: no module path file of the user who builds.
    unsetenv("HOME");
    vector<string> streams{"--stderr", "warn~Warn: ~", "--stderr", "error~~"};
    Plexary::setupMessageStreams(streams);
    auto catalog = Jorvak::getJorvakXMLCatalog({});
    Plexary::DOMParser::writeGrammarCache(catalog->getDocumentElement(), argv[1]);
    return 0;
  } catch (const exception &e) {
    cerr << "Writing the grammar cache " << argv[1] << " failed: " << e.what() << endl;
    return 1;
  }
}
