// plexarypp: preprocesses a model project into a flat file that the runner reads with the
// evaluator "xmlflat". Validated with the schema catalog of the installation. On any error the
// message (file, line and XPath of the element concerned) goes to standard error, the exit
// status is 1 and no output file is written.

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "preprocessor/preprocess.h"
#include "xmlhelper/message_streams.h"
#include "xmlhelper/program_help.h"

using namespace std;
namespace bfs = boost::filesystem;

namespace {

const char usage[] =
  "Usage: plexarypp [--stdout <msg> ...] [--stderr <msg> ...] [--maxElements <n>] <project file> <flat output file>\n"
  "\n"
  "Preprocesses <project file> (parameters, Embed elements, expressions) and writes the\n"
  "result, which the evaluator 'xmlflat' reads, to <flat output file>.\n"
  "--stdout/--stderr <msg>  as for jorvakflatxml: info~<pre>~<post>, warn~..., debug~..., error~..., depr~...\n"
  "--maxElements <n>        the most elements the expanded document may have (default 1000000)\n"
  "\n"
  "Evaluators run the code of model files by design: preprocess only models you trust.\n";

// Removes "--maxElements <n>" from the arguments; false for a value that is no positive
// whole number.
bool takeElementLimit(vector<string> &args, size_t &limit) {
  for (auto it = args.begin(); it != args.end(); ++it) {
    if (*it != "--maxElements")
      continue;
    auto value = next(it);
    if (value == args.end() || value->empty() || value->find_first_not_of("0123456789") != string::npos)
      return false;
    errno = 0;
    unsigned long long n = strtoull(value->c_str(), nullptr, 10);
    if (errno != 0 || n == 0)
      return false;
    limit = static_cast<size_t>(n);
    args.erase(it, next(value));
    return true;
  }
  return true;
}

}

int main(int argc, char *argv[]) {
  if (Plexary::asksForHelp(argc, argv)) {
    cout << usage;
    return 0;
  }
  // Errors name file, line and XPath of the element concerned unless the user chose a format.
  setenv("PLEXARY_ERROROUTPUT", R"($+{file}:(?{line}$+{line}\::)(?{ecount} [ecount=$+{ecount}]:) [$+{xpath}] $+{msg})", 0);
  try {
    vector<string> args(argv + 1, argv + argc);
    Plexary::setupMessageStreams(args);
    size_t elementLimit = Plexary::Preprocess::defaultElementLimit;
    if (!takeElementLimit(args, elementLimit)) {
      cerr << usage;
      return 1;
    }
    if (args.size() != 2 || args[0].empty() || args[0][0] == '-' || args[1].empty() || args[1][0] == '-') {
      cerr << usage;
      return 1;
    }
    bfs::path input(args[0]), output(args[1]);

    Plexary::Preprocess::ParserVariant parser =
      Plexary::Eval::installPath / "share" / "plexary" / "schema" / "catalog.xml";
    Plexary::Preprocess preprocess(input, parser);
    preprocess.setElementLimit(elementLimit);
    auto doc = preprocess.processAndGetDocument();
    Plexary::DOMParser::serialize(doc.get(), output);
  } catch (const exception &e) {
    cerr << e.what() << endl;
    return 1;
  } catch (...) {
    cerr << "Unknown exception." << endl;
    return 1;
  }
  return 0;
}
