#ifndef CHRONAK_EXCEPTION_H
#define CHRONAK_EXCEPTION_H

#include <exception>
#include <string>
#include <hdf5.h>

namespace H5 {

// The library's exception: the path of the element concerned ("<unknown>" where none is
// known) and a message. what() gives "In element " + path + ": " + message.
class Exception : public std::exception {
public:
  Exception(std::string path_, std::string msg_);
  ~Exception() override;
  Exception(const Exception &) = default;
  Exception &operator=(const Exception &) = default;

  // Rebuilds the text at every call.
  const char *what() const noexcept override;

  const std::string &getPath() const { return path; }
  const std::string &getMessage() const { return msg; }

private:
  std::string path;
  std::string msg;
  mutable std::string whatMsg;
};

// Owner of one HDF5 id and of the function that closes it. Every id-returning HDF5 call of
// the library goes straight into one, so that a failed call (negative id) raises
// H5::Exception and every id is closed on every path, errors included.
// Never copied (two holders of one id would close it twice); movable.
class ScopedHID {
public:
  using CloseFunc = herr_t (*)(hid_t);

  ScopedHID() = default;
  // Throws H5::Exception("<unknown>", "Calling the HDF5 function failed.") for a negative
  // id and ("<unknown>", "No close function defined.") for a null close function; a failed
  // construction closes nothing.
  ScopedHID(hid_t id_, CloseFunc closeFunc_);
  ~ScopedHID();

  ScopedHID(const ScopedHID &) = delete;
  ScopedHID &operator=(const ScopedHID &) = delete;
  ScopedHID(ScopedHID &&other) noexcept;
  ScopedHID &operator=(ScopedHID &&other) noexcept;

  // Closes the held id (if any), empties the holder, then takes the new pair with the checks
  // of the constructor ("Calling the HDF5 function failed (during reset)." for a negative
  // id). After a failed reset the holder is empty.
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
