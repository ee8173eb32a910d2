#ifndef XMLHELPER_TESTS_TEST_UTIL_H
#define XMLHELPER_TESTS_TEST_UTIL_H

#include <cstdlib>
#include <memory>
#include <string>
#include <gtest/gtest.h>
#include <boost/algorithm/string/replace.hpp>
#include <boost/filesystem.hpp>
#include "testsupport/temp_directory.h"
#include "xmlhelper/dom.h"

namespace XMLHelperTest {

namespace bfs = boost::filesystem;

//! The namespace of the test schema (fixtures/schema/test.xsd) and its documents.
inline const std::string tns = "http://example.org/xmlhelpertest";
inline const Plexary::NamespaceURI T(tns);

//! Runs each test in a fresh temporary directory holding a copy of the fixtures, so that
//! lock files and written files never land in the source tree.
class TempDirTest : public ::testing::Test {
  protected:
    void SetUp() override {
      oldCwd = bfs::current_path();
      scratch = std::make_unique<jorvak_test::TestDirectory>("xmlhelper-test-", jorvak_test::TestDirectory::Home::keep);
      dir = scratch->path();
      const bfs::path src(XMLHELPER_FIXTURE_DIR);
      for (bfs::recursive_directory_iterator it(src), end; it != end; ++it) {
        const bfs::path rel = bfs::relative(it->path(), src);
        if (bfs::is_directory(it->path()))
          bfs::create_directories(dir / rel);
        else // fixtures name the library's namespace as @PLEXARY_URI@
          writeFile(dir / rel, boost::replace_all_copy(readFile(it->path()), "@PLEXARY_URI@", Plexary::plexaryURI));
      }
      bfs::current_path(dir);
      unsetenv("PLEXARY_ERROROUTPUT");
    }
    void TearDown() override {
      bfs::current_path(oldCwd);
      scratch.reset();
      unsetenv("PLEXARY_ERROROUTPUT");
    }

    static void writeFile(const bfs::path &p, const std::string &content) {
      if (!p.parent_path().empty())
        bfs::create_directories(p.parent_path());
      jorvak_test::writeFile(p.string(), content);
    }
    static std::string readFile(const bfs::path &p) { return jorvak_test::readFile(p.string()); }
    //! Parses XML text written to a file of that name (in the temporary directory).
    static std::shared_ptr<xercesc::DOMDocument> parseText(const std::shared_ptr<Plexary::DOMParser> &parser,
                                                           const std::string &xml,
                                                           const std::string &name = "doc.xml") {
      writeFile(name, xml);
      return parser->parse(name, nullptr, false);
    }

    std::unique_ptr<jorvak_test::TestDirectory> scratch;
    bfs::path dir;
    bfs::path oldCwd;
};

//! Copies the schemas the library resolves itself (XInclude.xsd and plexary.xsd, in their
//! directories) from the build tree's schema directory into `schemaDir`.
inline void copyLibrarySchemas(const bfs::path &schemaDir) {
  std::string plexaryDir = Plexary::plexaryURI;
  for (char &c : plexaryDir)
    if (c == ':' || c == '/' || c == '.')
      c = '_';
  const bfs::path installed(XMLHELPER_SCHEMA_DIR);
  for (const bfs::path &file : {bfs::path("http___www_w3_org") / "XInclude.xsd", bfs::path(plexaryDir) / "plexary.xsd"}) {
    bfs::create_directories((schemaDir / file).parent_path());
    bfs::copy_file(installed / file, schemaDir / file);
  }
}

//! Names the library's schema directory for its life, then goes back to the installation's.
class SchemaDirectoryNamed {
  public:
    explicit SchemaDirectoryNamed(const bfs::path &dir) { Plexary::setSchemaDirectory(dir); }
    ~SchemaDirectoryNamed() { Plexary::setSchemaDirectory(bfs::path()); }
    SchemaDirectoryNamed(const SchemaDirectoryNamed &) = delete;
    SchemaDirectoryNamed &operator=(const SchemaDirectoryNamed &) = delete;
};

//! The first element child of e with local name `name` in the test namespace.
inline xercesc::DOMElement *child(xercesc::DOMElement *e, const std::string &name,
                                  const std::string &ns = "http://example.org/xmlhelpertest") {
  return Plexary::wrapElement(e)->getFirstElementChildNamed(Plexary::FQN(ns, name));
}

}

#endif
