// Fuzz target: the flexible body tool's readers of finite element output. The input's first
// line names the reader, the rest is split into files at lines "%%":
//   calculix  result file (.frd), mass (.mas) and stiffness (.sti) triplets
//   external  nodes, mass and stiffness files of an outside program
//   elements  nodes file and the elements file of a solid-element model (C3D10, C3D15,
//             C3D20 by the rest of the first line)
//   otherwise the whole input as a matrix text
// Any input is read or fails with std::runtime_error.

#include "editor/flexiblebodytool/core/calculix_source.h"
#include "editor/flexiblebodytool/core/external_source.h"
#include "editor/flexiblebodytool/core/finite_element_source.h"
#include "editor/flexiblebodytool/core/matrix_text.h"
#include "fuzz/fuzz_input.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The parts of `text` between lines "%%", the first line left out.
std::vector<std::string> parts(const std::string &text) {
  std::vector<std::string> p(1);
  size_t b = text.find('\n');
  b = b == std::string::npos ? text.size() : b + 1;
  while (b < text.size()) {
    size_t e = text.find('\n', b);
    e = e == std::string::npos ? text.size() : e + 1;
    const std::string line = text.substr(b, e - b);
    if (line == "%%\n" || line == "%%")
      p.emplace_back();
    else
      p.back() += line;
    b = e;
  }
  p.resize(3);
  return p;
}

std::string file(const std::string &content, const std::string &name) {
  return jorvak_fuzz::inputFile(reinterpret_cast<const std::uint8_t *>(content.data()), content.size(), name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string text(reinterpret_cast<const char *>(data), size);
  const std::string first = text.substr(0, text.find('\n'));
  const std::vector<std::string> p = parts(text);
  JorvakGUI::FlexibleBodyToolState state;
  try {
    if (first == "calculix") {
      file(p[1], "base.mas");
      file(p[2], "base.sti");
      JorvakGUI::importCalculixResult({file(p[0], "base.frd")}, state);
    } else if (first == "external") {
      JorvakGUI::readExternalModel({file(p[0], "nodes.asc"), file(p[1], "mass.asc"), file(p[2], "stiffness.asc")}, state);
    } else if (first.rfind("elements ", 0) == 0) {
      JorvakGUI::FEInput in;
      in.nodes = file(p[0], "nodes.asc");
      in.elementData.push_back({first.substr(9), file(p[1], "elements.asc")});
      JorvakGUI::buildFiniteElementModel(in, state);
    } else {
      JorvakGUI::readMat(file(text, "matrix.asc"));
    }
  } catch (const std::runtime_error &ex) {
    ex.what();
  }
  return 0;
}
