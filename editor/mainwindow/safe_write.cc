#include "editor/mainwindow/safe_write.h"
#include "editor/core/plain_parser.h"
#include "xmlhelper/dom.h"
#include "xmlhelper/whole_file.h"
#include "filereplacement/replacement_temporary.h"
#include <cstring>
#include <stdexcept>
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMLSOutput.hpp>
#include <xercesc/dom/DOMLSSerializer.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>

using namespace xercesc;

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
  auto file = std::make_unique<Plexary::Detail::PendingWholeFile>();
  if (const int err = file->prepare(path, text.data(), text.size()))
    fail(path, std::strerror(err) + kept);
  pending.emplace_back(path, std::move(file));
}

std::vector<std::string> FilesWrittenTogether::commit(std::string &failure) {
  std::vector<std::string> written, destinations;
  for (auto &[path, file] : pending) {
    const std::string destination = file->destination();
    if (const int err = file->commit()) {
      failure = "Unable to write XML file " + path + ": " + std::strerror(err) + "; the file is left as it was";
      break;
    }
    written.push_back(path);
    destinations.push_back(destination);
  }
  // The temporaries not renamed go with their pending files.
  pending.clear();
  JorvakFileReplacement::syncFoldersOf(destinations);
  return written;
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
