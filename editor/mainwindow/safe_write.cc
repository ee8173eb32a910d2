#include "editor/mainwindow/safe_write.h"
#include "editor/core/document_form.h"
#include "editor/core/plain_parser.h"
#include "xmlhelper/dom.h"
#include "xmlhelper/whole_file.h"
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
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

void writeTextSafely(const std::string &text, const std::string &path, mode_t newFileMode) {
  // The mode bits decide, not whether this user could write anyway (root can): a file made
  // read-only is never replaced behind its owner's back.
  struct stat existing;
  const bool exists = stat(path.c_str(), &existing) == 0;
  if (exists && (existing.st_mode & 0222) == 0)
    fail(path, "the file is read-only");
  // What would not be read again never replaces the file: the copy on disk stays usable.
  {
    PlainParser check;
    if (!check.parseString(text, path))
      fail(path, "the text does not parse (" + check.lastError() + "); the file is left as it was");
  }

  // Replaced only by a file that is whole and on disk (a full disk keeps the old file); through
  // a symbolic link the file it points to. The mode (and the owner, where it may) stays; a new
  // file gets what the umask leaves of 0666, as any program's new file.
  if (const int err = Plexary::Detail::replaceWholeFile(path, text.data(), text.size(), newFileMode))
    fail(path, std::strerror(err) + std::string("; the file is left as it was"));
}

}
