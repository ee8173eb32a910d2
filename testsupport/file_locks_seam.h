#ifndef JORVAK_TESTSUPPORT_FILE_LOCKS_SEAM_H
#define JORVAK_TESTSUPPORT_FILE_LOCKS_SEAM_H

// File systems whose open-file-description locks fail or are not shared, for the writers that
// must go on there (the temporaries, the editor's recovery). A program that links the seam's
// library (jorvak_system_call_seam) has its own fcntl, which every library of the process calls
// in place of the C library's; while a FileLocksSeam lives, the OFD lock requests (F_OFD_SETLK,
// F_OFD_SETLKW) of this process on files below its folder are answered as such a file system
// would, every other request as always.

#include <string>

namespace testsupport {

class FileLocksSeam {
public:
  enum class Mode {
    refused, // ENOLCK: no locks at all (NFS without its lock service)
    unseen   // granted, but no other client sees them, nor this one theirs (a FUSE view)
  };
  FileLocksSeam(Mode mode, const std::string &folder);
  ~FileLocksSeam();
  FileLocksSeam(const FileLocksSeam &) = delete;
  FileLocksSeam &operator=(const FileLocksSeam &) = delete;
};

} // namespace testsupport

#endif
