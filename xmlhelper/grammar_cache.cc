/*
 * Keeps a compiled Xerces-C grammar pool in a file and gives it back only while the things it was
 * built from still match. The file is a head of tab-separated text lines, ending with the pool's
 * size and hash, followed directly by the serialised pool. The writer fills the head from the
 * catalog and the schema files, the reader checks it from the top and deserialises only after the
 * last check. A cache refused by these checks gives null and a debug message, whereas a failed
 * write throws. Line order, path form and hash are shared by both sides and must change together.
 */
#include "xmlhelper/grammar_cache.h"
#include "xmlhelper/whole_file.h"
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <set>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <boost/filesystem/operations.hpp>
#include <xercesc/framework/BinOutputStream.hpp>
#include <xercesc/framework/XMLGrammarPoolImpl.hpp>
#include <xercesc/util/BinMemInputStream.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XercesVersion.hpp>
#include "matrix/atom.h"
#include "xmlhelper/dom.h"

using namespace xercesc;
namespace bfs = boost::filesystem;

namespace Plexary {
namespace GrammarCache {

namespace {

// Compared as a whole line before anything else is interpreted, so a new layout of the head needs
// a new text here to keep older files from being misread.
const char magic[] = "Plexary grammar cache 1";

// The Xerces-C that wrote a pool must be the one that reads it.
std::string xercesLine() {
  return "xerces\t" XERCES_FULLVERSIONDOT "\t" + std::to_string(XERCES_GRAMMAR_SERIALIZATION_LEVEL);
}

// r must lie between 1 and 63: a shift by 64 bits is undefined.
std::uint64_t rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

std::string hex(std::uint64_t h) {
  // 16 digits and the terminating null; short values are padded, so 255 gives 00000000000000ff.
  char buf[17];
  std::snprintf(buf, sizeof(buf), "%016" PRIx64, h);
  return buf;
}

// The whole file into data; false when it is no regular file or cannot be read.
bool readFile(const bfs::path &file, std::string &data) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0)
    return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // The extra byte lets the end be seen without growing the buffer: for 100 bytes the first read
  // gets 100 of 101, the second asks for 1 and gets 0. It also keeps the buffer of an empty file
  // from having size 0, which doubling could not enlarge.
  data.resize(ok ? static_cast<std::size_t>(st.st_size) + 1 : 0);
  std::size_t done = 0;
  while (ok) {
    // Full before the end was seen, as when the file grew meanwhile. A read of 0 bytes would
    // return 0 and pass for the end of the file.
    if (done == data.size())
      data.resize(2 * data.size());
    const ssize_t n = ::read(fd, &data[done], data.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      ok = false;
    if (n <= 0)
      break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  data.resize(done);
  return ok;
}

// Paths below the cache's directory relative to it, others absolute.
std::string pathInCache(const bfs::path &file, const bfs::path &dir) {
  // With dir /a/b, /a/b/s/x.xsd becomes s/x.xsd, while /a/c/x.xsd would start with ".." and stays
  // absolute. A cache can thus move together with the schemas below it. dir must already be
  // absolute and normalised, since the comparison is purely textual.
  const bfs::path absolute = bfs::absolute(file).lexically_normal();
  const bfs::path relative = absolute.lexically_relative(dir);
  if (!relative.empty() && *relative.begin() != ".." && relative != ".")
    return relative.string();
  return absolute.string();
}

bfs::path pathFromCache(const std::string_view &field, const bfs::path &dir) {
  bfs::path p{std::string(field)};
  return (p.is_relative() ? dir / p : p).lexically_normal();
}

// Empty fields are kept, so n tabs always give n + 1 fields. The views point into the caller's
// buffer and live no longer than it does.
std::vector<std::string_view> split(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos)
      return fields;
    start = tab + 1;
  }
}

// The whole field must be a number that fits 64 bits; 20 characters are enough for the largest
// decimal one. Signs are refused because strtoull would accept "-1" and wrap it round. value may
// be overwritten even when the result is false.
bool toNumber(std::string_view s, int base, std::uint64_t &value) {
  if (s.empty() || s.size() > 20)
    return false;
  char *end;
  const std::string text(s);
  errno = 0;
  value = std::strtoull(text.c_str(), &end, base);
  return errno == 0 && *end == '\0' && text[0] != '-' && text[0] != '+';
}

// Collects the pool in memory, because its size and hash must stand in the head before its bytes.
class StringOutputStream : public BinOutputStream {
  public:
    XMLFilePos curPos() const override { return data.size(); }
    void writeBytes(const XMLByte *const toGo, const XMLSize_t maxToWrite) override {
      data.append(reinterpret_cast<const char *>(toGo), maxToWrite);
    }
    std::string data;
};

struct SchemaEntry {
    bfs::path file;
    std::uint64_t size, hash;
};

// The pool of the cache, or null with the reason.
std::unique_ptr<XMLGrammarPool> readPool(const bfs::path &cacheFile, const std::map<std::string, bfs::path> &catalog,
                                         std::string &reason) {
  // Owns the bytes that the line views, the fields and finally the stream refer to, so it must
  // stay unchanged until the pool is read.
  std::string data;
  boost::system::error_code ec;
  if (!bfs::exists(cacheFile, ec)) {
    reason = "there is no such file";
    return nullptr;
  }
  if (!readFile(cacheFile, data)) {
    reason = "it cannot be read";
    return nullptr;
  }
  const bfs::path dir = bfs::absolute(cacheFile).parent_path().lexically_normal();
  std::string_view rest(data);
  // Takes one line off the front of rest. After the "pool" line, rest is therefore exactly the
  // serialised pool, whatever line breaks that contains.
  auto nextLine = [&rest](std::string_view &line) {
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos)
      return false;
    line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    return true;
  };

