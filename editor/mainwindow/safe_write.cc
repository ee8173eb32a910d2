#include "editor/mainwindow/safe_write.h"
#include "editor/core/plain_parser.h"
#include "xmlhelper/dom.h"
#include "xmlhelper/whole_file.h"
#include "filereplacement/joint_publication.h"
#include "filereplacement/replacement_temporary.h"
#include <boost/filesystem/operations.hpp>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <cerrno>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMLSOutput.hpp>
#include <xercesc/dom/DOMLSSerializer.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>

using namespace xercesc;
namespace bfs = boost::filesystem;

namespace JorvakGUI {

namespace {

[[noreturn]] void fail(const std::string &path, const std::string &reason) {
  throw std::runtime_error("Unable to write XML file " + path + ": " + reason);
}

// A file made read-only is never replaced behind its owner's back: the mode bits decide, not
// whether this user could write anyway (root can).
bool isReadOnly(const std::string &path) {
  struct stat existing;
  return stat(path.c_str(), &existing) == 0 && (existing.st_mode & 0222) == 0;
}

}

void writeFileSafely(DOMDocument *document, DOMLSSerializer *serializer, const std::string &path) {
  MemBufFormatTarget buffer;
  {
    Plexary::X x;
    std::unique_ptr<DOMLSOutput, void (*)(DOMLSOutput *)> output(
      document->getImplementation()->createLSOutput(), [](DOMLSOutput *o) { o->release(); });
    output->setByteStream(&buffer);
    output->setEncoding(x % "UTF-8");
    if (!serializer->write(document, output.get()))
      fail(path, "the document cannot be serialized");
  }
  writeTextSafely(std::string(reinterpret_cast<const char *>(buffer.getRawBuffer()), buffer.getLen()), path);
}

namespace {

// Refuses a text the file must not get (a read-only file, a text that would not be read again);
// returns what a failure says of the file that is there.
std::string checkedForWriting(const std::string &text, const std::string &path) {
  if (isReadOnly(path))
    fail(path, "the file is read-only");
  // Said of a file that is there only: a save into a folder that does not exist has none.
  struct stat existing;
  const std::string kept = stat(path.c_str(), &existing) == 0 ? "; the file is left as it was" : "";
  // What would not be read again never replaces the file: the copy on disk stays usable.
  PlainParser check;
  if (!check.parseString(text, path))
    fail(path, "the text does not parse (" + check.lastError() + ")" + kept);
  return kept;
}

}

void writeTextSafely(const std::string &text, const std::string &path, mode_t newFileMode) {
  const std::string kept = checkedForWriting(text, path);
  // Replaced only by a file that is whole and on disk (a full disk keeps the old file); through
  // a symbolic link the file it points to. The mode (and the owner, where it may) stays; a new
  // file gets what the umask leaves of 0666, as any program's new file.
  if (const int err = Plexary::Detail::replaceWholeFile(path, text.data(), text.size(), newFileMode))
    fail(path, std::strerror(err) + kept);
}

FilesWrittenTogether::FilesWrittenTogether() = default;
FilesWrittenTogether::~FilesWrittenTogether() = default;

void FilesWrittenTogether::prepare(const std::string &text, const std::string &path) {
  const std::string kept = checkedForWriting(text, path);
  // What a save killed part way left here is settled before this one makes its files: its
  // journal would later undo this save's renames from the files it kept.
  for (std::string &warning : JorvakFileReplacement::settleAbandonedPublications(bfs::absolute(path).string()))
    warnings.push_back(std::move(warning));
  auto file = std::make_unique<Plexary::Detail::PendingWholeFile>();
  if (const int err = file->prepare(path, text.data(), text.size()))
    fail(path, std::strerror(err) + kept);
  pending.emplace_back(path, std::move(file));
}

namespace {

// The name a file of the folder has among the names kept beside it (".<name>.part<pid>-<n>"
// and the like, filereplacement/replacement_temporary.h): cut to 200 bytes.
std::string baseBeside(const std::string &name) { return name.substr(0, 200); }

std::string folderOf(const std::string &file) {
  const std::size_t slash = file.rfind('/');
  return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : file.substr(0, slash);
}

std::string nameOf(const std::string &file) { return file.substr(file.rfind('/') + 1); }

// Whether this process may remove or rename other users' files in a sticky folder.
bool overridesStickyFolders() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
  if (::syscall(SYS_capget, &header, data) != 0)
    return ::geteuid() == 0;
  return (data[CAP_TO_INDEX(CAP_FOWNER)].effective & CAP_TO_MASK(CAP_FOWNER)) != 0;
}

// A file in a sticky folder that belongs neither to this user nor to the folder's owner may be
// written but not replaced: EPERM for it, found before anything is kept aside (a link to
// another user's file there could not be removed again).
int stickyRefusal(const std::string &destination) {
  struct stat st {}, folder {};
  if (::lstat(destination.c_str(), &st) != 0 || ::stat(folderOf(destination).c_str(), &folder) != 0)
    return 0;
  const uid_t user = ::geteuid();
  return (folder.st_mode & S_ISVTX) && st.st_uid != user && folder.st_uid != user && !overridesStickyFolders() ? EPERM
                                                                                                            : 0;
}

// A hard link `name` to `file` under the first free name ".<name of destination>.part<pid>-<n>"
// beside the destination (a temporary's name of this process: one that a killed editor left is
// swept as its temporary). 0, or the errno of the link.
int linkBeside(const std::string &file, const std::string &destination, std::string &name) {
  const std::string prefix = folderOf(destination) + "/." + baseBeside(nameOf(destination)) + ".part" +
                             std::to_string(::getpid()) + "-";
  for (int n = 0; n < 100; ++n) {
    name = prefix + std::to_string(900000 + n);
    // Direct write: a second name of a file, under a temporary's name that the sweep takes.
    if (::link(file.c_str(), name.c_str()) == 0)
      return 0;
    if (errno != EEXIST)
      return errno;
  }
  return EEXIST;
}

// Whether the file (there, not a folder: the library refused those) can be replaced by a
// rename in its folder, found by trying it with the new content itself: the file gets a second
// name, a second name of the new content is renamed over it and the file's own second name is
// renamed back. Its name holds a whole file at every moment (the old one or the new one), so an
// editor killed in between leaves the file there, and the journal settles it as it settles a
// save killed at that rename; the second names are swept as temporaries their writer left.
// Where the file system has no hard links the rename itself is not tried (the commit undoes
// what it renamed should one be refused). 0 or the errno.
int tryReplacing(const std::string &destination, const std::string &replacement) {
  struct stat st {};
  if (::lstat(destination.c_str(), &st) != 0)
    return errno == ENOENT ? 0 : errno;
  std::string old, fresh;
  if (const int err = linkBeside(destination, destination, old))
    return JorvakFileReplacement::noHardLinks(err) ? 0 : err;
  if (const int err = linkBeside(replacement, destination, fresh)) {
    ::unlink(old.c_str());
    return JorvakFileReplacement::noHardLinks(err) ? 0 : err;
  }
  // Direct write: the new content over the file, as the commit will rename it.
  if (::rename(fresh.c_str(), destination.c_str()) != 0) {
    const int err = errno;
    ::unlink(fresh.c_str());
    ::unlink(old.c_str());
    return err;
  }
  // Direct write: the file back under its name.
  if (::rename(old.c_str(), destination.c_str()) != 0) {
    // The name holds the new content; the publication's undo puts the kept file back.
    const int err = errno;
    ::unlink(old.c_str());
    return err;
  }
  return 0;
}

}

