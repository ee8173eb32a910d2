/*
 * Collects the file names that a model's XML elements hold and decides under which relative path
 * an FMU carries each file. A recursive walk of the DOM turns each name into a reference with its
 * message text, its spelling and its absolute path. The path functions then work on such a
 * reference: one checks the file on disk and throws on a refusal, the other computes the name
 * below the model's directory.
 */
#include "fmi/model_data_files.h"

#include <boost/algorithm/string/trim.hpp>
#include <boost/filesystem/operations.hpp>

#include "xmlhelper/dom.h"
#include "xmlhelper/file_naming_elements.h"
#include "xmlhelper/namespaces.h"

using namespace std;
namespace bfs = boost::filesystem;

namespace JorvakFMI {

namespace {

// The elements whose text names a file that their reader opens while the model runs; each
// reader takes a relative name against the directory of the element's file (convertPath).
bool namesDataFile(const Plexary::FQN &tag) {
  for (const Plexary::FileNamingElement &e : Plexary::fileNamingElements)
    if (e.readWhileRunning && !e.attribute && tag == Plexary::FQN(e.uri, e.localName)) return true;
  return false;
}

// The text without the blanks around it and its enclosing quotes, as the readers take it.
string unquoted(const xercesc::DOMElement *e) {
  string text;
  for (const xercesc::DOMNode *n = e->getFirstChild(); n; n = n->getNextSibling())
    if (n->getNodeType() == xercesc::DOMNode::TEXT_NODE || n->getNodeType() == xercesc::DOMNode::CDATA_SECTION_NODE)
      text += Plexary::X() % n->getNodeValue();
  // Trimming comes before the quote test, since blanks around the text would hide the quotes.
  boost::algorithm::trim(text);
  // The size test keeps a lone quote character from counting as both the opening and the closing
  // one.
  if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
    return text.substr(1, text.size() - 2);
  return text;
}

// Records the element before descending into its children, which gives document order.
void collect(const xercesc::DOMElement *e, vector<DataFileReference> &found) {
  auto w = Plexary::wrapElement(e);
  if (namesDataFile(w->getTagName())) {
    const string name = unquoted(e);
    if (!name.empty()) {
      const bfs::path source = w->sourceOfElement();
      const bfs::path written(name);
      // A relative source is itself completed with the working directory. For the source
      // /m/sub/a.xml, the name ../t.dat becomes /m/sub/../t.dat and is stored as /m/t.dat.
      const bfs::path file = written.has_root_directory() ? written : bfs::absolute(written, bfs::absolute(source).parent_path());
      found.push_back({source.string() + ", line " + to_string(w->getLineNumber()) + ", element '" + w->getTagName().second + "'",
                       name, file.lexically_normal()});
    }
  }
  for (const xercesc::DOMElement *c = e->getFirstElementChild(); c; c = c->getNextElementSibling()) collect(c, found);
}

}

vector<DataFileReference> dataFileReferences(const xercesc::DOMElement *root) {
  vector<DataFileReference> found;
  if (root) collect(root, found);
  return found;
}

namespace {

// A relative path that starts with ".." leaves the directory: seen from /m, /m/d/t.dat gives
// d/t.dat and is kept, while /x/t.dat gives ../x/t.dat and becomes empty.
bfs::path belowOrEmpty(const bfs::path &relative) {
  return relative.empty() || *relative.begin() == ".." ? bfs::path() : relative;
}

// What a file that is not a regular one is, for a message.
string kindOf(const bfs::file_status &status) {
  switch (status.type()) {
    case bfs::directory_file: return "a directory";
    case bfs::fifo_file: return "a FIFO (named pipe)";
    case bfs::character_file: return "a character device";
    case bfs::block_file: return "a block device";
    case bfs::socket_file: return "a socket";
    default: return "not a regular file";
  }
}

}

bfs::path carriedName(const bfs::path &file, const bfs::path &directory) {
  const bfs::path named = bfs::absolute(file).lexically_normal();
  // The spelling is tried first, without touching the disk, so links inside the directory keep the
  // names the model uses.
  if (bfs::path below = belowOrEmpty(named.lexically_relative(bfs::absolute(directory).lexically_normal())); !below.empty())
    return below;
  boost::system::error_code folderError, directoryError;
  // Only the parent folder is resolved, not the file: resolving a final symbolic link would
  // replace its name by that of its target.
  const bfs::path folder = bfs::canonical(named.parent_path(), folderError), resolved = bfs::canonical(directory, directoryError);
  if (folderError || directoryError) return {};
  return belowOrEmpty((folder / named.filename()).lexically_relative(resolved));
}

bfs::path carriedPath(const DataFileReference &reference, const bfs::path &modelDirectory) {
  const string named = reference.where + ": the file '" + reference.written + "'";
  boost::system::error_code ec;
  // Follows symbolic links, so a link to a regular file passes the checks below.
  const bfs::file_status status = bfs::status(reference.file, ec);
  if (!bfs::exists(status))
    throw runtime_error(named + " does not exist (looked for at " + reference.file.string() +
                        "); an FMU carries the files its model reads, so each must be there when the FMU is made.");
  if (!bfs::is_regular_file(status))
    throw runtime_error(named + " (" + reference.file.string() + ") is " + kindOf(status) +
                        ", not a regular file; an FMU carries a copy of each file its model reads, so each must be a "
                        "regular file when the FMU is made.");
  // Tests the name as written, because the stored file path is absolute for relative names too.
  if (bfs::path(reference.written).has_root_directory())
    throw runtime_error(named + " is named by an absolute path, which the FMU would read on the machine that runs it: name it "
                        "relative to the directory of the model's file, " + modelDirectory.string() + ".");
  const bfs::path relative = carriedName(reference.file, modelDirectory);
  if (relative.empty())
    throw runtime_error(named + " (" + reference.file.string() + ") does not lie below " + modelDirectory.string() +
                        "; an FMU carries only the files below the model's directory.");
  return relative;
}

}
