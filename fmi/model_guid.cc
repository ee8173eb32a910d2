#include "fmi/model_guid.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <boost/uuid/name_generator_sha1.hpp>
#include <boost/uuid/string_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

using namespace std;
namespace bfs = boost::filesystem;

namespace JorvakFMI {

namespace {

const string emptyGUID = " guid=\"\"";

// The regular files below `folder`, by their names relative to it, sorted; derived byte code
// left out.
vector<string> modelFiles(const bfs::path &folder) {
  vector<string> names;
  for (bfs::recursive_directory_iterator it(folder), end; it != end; ++it) {
    if (it->path().filename() == "__pycache__" && bfs::is_directory(it->status())) {
      it.disable_recursion_pending();
      continue;
    }
    if (bfs::is_regular_file(it->status())) names.push_back(it->path().lexically_relative(folder).generic_string());
  }
  sort(names.begin(), names.end());
  return names;
}

}

string modelGUID(const string &descriptionWithEmptyGUID, const bfs::path &modelFolder) {
  // The suite's own namespace of models, so that their GUIDs are no name-based UUID of
  // anything else.
  static const boost::uuids::uuid models = boost::uuids::string_generator()("3c7b1f52-8e0d-5a94-b6e3-2f9d4a0c71e8");
  // Each part with its length in front: no two different sets of parts give one text.
  string whole;
  auto add = [&whole](const string &part) { whole.append(to_string(part.size())).append(1, ':').append(part); };
  add(descriptionWithEmptyGUID);
  for (const string &name : modelFiles(modelFolder)) {
    ifstream in((modelFolder / name).string(), ios::binary);
    if (!in) throw runtime_error("Cannot read " + (modelFolder / name).string() + " for the GUID of the model.");
    const string content((istreambuf_iterator<char>(in)), istreambuf_iterator<char>());
    add(name);
    add(content);
  }
  return "{" + boost::uuids::to_string(boost::uuids::name_generator_sha1(models)(whole)) + "}";
}

string withGUID(string descriptionWithEmptyGUID, const string &guid) {
  const size_t at = descriptionWithEmptyGUID.find(emptyGUID);
  if (at == string::npos) throw runtime_error("Internal error: the model description has no empty guid attribute.");
  return descriptionWithEmptyGUID.insert(at + emptyGUID.size() - 1, guid);
}

}
