#ifndef PLOTRANA_PLOT_FILE_H
#define PLOTRANA_PLOT_FILE_H

// A plot file of a run read while it may still grow: every series ("data" datasets below the
// groups of the elements) with its column labels, and their columns as of the last refresh.

#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <boost/filesystem/path.hpp>

namespace H5 {
class File;
template <class T> class VectorSerie;
}

namespace Plotrana {

class PlotFile {
  public:
    struct Series {
        std::string path; //!< the element's group path, e.g. "/objects/Body0"
        std::vector<std::string> columns;
        H5::VectorSerie<double> *data = nullptr;
    };

    //! Opens the file for reading (beside a writer that may still append to it). Throws
    //! H5::Exception when it is no plot file.
    //! `closeRequested` runs on the reader's listener thread when a writer wants the file
    //! back (a new run): the owner must then destroy this PlotFile soon.
    explicit PlotFile(const boost::filesystem::path &file, const std::function<void()> &closeRequested = {});
    ~PlotFile();
    PlotFile(const PlotFile &) = delete;
    PlotFile &operator=(const PlotFile &) = delete;

    const std::vector<Series> &getSeries() const { return series; }
    //! The index of the column of that label in the series, -1 when there is none.
    static int columnIndex(const Series &s, const std::string &label);
    //! The rows of the series as of the last refresh.
    std::size_t rows(const Series &s) const;
    //! Throws std::runtime_error naming the series, the file and its size when the series
    //! claims more rows than the file can hold or than memory takes.
    std::vector<double> column(const Series &s, int col) const;
    //! Asks the writer to flush and lets the series see the rows it has flushed since.
    void refresh();

  private:
    void collect(const std::string &path);
    boost::filesystem::path fileName;
    std::unique_ptr<H5::File> file;
    std::vector<Series> series;
};

}

#endif