bool FilesWrittenTogether::commit(std::string &failure, const std::function<void(std::size_t)> &afterRenames) {
  const auto refuse = [&](const std::string &path, int err) {
    failure = "Unable to write XML file " + path + ": " + std::strerror(err) + "; the file is left as it was";
    // The temporaries go with their pending files.
    pending.clear();
    return false;
  };
  std::vector<std::string> destinations;
  std::vector<JorvakFileReplacement::Replacement> replacements;
  for (auto &[path, file] : pending)
    replacements.push_back({destinations.emplace_back(bfs::absolute(file->destination()).string()), file->temporaryName()});
  // The path the user knows for a destination (a link is named, not its target).
  const auto named = [&](const std::string &destination) {
    for (std::size_t i = 0; i < destinations.size(); ++i)
      if (destinations[i] == destination)
        return pending[i].first;
    return destination;
  };
  for (std::size_t i = 0; i < destinations.size(); ++i)
    if (const int err = stickyRefusal(destinations[i]))
      return refuse(pending[i].first, err);
  JorvakFileReplacement::JointPublication publication;
  std::string refused;
  if (const int err = publication.begin(replacements, refused))
    return refuse(named(refused), err);
  notice = publication.copiesNotice();
  for (std::size_t i = 0; i < destinations.size(); ++i)
    if (const int err = tryReplacing(destinations[i], pending[i].second->temporaryName())) {
      publication.undo();
      return refuse(pending[i].first, err);
    }
  if (afterRenames)
    afterRenames(0);
  for (std::size_t i = 0; i < pending.size(); ++i) {
    if (const int err = pending[i].second->commit()) {
      // The files renamed so far get their last versions back.
      publication.undo();
      return refuse(pending[i].first, err);
    }
    if (afterRenames)
      afterRenames(i + 1);
  }
  pending.clear();
  JorvakFileReplacement::syncFoldersOf(destinations);
  publication.finish();
  return true;
}

