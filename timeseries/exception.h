#ifndef CHRONAK_EXCEPTION_H
#define CHRONAK_EXCEPTION_H

#include <exception>
#include <string>
#include <hdf5.h>
#include "timeseries/export.h"

namespace H5 {

namespace Internal {
// HDF5's error stack of this thread in the form of Exception::getHDF5Errors(): what the
// last HDF5 call that failed left there ("" when it is empty). Call it right after the
// failing call: every later HDF5 call clears the stack. The library never installs an
// automatic error handler of its own: the host program's stays in place.
CHRONAK_EXPORT std::string hdf5ErrorStack();
// Where the last HDF5 call failed as memory ran out (its error stack tells of an allocation of
// its own that failed, or a block of a megabyte cannot be had either), says so as every failed
// allocation of the program is (the new handler, else std::bad_alloc); returns otherwise. Call
// it right after the failing call, as hdf5ErrorStack.
void throwWhereHDF5RanOutOfMemory();
} // namespace Internal

// The library's exception: the path of the element concerned ("<unknown>" where none is
// known), a message and, when an HDF5 call failed, HDF5's own account of the failure (its
// error stack). what() gives "In element " + path + ": " + message, followed by
// " HDF5 error stack: " and that account when there is one.
class CHRONAK_EXPORT Exception : public std::exception {
public:
  Exception(std::string path_, std::string msg_, std::string hdf5Errors_ = {});
  ~Exception() override;
  Exception(const Exception &) = default;
  Exception &operator=(const Exception &) = default;

  // Rebuilds the text at every call.
  const char *what() const noexcept override;

  const std::string &getPath() const { return path; }
  const std::string &getMessage() const { return msg; }
  // HDF5's error stack of the failed call, one "function(): description" per entry from the
  // API call inwards, joined by "; "; empty when no HDF5 call failed.
  const std::string &getHDF5Errors() const { return hdf5Errors; }

private:
  std::string path;
  std::string msg;
  std::string hdf5Errors;
  mutable std::string whatMsg;
};

// Owner of one HDF5 id and of the function that closes it. Every id-returning HDF5 call of
// the library goes straight into one, so that a failed call (negative id) raises
// H5::Exception and every id is closed on every path, errors included.
// Never copied (two holders of one id would close it twice); movable.
class CHRONAK_EXPORT ScopedHID {
public:
  using CloseFunc = herr_t (*)(hid_t);

  ScopedHID() = default;
  // Throws H5::Exception("<unknown>", "Calling the HDF5 function failed.", HDF5's error
  // stack) for a negative id and ("<unknown>", "No close function defined.") for a null
  // close function; a failed construction closes nothing. Opening and creating operations
  // of the tree replace "<unknown>" with the path of the child concerned.
  ScopedHID(hid_t id_, CloseFunc closeFunc_);
  ~ScopedHID();

  ScopedHID(const ScopedHID &) = delete;
  ScopedHID &operator=(const ScopedHID &) = delete;
  ScopedHID(ScopedHID &&other) noexcept;
  ScopedHID &operator=(ScopedHID &&other) noexcept;

  // Closes the held id (if any), empties the holder, then takes the new pair with the checks
  // of the constructor ("Calling the HDF5 function failed (during reset)." for a negative
  // id, with HDF5's error stack read before the old id is closed). After a failed reset the
  // holder is empty.
  void reset(hid_t id_, CloseFunc closeFunc_);
  // Closes the held id (if any) and empties the holder.
  void reset();

  hid_t getID() const { return id; }
  operator hid_t() const { return id; }
  bool valid() const { return id >= 0; }

private:
  hid_t id{-1};
  CloseFunc closeFunc{nullptr};
};

} // namespace H5

#endif
