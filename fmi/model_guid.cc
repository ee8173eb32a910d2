#include "fmi/model_guid.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <boost/uuid/detail/sha1.hpp>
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

// The name-based UUID of version 5 (RFC 4122) whose SHA-1 `digest` has taken the namespace
// and the name, as boost::uuids::name_generator_sha1 makes it from them.
boost::uuids::uuid uuidOf(boost::uuids::detail::sha1 &digest) {
  boost::uuids::detail::sha1::digest_type words;
  digest.get_digest(words);
  boost::uuids::uuid u;
  for (int i = 0; i < 4; ++i)
    for (int b = 0; b < 4; ++b) u.data[i * 4 + b] = static_cast<uint8_t>((words[i] >> (24 - 8 * b)) & 0xFF);
  u.data[8] = static_cast<uint8_t>((u.data[8] & 0x3F) | 0x80);  // the variant of RFC 4122
  u.data[6] = static_cast<uint8_t>((u.data[6] & 0x0F) | 0x50);  // version 5: name-based, SHA-1
  return u;
}

}

string modelGUID(const string &descriptionWithEmptyGUID, const bfs::path &modelFolder) {
  // The suite's own namespace of models, so that their GUIDs are no name-based UUID of
  // anything else.
  static const boost::uuids::uuid models = boost::uuids::string_generator()("3c7b1f52-8e0d-5a94-b6e3-2f9d4a0c71e8");
  // The digest of the namespace and of the parts, each with its length in front (no two
  // different sets of parts give one text), as the name-based UUID of their whole text: a
  // file is read in pieces, never held whole.
  boost::uuids::detail::sha1 digest;
  digest.process_bytes(models.begin(), models.size());
  auto lengthOf = [&digest](unsigned long long size) {
    const string text = to_string(size) + ":";
    digest.process_bytes(text.data(), text.size());
  };
  auto add = [&](const string &part) {
    lengthOf(part.size());
    digest.process_bytes(part.data(), part.size());
  };
  add(descriptionWithEmptyGUID);
  vector<char> piece(1 << 16);
  for (const string &name : modelFiles(modelFolder)) {
    const string path = (modelFolder / name).string();
    ifstream in(path, ios::binary | ios::ate);
    if (!in) throw runtime_error("Cannot read " + path + " for the GUID of the model.");
    const auto size = static_cast<unsigned long long>(in.tellg());
    in.seekg(0);
    add(name);
    lengthOf(size);
    unsigned long long read = 0;
    while (in.read(piece.data(), static_cast<streamsize>(piece.size())) || in.gcount() > 0) {
      digest.process_bytes(piece.data(), static_cast<size_t>(in.gcount()));
      read += static_cast<unsigned long long>(in.gcount());
    }
    if (in.bad() || read != size)
      throw runtime_error("Cannot read " + path + " for the GUID of the model" +
                          (in.bad() ? string() : ": it changed while it was read") + ".");
  }
  return "{" + boost::uuids::to_string(uuidOf(digest)) + "}";
}

string withGUID(string descriptionWithEmptyGUID, const string &guid) {
  const size_t at = descriptionWithEmptyGUID.find(emptyGUID);
  if (at == string::npos) throw runtime_error("Internal error: the model description has no empty guid attribute.");
  return descriptionWithEmptyGUID.insert(at + emptyGUID.size() - 1, guid);
}

}
