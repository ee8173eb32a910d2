#ifndef CHRONAK_VECTOR_SERIE_H
#define CHRONAK_VECTOR_SERIE_H

#include <complex>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <hdf5.h>
#include "timeseries/exception.h"
#include "timeseries/object.h"
#include "timeseries/simple_transfer.h"
#include "timeseries/export.h"

namespace H5 {

namespace Internal {
struct ChunkJob;
struct ChunkTarget;
}

// A time series: one two-dimensional, chunked HDF5 dataset with a fixed number of columns
// and an unlimited number of rows, to which a writer appends rows while readers in other
// processes follow it (single-writer/multiple-reader mode). T is one of the fifteen element
// types (see timeseries/simple_dataset.h).
//
// Layout in the file: extent {rows, cols}, maximal extent {unlimited, cols}, chunks of
// {chunkSize, cols}, the deflate filter at level `compression` when it is above 0,
// attributes in dense storage; optional attributes "Description" (a string) and
// "Column Label" (one string per column).
//
// Writer: rows go through a row cache of `cacheSize` rows (none when cacheSize <= 1; text
// series never cache): a full cache is written as one block; flush() and close() write a
// partly filled one. Rows still cached when the object is destroyed are lost: the file's
// close (or flush) writes them. A compressed series whose cache is a whole number of chunks
// deflates its chunks itself and hands them to HDF5 ready to store (direct chunk writes of
// zlib streams that HDF5's deflate filter reads), so no chunk waits in HDF5's chunk cache to
// be compressed at the file's close; a series without any filter and such a cache hands its
// chunks over the same way, as they are (the bytes HDF5 would store). Such a series stores
// the chunks that deflate by less than File::minimalDeflateGain as they are, the filter
// skipped in their mask, and stores the chunks beyond its queue's limit as they are rather
// than wait for the compression workers (see chunk_deflate.h). Full chunks go to the
// library's compression workers,
// which also extend the dataset and store them where the HDF5 library is thread-safe (else
// the series stores them once done), at the latest by flush() and close() (rows count as
// written when they leave the row cache, as before); the rows of a chunk that a flush wrote
// only in part stay in front of the cache, and count towards its capacity, until the chunk is
// complete, so that the blocks after a flush end on chunk boundaries again. A chunk that
// cannot be stored (a full disk) ends the rows where it begins: the chunks queued behind it
// are dropped and the extent is set back, so that no row that was never stored is counted
// (the exception tells). Readers:
// getRows/getRow/getColumn see the rows of the dataset as of opening or of the last refresh().
//
// Objects are made and owned by their group: createChildObject<VectorSerie<T>>(name)(cols
// [, compression, chunkSize, cacheSize]) and openChildObject<VectorSerie<T>>(name). One
// object is used by one thread at a time. Failures are H5::Exception.
template <class T> class CHRONAK_EXPORT VectorSerie : public Dataset {
public:
  // Create: a series of `cols` columns and no rows. Missing settings take the process-wide
  // defaults H5::File::defaultCompression, defaultChunkSize and defaultCacheSize as they are
  // at the call. HDF5 failures: H5::Exception with path "<unknown>"; a chunk size or
  // column count below 1 is refused by HDF5 there.
  VectorSerie(GroupBase *parent_, const std::string &name_, int cols);
  VectorSerie(GroupBase *parent_, const std::string &name_, int cols, int compression);
  VectorSerie(GroupBase *parent_, const std::string &name_, int cols, int compression, int chunkSize);
  VectorSerie(GroupBase *parent_, const std::string &name_, int cols, int compression, int chunkSize, int cacheSize);
  // Open (the int is a tag, pass 0): the dataset must have 2 dimensions, an unlimited first
  // one, and a datatype readable as T; else H5::Exception with the series' path.
  VectorSerie(int, GroupBase *parent_, const std::string &name_);
  // Frees the row cache without writing it (chunks that left it are stored).
  ~VectorSerie() override;

  // Writes the cached rows, closes the attributes, the memory dataspaces and the dataset.
  // The dataset is closed also when a write fails; the first failure is thrown then.
  void close() override;
  // Writes the cached rows, then flushes the attributes and the dataset.
  void flush() override;
  // Writes the cached rows and stores the chunks still at the compression workers.
  void writeCached() override;
  // Refreshes the dataset's metadata and takes its current extent, so that rows a writer
  // appended and flushed become visible.
  void refresh() override;
  // Waits for the chunks still at the compression workers (the switch flushes the file, which
  // makes the rows written so far visible), then the dataset's switch.
  void enableSWMR() override;
  // A closed series made anew in its group's new file (File::remake): no rows, its columns,
  // compression, chunk and cache size as made, and the attributes it had ("Description",
  // "Column Label"). A series opened rather than made here cannot be: H5::Exception.
  void remake() override;

  // Writes "Description" / "Column Label" once (a second call throws "A element of name
  // ... already exists."). setColumnLabel throws "Size of column labe does not match"
  // unless there is one label per column.
  void setDescription(const std::string &description);
  void setColumnLabel(const std::vector<std::string> &labels);
  std::string getDescription();
  std::vector<std::string> getColumnLabel();

  // Appends one row of `n` == cols elements. Throws H5::Exception(path, "dataset dimension
  // does not match") for another length, leaving the series unchanged. With a cache the
  // first row allocates it; after that no HDF5 call and no allocation is made until the cache
  // is full.
  void append(const T *data, std::size_t n);
  void append(const std::vector<T> &row) { append(row.data(), row.size()); }
  // Adds `count` rows (row-major, cols elements each) at the end of the dataset; `capacity`
  // (the cache capacity) only selects the memory dataspace. Throws H5::Exception with the
  // series' path when HDF5 refuses to extend or write; the rows are then not counted.
  void writeToHDF5(std::size_t count, std::size_t capacity, const T *data);

  // The rows in the file as of opening, the last refresh (reader) or the last write (writer).
  hsize_t getRows();
  hsize_t getColumns() const { return dims[1]; }

  // Stores row `row` into data[0..n). n must be cols (else "Size of data does not match").
  // A row outside [0, rows) is no error: the Debug stream gets a notice and data is filled
  // with T() (0, 0+0i or the empty string).
  void getRow(int row, std::size_t n, T *data);
  std::vector<T> getRow(int row);
  // Stores column `col` of all rows into data[0..n). n must be the row count (else "dataset
  // dimension does not match"); a column outside [0, cols) throws.
  void getColumn(int col, std::size_t n, T *data);
  std::vector<T> getColumn(int col);

private:
  // The dataset, its spaces and the way its chunks are written, by the settings of the create
  // form (the constructor and remake).
  void create(int compression, int chunkSize, int cacheSize);
  void readRows(hid_t memSpace, std::size_t n, T *data);
  void writeCachedRows();
  // Gives fileSpace the dataset's extent after the writer's extensions.
  void updateFileSpace();
  // Sets the dataset's extent to `rows` rows; false when HDF5 failed.
  bool extendTo(hsize_t rows);
  // Extends the dataset by `count` rows (unless the stores of their chunks will); `write`
  // stores them. Either failing undoes the extension and throws.
  template <class Write> void extendAndWrite(std::size_t count, Write &&write, bool extendedByStores = false);
  // Direct chunk writes: stores the `count` cached rows behind the held ones, chunk by chunk.
  void writeChunks(std::size_t count);
  // Retires the queued chunks in order (stores them where the workers do not, and reports a
  // failed store): those that are done, and, waiting for them, as many as needed to leave at
  // most `keep` queued.
  void storeQueuedChunks(std::size_t keep);
  // After a chunk that starts at row `firstLost` could not be stored: retires the chunks
  // queued behind it, drops the rows held for the next chunk, and sets the extent back to
  // `firstLost` rows.
  void dropRowsFrom(hsize_t firstLost);
  // Frees up to `count` jobs of the ring without waiting: retires the done ones and grows the
  // ring while the oldest are still at the compression workers, to at most maxQueuedChunks
  // jobs beyond the cache's own. Returns the jobs free (at most `count`); the chunks beyond
  // them the writer stores itself, as they are.
  std::size_t makeRoomForChunks(std::size_t count);
  // Allocates the row cache (and the chunk jobs) at the first row.
  void allocateCache();
  // Tells once per process on the Info stream that a series met maxQueuedChunks.
  void reportBacklog();
  static constexpr std::size_t maxQueuedChunks = 16;

  hid_t elementType;
  ScopedHID rowSpace;
  ScopedHID blockSpace;
  ScopedHID fileSpace;
  bool fileSpaceBehind{false}; // the writer extended the dataset since fileSpace was set
  hsize_t dims[2];
  std::vector<T> rowCache;      // cacheCapacity rows of cols elements, row-major; empty until the first row
  std::size_t cacheCapacity{0}; // 0: no row cache
  hsize_t cachedRows{0};        // rows cached and not yet written
  // Direct chunk writes (chunkRows > 0; deflateLevel 0 without filter): rowCache holds first
  // the heldRows rows of the last, partly written chunk, then the cached rows; room for
  // cacheCapacity + chunkRows rows.
  int deflateLevel{0};
  hsize_t chunkRows{0};
  hsize_t heldRows{0};
  // Full chunks at the compression workers: a ring of cacheCapacity / chunkRows + 1 jobs,
  // grown by makeRoomForChunks while the workers lag behind.
  std::vector<std::unique_ptr<Internal::ChunkJob>> chunkJobs;
  // The dataset as the stores of its full chunks see it (direct chunk writes); none once
  // closed.
  std::unique_ptr<Internal::ChunkTarget> chunkTarget;
  std::size_t firstJob{0}, queuedJobs{0};
  // The settings it was made with (none for a series opened).
  struct Settings {
    int compression, chunkSize, cacheSize;
  };
  std::optional<Settings> madeWith;
};

#define CHRONAK_VECTOR_SERIE_EXTERN(E) extern template class VectorSerie<E>;
CHRONAK_FOR_EACH_ELEMENT_TYPE(CHRONAK_VECTOR_SERIE_EXTERN)
#undef CHRONAK_VECTOR_SERIE_EXTERN

} // namespace H5

#endif
