/*
 * Links a body to its series "data", as a raw pointer into the file's tree plus a weak link to the
 * file. create and open set both and leave the link empty when they fail; rows and row go through
 * get(), so a closed file reads like no series at all.
 */
#include "visualisation/data_series.h"

#include <stdexcept>
#include "timeseries/file.h"
#include "timeseries/group.h"
#include "visualisation/object.h"

namespace Glimra {

void DataSeries::create(Object &owner, int cols, const std::vector<std::string> &labels) {
  // Clearing first means that a throw anywhere below leaves an empty link, not the previous
  // series.
  serie = nullptr;
  file.reset();
  readOnly = false;
  H5::GroupBase *group = owner.getHDF5Group();
  if (!group)
    throw std::runtime_error("The object " + owner.getName() + " has no HDF5 group to create its data in.");
  auto *created = group->createChildObject<H5::VectorSerie<double>>("data")(
      cols, H5::File::defaultCompression, H5::File::defaultChunkSize, H5::File::defaultCacheSize);
  created->setColumnLabel(labels);
  // Set only after labelling, so a series whose labels failed is never linked.
  serie = created;
  file = owner.getDataFile();
}

void DataSeries::open(Object &owner, int cols) {
  H5::GroupBase *group = owner.getHDF5Group();
  // A missing group returns before the link is touched; only a failure inside the try block
  // empties it.
  if (!group)
    return;
  try {
    serie = group->openChildObject<H5::VectorSerie<double>>("data");
    // A negative count takes the series as wide as it is.
    if (cols >= 0 && serie->getColumns() != static_cast<hsize_t>(cols))
      throw H5::Exception(serie->getPath(), "The data set has " + std::to_string(serie->getColumns()) +
                                                " columns where " + std::to_string(cols) + " are expected.");
    file = owner.getDataFile();
    readOnly = false;
  } catch (...) {
    serie = nullptr;
    file.reset();
    owner.warnNoData("Unable to open the HDF5 Dataset 'data'.");
  }
}

int DataSeries::rows() const {
  auto *s = get();
  return s ? static_cast<int>(s->getRows()) : 0;
}

std::vector<double> DataSeries::row(int i, std::size_t width) const {
  if (auto *s = get())
    return s->getRow(i);
  return std::vector<double>(width, 0.0);
}

H5::VectorSerie<double> &DataSeries::refuseAppend(const char *noDataMessage) const {
  // The order picks the message: a copy whose file is closed reports the closed file, and only a
  // live copy reaches the last throw.
  if (!serie)
    throw std::runtime_error(noDataMessage);
  if (file.expired())
    throw std::runtime_error("can not append data: the data file of this object is closed (its top-level group "
                             "was released)");
  throw std::runtime_error("can not append data to the data set of another object: this object is a copy made "
                           "after that data set was created");
}

}
