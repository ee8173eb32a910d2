#ifndef FMI_IN_DIRECTORY_H
#define FMI_IN_DIRECTORY_H

// Works inside a directory for the lifetime of the object; the previous working directory
// comes back also when the scope is left by an exception. Entering throws the file system's
// error; returning never throws.

#include <boost/filesystem/operations.hpp>

namespace JorvakFMI {

class InDirectory {
  public:
    explicit InDirectory(const boost::filesystem::path &dir) : previous(boost::filesystem::current_path()) {
      boost::filesystem::current_path(dir);
    }
    ~InDirectory() {
      boost::system::error_code ec;
      boost::filesystem::current_path(previous, ec);
    }
    InDirectory(const InDirectory &) = delete;
    InDirectory &operator=(const InDirectory &) = delete;

  private:
    boost::filesystem::path previous;
};

}

#endif
