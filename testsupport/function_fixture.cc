/*
 * Parses small XML texts into elements that tests can hand to the object factory, and takes the
 * resulting functions through their initialisation. The parsers, the scratch folder and the
 * documents are shared by all calls and live until the program ends, so returned elements stay
 * valid.
 */
#include "testsupport/function_fixture.h"

#include <stdexcept>

#include "kernel/core/namespace.h"
#include "testsupport/temp_directory.h"
#include "xmlhelper/dom.h"

namespace jorvak_test {

FunctionOwner &functionOwner() {
  static FunctionOwner owner;
  return owner;
}

xercesc::DOMElement *parseFunctionElement(const std::string &xml, Schema schema) {
  // Statics are destroyed in reverse order, so the documents go before the parsers that made them.
  static TestDirectory dir("jorvak-function-fixture-", TestDirectory::Home::keep);
  static std::shared_ptr<Plexary::DOMParser> validating =
      Plexary::DOMParser::create(boost::filesystem::path(JORVAK_SCHEMA_CATALOG));
  static std::shared_ptr<Plexary::DOMParser> plain = Plexary::DOMParser::create();
  auto &parser = schema == Schema::validate ? validating : plain;
  static std::vector<std::shared_ptr<xercesc::DOMDocument>> docs;
  static int count = 0;

  std::string text = xml;
  const size_t start = text.find('<');
  if (start == std::string::npos) throw std::invalid_argument("parseFunctionElement: no element in '" + xml + "'");
  // The declaration goes right behind the element name: <j:A b="1"> becomes <j:A xmlns:j="..."
  // b="1">. The first '<' must therefore open the root element.
  const size_t end = text.find_first_of(" \t\n/>", start);
  text.insert(end, std::string(" xmlns:j=\"") + Plexary::jorvakURI + "\"");
  const std::string file = dir / ("function" + std::to_string(++count) + ".xml");
  writeFile(file, text);
  docs.push_back(parser->parse(file, nullptr, false));
  return docs.back()->getDocumentElement();
}

void initFunction(Jorvak::Element &f) {
  const Jorvak::InitConfigSet none;
  for (auto stage : {Jorvak::Element::resolveStringRef, Jorvak::Element::preInit, Jorvak::Element::plotting,
                     Jorvak::Element::unknownStage})
    f.init(stage, none);
}

} // namespace jorvak_test
