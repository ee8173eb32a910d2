#include "editor/plotrana/plot_file.h"
#include "timeseries/file.h"
#include "timeseries/group.h"
#include "timeseries/vector_serie.h"

namespace Plotrana {

PlotFile::PlotFile(const boost::filesystem::path &name, const std::function<void()> &closeRequested)
  : file(std::make_unique<H5::File>(name, H5::File::read, closeRequested)) {
  collect("");
}

PlotFile::~PlotFile() = default;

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

std::vector<double> PlotFile::column(const Series &s, int col) const { return s.data->getColumn(col); }

void PlotFile::refresh() {
  file->requestFlush();
  file->refresh();
}

}
