// Fuzz target: reading a visualisation file (.glmrx) without its data file. Any input is
// read or fails with an exception.

#include "fuzz/fuzz_input.h"
#include "visualisation/group.h"
#include "visualisation/object_factory.h"

#include <exception>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string file = jorvak_fuzz::inputFile(data, size, "model.glmrx");
  try {
    auto top = Glimra::ObjectFactory::create<Glimra::Group>();
    top->setFileName(file);
    top->read();
  } catch (const std::exception &ex) {
    ex.what();
  }
  return 0;
}
