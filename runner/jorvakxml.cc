// jorvakxml: preprocesses a project in memory (validated with the catalog of the core and
// module schemas) and runs it as jorvakflatxml runs a flat one, with the same options and
// exit status; or, with --dumpXMLCatalog <file>, writes that catalog. Evaluators run the
// code of model files by design: run only models you trust.

#include <algorithm>
#include <exception>
#include <iostream>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <xercesc/dom/DOMDocument.hpp>

#include "preprocessor/preprocess.h"
#include "runner/jorvak_xml.h"
#include "runner/jorvak_xml_catalog.h"

using namespace std;
namespace bfs = boost::filesystem;

int main(int argc, char *argv[]) {
  try {
    vector<string> argv1(argv + 1, argv + argc);
    Jorvak::JorvakXML::setupMessageStreams(argv1);
    list<string> args(argv1.begin(), argv1.end());

    set<bfs::path> moduleDirs;
    for (auto it = args.begin(); it != args.end(); ++it)
      if (*it == "--modulePath" && next(it) != args.end())
        moduleDirs.insert(*next(it));

    auto dump = find(args.begin(), args.end(), "--dumpXMLCatalog");
    if (dump != args.end()) {
      if (next(dump) == args.end()) {
        cerr << "Invalid argument" << endl;
        return 1;
      }
      auto catalog = Jorvak::getJorvakXMLCatalog(moduleDirs);
      Plexary::DOMParser::serialize(catalog.get(), *next(dump));
      return 0;
    }

    // The project: the first argument that is no option and no option's value.
    shared_ptr<xercesc::DOMDocument> doc;
    for (auto it = args.begin(); it != args.end(); ++it) {
      if (*it == "--modulePath") {
        if (++it == args.end())
          break;
        continue;
      }
      if (it->empty() || (*it)[0] == '-')
        continue;
      auto catalog = Jorvak::getJorvakXMLCatalog(moduleDirs);
      Plexary::Preprocess::ParserVariant parser =
        Plexary::DOMParser::create(catalog->getDocumentElement(), Jorvak::jorvakXMLGrammarCache());
      Plexary::Preprocess preprocess(*it, parser);
      doc = preprocess.processAndGetDocument();
      break;
    }

    return Jorvak::JorvakXML::run(args, doc);
  } catch (const exception &e) {
    cerr << Jorvak::JorvakXML::errorLineStart() << e.what() << endl;
    return 1;
  } catch (...) {
    cerr << Jorvak::JorvakXML::errorLineStart() << "Unknown exception." << endl;
    return 1;
  }
  return 0;
}
