#ifndef CHRONAK_KEPT_ATTRIBUTE_H
#define CHRONAK_KEPT_ATTRIBUTE_H

#include <string>
#include <vector>
#include <hdf5.h>
#include "timeseries/exception.h"

namespace H5::Internal {

// An attribute as a writer's file held it when the file was closed: its name, its type as
// stored, its shape and its values, so that a new file made for the same tree (File::remake)
// gets the same attribute without its writer being asked again. Whatever its class or type:
// the values are read in the memory form of the stored type; variable-length values stay in
// HDF5's memory until the attribute is dropped.
class KeptAttribute {
public:
  // Every attribute of the open object `object` (at `path`, for the messages), in name order.
  // Throws H5::Exception(path, "Keeping the attributes failed.", HDF5's error stack) where
  // one cannot be read.
  static std::vector<KeptAttribute> readAll(hid_t object, const std::string &path);

  KeptAttribute(KeptAttribute &&other) noexcept;
  KeptAttribute &operator=(KeptAttribute &&other) noexcept;
  KeptAttribute(const KeptAttribute &) = delete;
  KeptAttribute &operator=(const KeptAttribute &) = delete;
  ~KeptAttribute();

  // Creates the attribute on the open object `object` (at `path`) and writes its values.
  // Throws H5::Exception(path + "/" + name, "Making the attribute anew failed.", HDF5's error
  // stack) where HDF5 refuses.
  void writeTo(hid_t object, const std::string &path) const;

  const std::string &getName() const { return name; }

private:
  friend struct KeptAttributeReader;
  KeptAttribute(hid_t object, const char *name_, const std::string &path);
  // Gives HDF5 back the variable-length values read.
  void reclaim() noexcept;

  std::string name;
  ScopedHID storedType;
  ScopedHID memoryType;
  ScopedHID space;
  std::vector<unsigned char> values;
  bool variableLength{false};
};

} // namespace H5::Internal

#endif
