#include "editor/mainwindow/safe_write.h"
#include "editor/core/document_form.h"
#include "xmlhelper/dom.h"
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <boost/filesystem/operations.hpp>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMLSOutput.hpp>
#include <xercesc/dom/DOMLSSerializer.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>

namespace bfs = boost::filesystem;
using namespace xercesc;

namespace JorvakGUI {

namespace {

[[noreturn]] void fail(const std::string &path, const std::string &reason) {
  throw std::runtime_error("Unable to write XML file " + path + ": " + reason);
}

// Removes the temporary file unless it was renamed.
struct TemporaryFile {
    std::string path;
    int fd = -1;
    bool kept = false;
    ~TemporaryFile() {
      if (fd >= 0)
        close(fd);
      if (!kept)
        unlink(path.c_str());
    }
};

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

void writeFileSafely(const DOMDocument *document, const std::string &path) { writeTextSafely(documentText(document), path); }

void writeTextSafely(const std::string &text, const std::string &path) {
  // Through a link the file it points to is replaced, not the link.
  bfs::path target = bfs::absolute(path);
  boost::system::error_code ec;
  if (bfs::is_symlink(bfs::symlink_status(target, ec))) {
    bfs::path resolved = bfs::canonical(target, ec);
    if (!ec)
      target = resolved;
  }
  mode_t mode;
  struct stat existing;
  if (stat(target.c_str(), &existing) == 0)
    mode = existing.st_mode & 07777;
  else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }

  TemporaryFile tmp;
  tmp.path = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  tmp.fd = mkstemp(tmp.path.data());
  if (tmp.fd < 0) {
    tmp.kept = true; // nothing was made
    fail(path, std::strerror(errno));
  }
  const char *data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = write(tmp.fd, data, left);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      fail(path, std::strerror(errno));
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  if (fchmod(tmp.fd, mode) != 0 || fsync(tmp.fd) != 0)
    fail(path, std::strerror(errno));
  const int closed = close(tmp.fd);
  tmp.fd = -1;
  if (closed != 0)
    fail(path, std::strerror(errno));
  if (rename(tmp.path.c_str(), target.c_str()) != 0)
    fail(path, std::strerror(errno));
  tmp.kept = true;
}

}