  std::string_view line;
  if (!nextLine(line) || line != magic) {
    reason = "it is no grammar cache";
    return nullptr;
  }
  if (!nextLine(line) || line != xercesLine()) {
    reason = "it was written by another version of Xerces-C";
    return nullptr;
  }
  std::map<std::string, bfs::path> cachedCatalog;
  std::vector<SchemaEntry> schemas;
  std::uint64_t poolSize = 0, poolHash = 0;
  // Only a "pool" line ends the head. When no further line is found, f stays empty and falls
  // through to the damaged case, so a truncated file cannot keep the loop running.
  for (bool pool = false; !pool;) {
    std::vector<std::string_view> f;
    if (nextLine(line))
      f = split(line);
    SchemaEntry s;
    if (f.size() == 3 && f[0] == "catalog")
      cachedCatalog.emplace(std::string(f[1]), pathFromCache(f[2], dir));
    else if (f.size() == 4 && f[0] == "schema" && toNumber(f[1], 10, s.size) && toNumber(f[2], 16, s.hash)) {
      s.file = pathFromCache(f[3], dir);
      schemas.push_back(std::move(s));
    } else if (f.size() == 3 && f[0] == "pool" && toNumber(f[1], 10, poolSize) && toNumber(f[2], 16, poolHash))
      pool = true;
    else {
      reason = "it is damaged";
      return nullptr;
    }
  }

  // Brought to the same absolute, normalised form as pathFromCache gives, so that equal files
  // compare equal. One namespace more, less or mapped elsewhere refuses the cache.
  std::map<std::string, bfs::path> normalCatalog;
  for (auto &[ns, file] : catalog)
    normalCatalog.emplace(ns, bfs::absolute(file).lexically_normal());
  if (cachedCatalog != normalCatalog) {
    reason = "it holds the schemas of another catalog";
    return nullptr;
  }
  std::string content;
  for (const SchemaEntry &s : schemas) {
    if (!readFile(s.file, content)) {
      reason = "the schema file " + s.file.string() + " cannot be read";
      return nullptr;
    }
    if (content.size() != s.size || contentHash(content.data(), content.size()) != s.hash) {
      reason = "the schema file " + s.file.string() + " changed";
      return nullptr;
    }
  }
  // Checked before Xerces-C sees the bytes; a truncated pool or bytes appended to it already fail
  // on the size.
  if (rest.size() != poolSize || contentHash(rest.data(), rest.size()) != poolHash) {
    reason = "it is damaged";
    return nullptr;
  }

  auto pool = std::make_unique<XMLGrammarPoolImpl>(XMLPlatformUtils::fgMemoryManager);
  // The stream refers to the bytes in data without copying them.
  BinMemInputStream stream(reinterpret_cast<const XMLByte *>(rest.data()), rest.size(), BinMemInputStream::BufOpt_Reference);
  try {
    pool->deserializeGrammars(&stream);
  } catch (const XMLException &ex) {
    reason = "Xerces-C cannot read it: " + (X() % ex.getMessage());
    return nullptr;
  } catch (const OutOfMemoryException &) {
    reason = "Xerces-C cannot read it: out of memory";
    return nullptr;
  }
  return pool;
}

}

