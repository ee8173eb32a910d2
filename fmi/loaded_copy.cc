/*
 * Finds a library already mapped into the process by file name and GNU build-id, so that the same
 * file under another path is not loaded twice. The id of the file comes from its ELF program
 * headers on disk, that of each loaded library from its mapped note segments, and one note parser
 * serves both. Loading tries the copy first and falls back to the ordinary loader.
 */
#include "fmi/loaded_copy.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cstring>
#include <fstream>
#include <mutex>
#include <vector>

#include "preprocessor/shared_library.h"

using namespace std;

namespace JorvakFMI {

namespace {

// The build-id in a block of ELF notes (4-byte aligned records), empty when it holds none.
string buildIdInNotes(const char *notes, size_t size) {
  // Rounds up to a multiple of 4: a name of 5 bytes takes 8, one of 4 stays 4.
  const auto aligned = [](size_t n) { return (n + 3) & ~size_t(3); };
  size_t at = 0;
  while (at + sizeof(ElfW(Nhdr)) <= size) {
    ElfW(Nhdr) header;
    memcpy(&header, notes + at, sizeof(header));
    const size_t name = at + sizeof(header), desc = name + aligned(header.n_namesz);
    if (desc + header.n_descsz > size) break;
    if (header.n_type == NT_GNU_BUILD_ID && header.n_namesz == 4 && memcmp(notes + name, "GNU", 4) == 0)
      return string(notes + desc, header.n_descsz);
    at = desc + aligned(header.n_descsz);
  }
  return "";
}

string buildIdOfFile(const string &file) {
  ifstream in(file, ios::binary);
  ElfW(Ehdr) header;
  // The program headers are read below as an array of this process's own type, so word size and
  // entry size must match it.
  if (!in.read(reinterpret_cast<char *>(&header), sizeof(header)) || memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != (sizeof(void *) == 8 ? ELFCLASS64 : ELFCLASS32) || header.e_phentsize != sizeof(ElfW(Phdr)))
    return "";
  vector<ElfW(Phdr)> segments(header.e_phnum);
  in.seekg(header.e_phoff);
  if (!in.read(reinterpret_cast<char *>(segments.data()), segments.size() * sizeof(ElfW(Phdr)))) return "";
  for (const auto &segment : segments) {
    // Bounds the buffer at 1 MiB, whatever size the header claims.
    if (segment.p_type != PT_NOTE || segment.p_filesz > (1u << 20)) continue;
    vector<char> notes(segment.p_filesz);
    in.seekg(segment.p_offset);
    if (!in.read(notes.data(), notes.size())) return "";
    const string id = buildIdInNotes(notes.data(), notes.size());
    if (!id.empty()) return id;
  }
  return "";
}

string fileNameOf(const string &path) { return path.substr(path.find_last_of('/') + 1); }

struct Search {
  string name, id, found;
};

}

string loadedCopyOf(const string &file) {
  Search search{fileNameOf(file), buildIdOfFile(file), ""};
  // Without this, an empty id would equal the empty result for a loaded library whose notes hold
  // none.
  if (search.id.empty()) return "";
  dl_iterate_phdr(
    [](dl_phdr_info *info, size_t, void *data) {
      auto &s = *static_cast<Search *>(data);
      if (!info->dlpi_name || fileNameOf(info->dlpi_name) != s.name) return 0;
      for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_NOTE) continue;
        if (buildIdInNotes(reinterpret_cast<const char *>(info->dlpi_addr + segment.p_vaddr), segment.p_memsz) == s.id) {
          s.found = info->dlpi_name;
          return 1;
        }
      }
      return 0;
    },
    &search);
  return search.found;
}

void *loadLibraryOrItsCopy(const string &file) {
  lock_guard<recursive_mutex> locked(Plexary::SharedLibrary::cacheLock());
  const string copy = loadedCopyOf(file);
  // RTLD_NOLOAD only takes another reference to a library still mapped; null leads to the normal
  // load.
  void *library = !copy.empty() && copy != file ? dlopen(copy.c_str(), RTLD_NOW | RTLD_NOLOAD) : nullptr;
  return library ? library : Plexary::SharedLibrary::load(file, false);
}

}
