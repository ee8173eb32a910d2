#ifndef JORVAK_TESTSUPPORT_KERNEL_TEMP_DIR_TEST_H
#define JORVAK_TESTSUPPORT_KERNEL_TEMP_DIR_TEST_H

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <boost/filesystem.hpp>
#include "kernel/core/namespace.h"
#include "testsupport/temp_directory.h"
#include "xmlhelper/dom.h"

namespace jorvak_test {

//! A kernel test that runs in a fresh temporary directory, with plain "file:line: message"
//! errors: what the tests of the kernel's areas share.
class KernelTempDirTest : public ::testing::Test {
  protected:
    void SetUp() override {
      oldCwd = boost::filesystem::current_path();
      scratch = std::make_unique<jorvak_test::TestDirectory>("kernel-test-",
                                                             jorvak_test::TestDirectory::Home::keep);
      dir = scratch->path();
      boost::filesystem::current_path(dir);
      setenv("PLEXARY_ERROROUTPUT", "GCCNONE", 1);
      unsetenv("JORVAK_PRINT_NOT_CASTABLE");
    }
    void TearDown() override {
      boost::filesystem::current_path(oldCwd);
      scratch.reset();
      unsetenv("PLEXARY_ERROROUTPUT");
      unsetenv("JORVAK_PRINT_NOT_CASTABLE");
    }

    //! Parses XML text (without validation) written to a file of that name. The text may
    //! use the prefix j for the kernel's namespace, declared on the root by @J@.
    xercesc::DOMElement *parse(const std::string &xml, const std::string &name = "model.xml") {
      std::string text = xml;
      for (size_t p; (p = text.find("@J@")) != std::string::npos;)
        text.replace(p, 3, std::string("xmlns:j=\"") + Plexary::jorvakURI + "\"");
      std::ofstream(name) << text;
      docs.push_back(parser->parse(name, nullptr, false));
      return docs.back()->getDocumentElement();
    }

    std::shared_ptr<Plexary::DOMParser> parser = Plexary::DOMParser::create();
    std::vector<std::shared_ptr<xercesc::DOMDocument>> docs;
    std::unique_ptr<jorvak_test::TestDirectory> scratch;
    boost::filesystem::path oldCwd, dir;
};

} // namespace jorvak_test

#endif