std::uint64_t contentHash(const char *data, std::size_t size) {
  // Words of 8 bytes mixed in by multiplication and rotation, the tail alike, and a final
  // avalanche (splitmix64's).
  const std::uint64_t k1 = 0x9e3779b97f4a7c15ull, k2 = 0xbf58476d1ce4e5b9ull, k3 = 0x94d049bb133111ebull;
  // Starting from the size separates inputs whose tails look alike: one byte 61 and the two bytes
  // 61 00 both give the tail 0x61.
  std::uint64_t h = static_cast<std::uint64_t>(size) * k1;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, data + i, 8);
    h = rotl(h ^ (rotl(w * k2, 31) * k1), 27) * 5 + 0x52dce729;
  }
  // Up to 7 bytes remain, the first one lowest: 01 02 gives 0x0201. The cast to unsigned char
  // keeps bytes above 7f from spreading their sign over the higher bits.
  std::uint64_t tail = 0;
  for (std::size_t j = 0; i + j < size; ++j)
    tail |= static_cast<std::uint64_t>(static_cast<unsigned char>(data[i + j])) << (8 * j);
  h ^= rotl(tail * k2, 31) * k1;
  h = (h ^ (h >> 30)) * k2;
  h = (h ^ (h >> 27)) * k3;
  return h ^ (h >> 31);
}

// Null both when no cache file is named and when it is refused; only a refusal leaves a message.
std::unique_ptr<XMLGrammarPool> read(const bfs::path &cacheFile, const std::map<std::string, bfs::path> &catalog) {
  if (cacheFile.empty())
    return nullptr;
  std::string reason;
  std::unique_ptr<XMLGrammarPool> pool = readPool(cacheFile, catalog, reason);
  if (pool)
    talvix::Atom::msgStatic(talvix::Atom::Debug) << "The schemas come from the grammar cache " << cacheFile.string()
                                                 << "." << std::endl;
  else
    talvix::Atom::msgStatic(talvix::Atom::Debug) << "The grammar cache " << cacheFile.string()
                                                 << " is not used: " << reason << "." << std::endl;
  return pool;
}

void write(const bfs::path &cacheFile, const std::map<std::string, bfs::path> &catalog,
           const std::vector<bfs::path> &schemaFiles, XMLGrammarPool &pool) {
  const bfs::path dir = bfs::absolute(cacheFile).parent_path().lexically_normal();
  // Fields are not escaped, so a tab or line break inside one would shift what split finds; such
  // names are refused instead.
  auto field = [&cacheFile](const std::string &s) {
    if (s.find_first_of("\t\n") != std::string::npos)
      throw std::runtime_error("Cannot write the grammar cache " + cacheFile.string() + ": '" + s +
                               "' holds a tab or a line break.");
    return s;
  };
  std::string head = std::string(magic) + "\n" + xercesLine() + "\n";
  for (auto &[ns, file] : catalog)
    head += "catalog\t" + field(ns) + "\t" + field(pathInCache(file, dir)) + "\n";
  // Normalised first, so a schema reached by several imports is listed and hashed once, in an
  // order independent of the parse.
  std::set<bfs::path> files;
  for (const bfs::path &file : schemaFiles)
    files.insert(bfs::absolute(file).lexically_normal());
  std::string content;
  for (const bfs::path &file : files) {
    if (!readFile(file, content))
      throw std::runtime_error("Cannot write the grammar cache " + cacheFile.string() + ": the schema " +
                               file.string() + " is no readable local file.");
    head += "schema\t" + std::to_string(content.size()) + "\t" + hex(contentHash(content.data(), content.size())) +
            "\t" + field(pathInCache(file, dir)) + "\n";
  }

  // Serialised unlocked: Xerces-C 3.2 writes a locked pool such that reading it back fails.
  StringOutputStream out;
  try {
    pool.serializeGrammars(&out);
  } catch (const XMLException &ex) {
    throw std::runtime_error("Cannot write the grammar cache " + cacheFile.string() + ": " + (X() % ex.getMessage()));
  }
  // Must be the last line of the head, as the reader takes all that follows it for the pool.
  head += "pool\t" + std::to_string(out.data.size()) + "\t" + hex(contentHash(out.data.data(), out.data.size())) + "\n";

  // Whole or not at all, through the writer and the temporaries every replacing writer uses.
  head += out.data;
  // Everything was gathered in memory before this call, so the errors thrown above leave an
  // existing cache file as it was.
  if (const int err = Detail::replaceWholeFile(cacheFile, head.data(), head.size()))
    throw std::runtime_error("Cannot write the grammar cache " + cacheFile.string() + ": " + std::strerror(err) + ".");
}

}

// Compiles the catalog with a parser of its own, which lives until the write is done because its
// pool is passed by reference.
void DOMParser::writeGrammarCache(const Catalog &xmlCatalog, const bfs::path &cacheFile) {
  DOMParser compiled(xmlCatalog);
  if (!compiled.grammarPool)
    throw std::runtime_error("A grammar cache needs a catalog: without one nothing is compiled.");
  GrammarCache::write(cacheFile, compiled.registeredGrammar, compiled.schemaFiles, *compiled.grammarPool);
}

}
