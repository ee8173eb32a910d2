#ifndef JORVAKFILEREPLACEMENT_PUBLICATION_ENTRY_H
#define JORVAKFILEREPLACEMENT_PUBLICATION_ENTRY_H

// What a joint publication records of each of its files (joint_publication.h), in memory and
// in its journal (journal_form.h).

#include <string>

namespace JorvakFileReplacement {

// A regular file as a publication knows it: where it lies (device and inode), how long it is
// and a digest of its bytes (FNV-1a, 64 bits). The digest tells a file that was written in
// place since (same inode, new bytes); it is no defence against one who forges it, who may
// remove the file anyway.
struct FileIdentity {
  unsigned long long device{0}, inode{0}, size{0}, digest{0};
  bool operator==(const FileIdentity &other) const {
    return device == other.device && inode == other.inode && size == other.size && digest == other.digest;
  }
};

// A destination of a publication: its absolute name, the name its last version is kept under
// beside it (empty where there was none or, in the publisher, where it is not kept yet), that
// version's device and inode (0: none), its length and time of its last change (nanoseconds
// since 1970, as stat tells it: a write in place changes it, a hard link to it does not), and
// the new file the publisher renames over it.
//
// A time tells a later write in place only when that write falls in a later tick of the file
// system's clock (10 ms on exFAT, 2 s on FAT): where the last version was changed no earlier
// than its new file was written, a later write may carry its very time, so the digest of its
// bytes is recorded too (`lastDigested`). A kept copy (a file system without hard links) is
// another file of the last version's bytes: the digest of what was copied (`copyDigest`, set
// once the copy is whole) tells it from a copy changed since.
struct PublicationEntry {
  std::string destination, kept;
  unsigned long long device{0}, inode{0}, lastSize{0}, lastModified{0};
  bool lastDigested{false}, copied{false};
  unsigned long long lastDigest{0}, copyDigest{0};
  FileIdentity put;
};

} // namespace JorvakFileReplacement

#endif
