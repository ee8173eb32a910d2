#ifndef JORVAK_RUNNER_TESTS_TEST_MODULE_FILES_H
#define JORVAK_RUNNER_TESTS_TEST_MODULE_FILES_H

// Module files of the runner tests' module (test_module.cc) and its schema.

#include <string>

namespace runner_test {

// A module file with these libraries and the schema of the module's integrators.
inline std::string moduleFile(const std::string &libraries) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<JorvakModule xmlns=\"http://www.jorvak.org/JorvakModule\">\n"
         "  <libraries>" + libraries + "</libraries>\n"
         "  <schemas><File namespace=\"urn:jorvak-runner-test-module\" location=\"" RUNNER_TEST_MODULE_XSD "\"/></schemas>\n"
         "</JorvakModule>\n";
}

// The entry of one build of the test module (`kind`: good, twice, missing, ...).
inline std::string cppLibrary(const std::string &kind, const std::string &location = RUNNER_TEST_MODULE_DIR,
                              const std::string &global = "") {
  return "<CppLibrary location=\"" + location + "\" basename=\"runnertestmodule" + kind + "\"" +
         (global.empty() ? "" : " global=\"" + global + "\"") + "/>";
}

} // namespace runner_test

#endif
