#ifndef XMLHELPER_THIS_LINE_LOCATION_H
#define XMLHELPER_THIS_LINE_LOCATION_H

#include <string>
#include <dlfcn.h>
#include <unistd.h>

namespace Plexary {

//! The absolute path of the shared library (or program) file whose code holds this class.
//! The class is defined inline with hidden visibility, so every library that includes this
//! header and makes an instance (normally one static object) gets its own copy of
//! dummyFunc and learns its own file name; the installation prefix is the parent of the
//! directory of that file. When the working directory or the file name cannot be
//! determined the path is left relative or empty; loading never fails because of it.
class __attribute__((visibility("hidden"))) ThisLineLocation {
  public:
    ThisLineLocation() {
      char buffer[2048];
      std::string cwd;
      if (getcwd(buffer, sizeof(buffer)))
        cwd = buffer;
      Dl_info info;
      if (dladdr(reinterpret_cast<void *>(&ThisLineLocation::dummyFunc), &info) == 0 || !info.dli_fname)
        return;
      std::string file(info.dli_fname);
      if (!file.empty() && file[0] == '/')
        location = file;
      else if (!cwd.empty())
        location = cwd + "/" + file;
      else
        location = file;
    }
    //! The stored path.
    const std::string &operator()() const { return location; }
    static void dummyFunc() {}

  private:
    std::string location;
};

}

#endif
