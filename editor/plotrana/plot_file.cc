/*
 * Opens a time series file for reading, walks its groups once in the constructor and keeps a list
 * of the series found there. Reading goes through that list: rows() and column() ask the dataset
 * behind a series, and refresh() brings in what the writer has added. The dataset pointers come
 * from the open file and are not deleted here, so a Series must not be used after its PlotFile is
 * gone.
 */
#include "editor/plotrana/plot_file.h"
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <boost/filesystem/operations.hpp>
#include "timeseries/file.h"
#include "timeseries/group.h"
#include "timeseries/vector_serie.h"

namespace Plotrana {

PlotFile::PlotFile(const boost::filesystem::path &name, const std::function<void()> &closeRequested)
  : fileName(name), file(std::make_unique<H5::File>(name, H5::File::read, closeRequested)) {
  collect("");
}

// Defined here because the header merely declares H5::File, and the unique_ptr needs the complete
// type to delete it.
PlotFile::~PlotFile() = default;

// The empty path stands for the file itself. Deeper paths keep a leading slash, which is dropped
// for the lookup: "/objects/Body0" is opened as "objects/Body0".
void PlotFile::collect(const std::string &path) {
  auto *group = path.empty() ? static_cast<H5::GroupBase *>(file.get())
                             : dynamic_cast<H5::GroupBase *>(file->openChildObject(path.substr(1), nullptr, nullptr));
  if (!group)
    return;
  for (const std::string &name : group->getChildObjectNames()) {
    H5::Object *child = group->openChildObject(name, nullptr, nullptr);
    if (dynamic_cast<H5::GroupBase *>(child))
      collect(path + "/" + name);
    else if (auto *data = dynamic_cast<H5::VectorSerie<double> *>(child); data && name == "data")
      series.push_back({path, data->getColumnLabel(), data});
  }
}

int PlotFile::columnIndex(const Series &s, const std::string &label) {
  for (std::size_t i = 0; i < s.columns.size(); ++i)
    if (s.columns[i] == label)
      return static_cast<int>(i);
  return -1;
}

std::size_t PlotFile::rows(const Series &s) const { return s.data->getRows(); }

namespace {
// Deflate packs at most about 1032 bytes into one: a series that claims more rows than its
// file could hold so packed (a file cut short, an extent whose rows were never written) has
// rows that cannot be loaded.
constexpr double maxDeflateRatio = 1032;
}

std::vector<double> PlotFile::column(const Series &s, int col) const {
  const double rowCount = static_cast<double>(s.data->getRows());
  boost::system::error_code ec;
  const std::uintmax_t size = boost::filesystem::file_size(fileName, ec);
  const std::uintmax_t fileBytes = ec ? 0 : size;
  auto refuse = [&](const std::string &why) {
    return std::runtime_error("The series " + s.path + " of " + fileName.string() + " (" +
                              std::to_string(fileBytes) + " bytes) claims " +
                              std::to_string(static_cast<unsigned long long>(rowCount)) + " rows: " + why);
  };
  // Computed in double so that an absurd row count cannot wrap around an integer. The 4096 bytes
  // added keep the limit above zero: with a file size of 0 it is 4096 * 1032 = 4227072 bytes, or
  // 528384 values.
  if (rowCount * static_cast<double>(s.data->getColumns()) * sizeof(double) >
      (static_cast<double>(fileBytes) + 4096) * maxDeflateRatio)
    throw refuse("more than the file can hold, they are not loaded.");
  try {
    return s.data->getColumn(col);
  } catch (const std::bad_alloc &) {
    throw refuse("there is not enough memory to load them.");
  }
}

void PlotFile::refresh() {
  file->requestFlush();
  file->refresh();
}

}
