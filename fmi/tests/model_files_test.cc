// The files an FMU carries of its model: the name each is carried under (a symbolic link under
// its own name, a FIFO or a device refused as what it is), and the GUID that digests them,
// read in pieces (the GUID of a large file does not hold it in memory) and the same GUID as the
// name-based UUID of the whole text that earlier exports gave.
#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>
#include <sys/stat.h>

#include <boost/filesystem/operations.hpp>
#include <boost/uuid/name_generator_sha1.hpp>
#include <boost/uuid/string_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include "fmi/model_data_files.h"
#include "fmi/model_guid.h"
#include "testsupport/child_process.h"
#include "testsupport/temp_directory.h"

namespace {

namespace bfs = boost::filesystem;
using JorvakFMI::DataFileReference;

// A reference to `written` in the model file `model`, as the creator finds it.
DataFileReference referenceTo(const std::string &model, const std::string &written) {
  return {model + ", line 3, element 'inputDataFileName'", written,
          (bfs::path(model).parent_path() / written).lexically_normal()};
}

// Why carriedPath refuses the reference, or where it carries it.
std::string carried(const DataFileReference &reference, const std::string &modelDirectory) {
  try {
    return JorvakFMI::carriedPath(reference, modelDirectory).generic_string();
  } catch (const std::exception &e) {
    return e.what();
  }
}

// A file reached by a symbolic link is carried under the name the model reads it by, also in
// a linked folder and through a model directory spelt by a link; a FIFO and a device are
// refused as what they are, a missing file as missing.
TEST(FMUModelFiles, DataFilesAreCarriedUnderTheNamesTheModelUses) {
  jorvak_test::TestDirectory dir("model-files-");
  const std::string model = dir / "model/m.jorvak.xml";
  bfs::create_directories(dir / "model/store/v3");
  jorvak_test::writeFile(dir / "model/store/v3/tyre.prop", "tyre");
  bfs::create_symlink("store/v3/tyre.prop", dir / "model/tyre.prop");
  bfs::create_directory_symlink("store/v3", dir / "model/current");
  bfs::create_directory_symlink("model", dir / "spelt");
  ASSERT_EQ(::mkfifo((dir / "model/pipe.prop").c_str(), 0600), 0);
  bfs::create_symlink("/dev/null", dir / "model/null.prop");
  struct Case {
    const char *written;
    std::string modelDirectory, expected;
  };
  const std::string where = model + ", line 3, element 'inputDataFileName': the file ";
  const Case cases[] = {
    {"tyre.prop", dir / "model", "tyre.prop"},
    {"current/tyre.prop", dir / "model", "current/tyre.prop"},
    {"store/v3/tyre.prop", dir / "model", "store/v3/tyre.prop"},
    {"tyre.prop", dir / "spelt", "tyre.prop"},
    {"pipe.prop", dir / "model",
     where + "'pipe.prop' (" + (dir / "model/pipe.prop") + ") is a FIFO (named pipe), not a regular file; an FMU "
     "carries a copy of each file its model reads, so each must be a regular file when the FMU is made."},
    {"null.prop", dir / "model", where + "'null.prop' (" + (dir / "model/null.prop") + ") is a character device, not a"},
    {"gone.prop", dir / "model", where + "'gone.prop' does not exist (looked for at " + (dir / "model/gone.prop")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.written) + " below " + c.modelDirectory);
    EXPECT_EQ(carried(referenceTo(model, c.written), c.modelDirectory).substr(0, c.expected.size()), c.expected);
  }
}

// The whole text the GUID was first the name-based UUID of: the description and each file's
// name and content, each with its length in front.
std::string guidOfWholeText(const std::string &description, const std::string &folder,
                            const std::vector<std::string> &sortedNames) {
  std::string whole;
  auto add = [&whole](const std::string &part) { whole.append(std::to_string(part.size())).append(1, ':').append(part); };
  add(description);
  for (const std::string &name : sortedNames) {
    add(name);
    add(jorvak_test::readFile(folder + "/" + name));
  }
  static const boost::uuids::uuid models = boost::uuids::string_generator()("3c7b1f52-8e0d-5a94-b6e3-2f9d4a0c71e8");
  return "{" + boost::uuids::to_string(boost::uuids::name_generator_sha1(models)(whole)) + "}";
}

TEST(FMUModelFiles, GUIDIsThatOfTheWholeTextReadInPieces) {
  jorvak_test::TestDirectory dir("model-guid-");
  bfs::create_directories(dir / "model/sub");
  std::string large;
  for (int i = 0; large.size() < 300000; ++i)
    large += std::to_string(i) + " ";
  jorvak_test::writeFile(dir / "model/a.xml", "<a/>");
  jorvak_test::writeFile(dir / "model/empty", "");
  jorvak_test::writeFile(dir / "model/sub/large.dat", large);
  const std::string description = "<fmiModelDescription guid=\"\"/>";
  EXPECT_EQ(JorvakFMI::modelGUID(description, dir / "model"),
            guidOfWholeText(description, dir / "model", {"a.xml", "empty", "sub/large.dat"}));
}

// The GUID of a model folder with a file of 96 MB takes a few MB more than that of a small
// one (held whole, twice, it took more than twice the file's size).
TEST(FMUModelFiles, GUIDOfALargeFileDoesNotHoldItInMemory) {
  jorvak_test::TestDirectory dir("model-guid-");
  bfs::create_directories(dir / "small");
  bfs::create_directories(dir / "large");
  jorvak_test::writeFile(dir / "small/data", "0");
  const long fileKb = 96 * 1024;
  jorvak_test::writeFile(dir / "large/data", "");
  bfs::resize_file(dir / "large/data", static_cast<std::uintmax_t>(fileKb) * 1024);
  const auto peakKbOf = [&](const std::string &folder) {
    return jorvak_test::runInChild([&] { std::cout << JorvakFMI::modelGUID("<d/>", folder) << std::endl; }).peakRssKb;
  };
  const long small = peakKbOf(dir / "small"), large = peakKbOf(dir / "large");
  EXPECT_LT(large - small, fileKb / 8) << "peak resident sizes " << small << " and " << large << " kB";
}

} // namespace