std::vector<std::string> settleInterruptedSaves(const std::string &file,
                                                std::vector<JorvakFileReplacement::Unsettled> *unsettled) {
  // The journal lies beside the file the content went to: through a link, its target's.
  std::string path = bfs::absolute(file).string();
  if (char *resolved = ::realpath(path.c_str(), nullptr)) {
    path = resolved;
    std::free(resolved);
  }
  // Every journal that names a file of the folder, beside it or through its mark.
  const JorvakFileReplacement::Settlements settled = JorvakFileReplacement::settlePublications(path);
  // What this settlement did and what others did since the last opening (a run of another
  // model in the folder, say), each said once.
  std::vector<std::string> said = JorvakFileReplacement::takeSettlementNotes(path);
  for (const std::string &done : settled.done)
    if (std::find(said.begin(), said.end(), done) == said.end())
      said.push_back(done);
  said.insert(said.end(), settled.warnings.begin(), settled.warnings.end());
  if (unsettled)
    unsettled->insert(unsettled->end(), settled.unsettled.begin(), settled.unsettled.end());
  // What saves killed before their journals existed left in the folder goes, but the
  // temporaries of this file while it is missing: one may hold its only text.
  struct stat st {};
  if (settled.halfDone.empty())
    JorvakFileReplacement::removeAbandonedTemporariesIn(path, ::stat(path.c_str(), &st) == 0 ? "" : path);
  return said;
}

std::string copyFileSafely(const std::string &from, const std::string &path) {
  if (isReadOnly(path))
    return "the file is read-only";
  const auto unreadable = [&](int err) { return "cannot read " + from + ": " + std::strerror(err); };
  const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return unreadable(errno);
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    return unreadable(err);
  }
  const std::size_t size = static_cast<std::size_t>(st.st_size);
  // An empty file cannot be mapped; its copy is empty all the same.
  void *data = size == 0 ? nullptr : ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  const int mapError = errno;
  ::close(fd);
  if (data == MAP_FAILED)
    return unreadable(mapError);
  const int err = Plexary::Detail::replaceWholeFile(path, data, size);
  if (data)
    ::munmap(data, size);
  return err == 0 ? std::string() : std::string(std::strerror(err));
}

}
