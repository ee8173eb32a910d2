#ifndef GLIMRA_DATA_SERIES_H
#define GLIMRA_DATA_SERIES_H

// The link of a body to its time series "data": a non-owning pointer into the object tree
// of the data file, kept together with a weak link to that file, so that a body that
// outlives its top-level group (which closes the file and frees the tree) never touches
// freed memory. A copy of a link may read the series but never appends to it: a body
// copied after its series exists would otherwise write into its source's data.

#include <cmath>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>
#include "timeseries/vector_serie.h"
#include "visualisation/export.h"

namespace H5 {
class File;
}

namespace Glimra {

class Object;

class GLIMRA_EXPORT DataSeries {
  public:
    DataSeries() = default;
    //! The copy reads the same series but refuses to append to it.
    DataSeries(const DataSeries &other) : serie(other.serie), file(other.file), readOnly(other.serie != nullptr) {}
    DataSeries &operator=(const DataSeries &) = delete;

    //! Creates the series "data" of `cols` columns with these labels in the data group of
    //! `owner`, with the file defaults for compression, chunk and cache size. Errors of the
    //! series library pass out; the link is then empty.
    void create(Object &owner, int cols, const std::vector<std::string> &labels);
    //! Opens the series "data" of `cols` columns in the data group of `owner`. Without a data
    //! group nothing happens; any failure (no such series, another shape, another number of
    //! columns) empties the link and is told on the Warn stream of `owner` with the reason.
    void open(Object &owner, int cols);

    //! The series when it can be read (null without one or once its file is closed).
    H5::VectorSerie<double> *get() const { return serie && !file.expired() ? serie : nullptr; }
    int rows() const;
    //! Row i (as wide as the series); without series `width` zeros.
    std::vector<double> row(int i, std::size_t width) const;

    //! Appends a row of N values whose last column is the colour value, replaced by
    //! `color` unless that is NaN. Throws std::runtime_error `noDataMessage` without series
    //! and "the dimension does not match" for another length. Allocates nothing.
    template<std::size_t N, class Row> void appendColored(const char *noDataMessage, const Row &row, double color) {
      auto &serie = forAppend(noDataMessage);
      if (row.size() != N)
        throw std::runtime_error("the dimension does not match");
      double buffer[N];
      for (std::size_t i = 0; i < N; ++i)
        buffer[i] = row[i];
      if (!std::isnan(color))
        buffer[N - 1] = color;
      serie.append(buffer, N);
    }

    //! The series to append to. Throws std::runtime_error `noDataMessage` without one, and
    //! a message of its own when its file is closed or the link is a copy's.
    H5::VectorSerie<double> &forAppend(const char *noDataMessage) {
      if (serie && !readOnly && !file.expired())
        return *serie;
      return refuseAppend(noDataMessage);
    }

  private:
    [[noreturn]] H5::VectorSerie<double> &refuseAppend(const char *noDataMessage) const;

    H5::VectorSerie<double> *serie{nullptr};
    std::weak_ptr<H5::File> file;
    bool readOnly{false};
};

}

#endif
