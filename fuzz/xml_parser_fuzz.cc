// Fuzz target: the XML parser of the helper library (without validation or includes), its
// location data, the serialiser and the conversions of element texts. Any input parses or
// fails with an exception.

#include "fuzz/fuzz_input.h"
#include "xmlhelper/dom.h"
#include "xmlhelper/element_walk.h"

#include <exception>
#include <string>
#include <vector>

namespace {

template <class T> void convert(xercesc::DOMElement *e) {
  try {
    Plexary::wrapElement(e)->getText<T>();
  } catch (const std::exception &ex) {
    ex.what(); // the message is formatted with its locations
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const auto parser = Plexary::DOMParser::create();
  const std::string file = jorvak_fuzz::inputFile(data, size, "input.xml");
  try {
    auto doc = parser->parse(file, nullptr, false);
    Plexary::Detail::forEachElement(doc->getDocumentElement(), [](xercesc::DOMElement *e, int) {
      convert<double>(e);
      convert<int>(e);
      convert<bool>(e);
      convert<std::vector<double>>(e);
      convert<std::vector<int>>(e);
      convert<std::vector<std::vector<double>>>(e);
      convert<std::vector<std::vector<int>>>(e);
      return true;
    });
    std::string text;
    Plexary::DOMParser::serializeToString(doc.get(), text);
  } catch (const std::exception &ex) {
    ex.what();
  }
  return 0;
}
