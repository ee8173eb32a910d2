// Fuzz target: the preprocessor on a project evaluated by the literal evaluator "xmlflat"
// (Embeds from the input and from files it names, counts, conditions, parameters,
// evaluated attributes and values), validated through the build's catalog, the result
// serialised. The other evaluators run the model's code by design and are not fuzzed: a
// project that names one fails at once. Any input is preprocessed or fails with an
// exception.

#include "fuzz/fuzz_input.h"
#include "preprocessor/preprocess.h"
#include "xmlhelper/dom.h"

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include <boost/filesystem/path.hpp>
#include <xercesc/dom/DOMDocument.hpp>

namespace {

std::shared_ptr<Plexary::Eval> notFuzzed(Plexary::Eval::Dependencies *) {
  throw std::runtime_error("Only the evaluator xmlflat is fuzzed.");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const bool evaluatorsReplaced = [] {
    for (const char *name : {"octave", "python"})
      Plexary::Eval::getEvaluators()[name] = &notFuzzed;
    return true;
  }();
  (void)evaluatorsReplaced;
  static Plexary::Preprocess::ParserVariant parser =
    Plexary::Eval::installPath / "share" / "plexary" / "schema" / "catalog.xml";
  const std::string file = jorvak_fuzz::inputFile(data, size, "input.xml");
  try {
    Plexary::Preprocess preprocess(file, parser);
    preprocess.setElementLimit(100000);
    auto doc = preprocess.processAndGetDocument();
    std::string text;
    Plexary::DOMParser::serializeToString(doc.get(), text);
  } catch (const std::exception &ex) {
    ex.what();
  }
  return 0;
}
