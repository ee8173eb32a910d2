#include "timeseries/vector_serie.h"
#include "timeseries/shared_memory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <ostream>
#include <type_traits>
#include "timeseries/chunk_deflate.h"
#include "timeseries/element_type.h"
#include "timeseries/file.h"
#include "timeseries/group.h"
#include "timeseries/simple_attribute.h"
#include "timeseries/simple_dataset.h"

namespace H5 {

namespace {

// The chunk cache of an open series holds exactly one chunk, so one slot is all its hash
// table needs (HDF5 allocates the table for every open dataset).
constexpr std::size_t chunkCacheSlots = 1;
constexpr double chunkCachePreemption = 0.75;

hsize_t widen(int n) { return static_cast<hsize_t>(static_cast<hssize_t>(n)); }

template <class T> constexpr bool isText = std::is_same_v<T, std::string>;

// The deflate level of a dataset whose only filter is deflate at `level`, else 0.
int onlyDeflate(hid_t dcpl, int level) {
  if (H5Pget_nfilters(dcpl) != 1)
    return 0;
  unsigned flags = 0, values[1] = {0};
  size_t nValues = 1;
  if (H5Pget_filter2(dcpl, 0, &flags, &nValues, values, 0, nullptr, nullptr) != H5Z_FILTER_DEFLATE || nValues != 1 ||
      values[0] != static_cast<unsigned>(level))
    return 0;
  return level;
}

// Whether the dataset stores its elements with the bytes of T in memory, so that chunks can
// be written from memory as they are.
template <class T> bool storedAsInMemory(hid_t dataset, hid_t memoryType) {
  if constexpr (isText<T>)
    return false;
  else {
    const hid_t stored = H5Dget_type(dataset);
    if (stored < 0)
      return false;
    const bool same = H5Tequal(stored, memoryType) > 0 && H5Tget_size(memoryType) == sizeof(T);
    H5Tclose(stored);
    return same;
  }
}

} // namespace

// ---- creation ----------------------------------------------------------------------------

template <class T>
VectorSerie<T>::VectorSerie(GroupBase *parent_, const std::string &name_, int cols)
    : VectorSerie(parent_, name_, cols, File::defaultCompression, File::defaultChunkSize, File::defaultCacheSize) {}

template <class T>
VectorSerie<T>::VectorSerie(GroupBase *parent_, const std::string &name_, int cols, int compression)
    : VectorSerie(parent_, name_, cols, compression, File::defaultChunkSize, File::defaultCacheSize) {}

template <class T>
VectorSerie<T>::VectorSerie(GroupBase *parent_, const std::string &name_, int cols, int compression, int chunkSize)
    : VectorSerie(parent_, name_, cols, compression, chunkSize, File::defaultCacheSize) {}

template <class T>
VectorSerie<T>::VectorSerie(GroupBase *parent_, const std::string &name_, int cols, int compression, int chunkSize,
                            int cacheSize)
    : Dataset(parent_, name_), elementType(toH5Type<T>()), dims{0, widen(cols)} {
  create(compression, chunkSize, cacheSize);
}

template <class T> void VectorSerie<T>::create(int compression, int chunkSize, int cacheSize) {
  madeWith = Settings{compression, chunkSize, cacheSize};
  const hsize_t maxDims[2] = {H5S_UNLIMITED, dims[1]};
  fileSpace.reset(H5Screate_simple(2, dims, maxDims), &H5Sclose);

  ScopedHID dcpl(H5Pcreate(H5P_DATASET_CREATE), &H5Pclose);
  H5Pset_attr_phase_change(dcpl, 0, 0);
  const hsize_t chunkDims[2] = {widen(chunkSize), dims[1]};
  H5Pset_chunk(dcpl, 2, chunkDims);
  if (compression > 0)
    H5Pset_deflate(dcpl, static_cast<unsigned>(compression));

  ScopedHID dapl(H5Pcreate(H5P_DATASET_ACCESS), &H5Pclose);
  H5Pset_chunk_cache(dapl, chunkCacheSlots, chunkDims[0] * Internal::ElementInfo<T>::size * dims[1],
                     chunkCachePreemption);

  id.reset(H5Dcreate2(parent->getID(), name.c_str(), elementType, fileSpace, H5P_DEFAULT, dcpl, dapl), &H5Dclose);

  const hsize_t rowDims[2] = {1, dims[1]};
  rowSpace.reset(H5Screate_simple(2, rowDims, nullptr), &H5Sclose);

  if (cacheSize > 1) {
    cacheCapacity = static_cast<std::size_t>(cacheSize);
    const int level = compression > 0 ? onlyDeflate(dcpl, compression) : 0;
    const bool unfiltered = H5Pget_nfilters(dcpl) == 0;
    if ((level > 0 || unfiltered) && cacheCapacity % chunkDims[0] == 0 && storedAsInMemory<T>(id, elementType)) {
      deflateLevel = level;
      chunkRows = chunkDims[0];
      chunkTarget.reset(new Internal::ChunkTarget{id.getID(), dims[1], 0, File::minimalDeflateGain});
      Internal::workersStoreChunks(); // its exit handler registered here, on the owner's thread
    }
    // The row cache (and the chunk jobs) come with the first row: allocateCache.
    const hsize_t blockDims[2] = {cacheCapacity, dims[1]};
    blockSpace.reset(H5Screate_simple(2, blockDims, nullptr), &H5Sclose);
  }

  if (msgAct(Debug))
    Internal::writeLines(msg(Debug), {"HDF5:", "Created object with name = " + name + ", id = " +
                                                   std::to_string(id.getID()) + " at parent with id = " +
                                                   std::to_string(parent->getID()) + "."});
}

template <class T> void VectorSerie<T>::remake() {
  if (!madeWith)
    throw Exception(getPath(), "This series was opened, not made by the file's writer: it cannot be made anew in a "
                               "new file.");
  // As made: no rows, nothing cached or held, no chunk at the workers (the close stored them).
  chunkTarget.reset();
  chunkJobs.clear();
  firstJob = queuedJobs = 0;
  rowCache.clear();
  cacheCapacity = 0;
  cachedRows = heldRows = 0;
  deflateLevel = 0;
  chunkRows = 0;
  fileSpaceBehind = false;
  blockSpace.reset();
  dims[0] = 0;
  try {
    create(madeWith->compression, madeWith->chunkSize, madeWith->cacheSize);
  } catch (...) {
    parent->rethrowForChild(name);
  }
  remakeAttributes();
}

template <class T> void VectorSerie<T>::setDescription(const std::string &description) {
  Internal::setDescription(this, description);
}

template <class T> void VectorSerie<T>::setColumnLabel(const std::vector<std::string> &labels) {
  if (labels.size() != dims[1])
    throw Exception(getPath(), "Size of column labe does not match");
  createChildAttribute<SimpleAttribute<std::vector<std::string>>>("Column Label")(static_cast<int>(labels.size()))
      ->write(labels);
}

// ---- opening -----------------------------------------------------------------------------

template <class T>
VectorSerie<T>::VectorSerie(int, GroupBase *parent_, const std::string &name_)
    : Dataset(parent_, name_), elementType(toH5Type<T>()), dims{0, 0} {
  id.reset(H5Dopen2(parent->getID(), name.c_str(), H5P_DEFAULT), &H5Dclose);
  ScopedHID space(H5Dget_space(id), &H5Sclose);
  if (H5Sget_simple_extent_ndims(space) != 2)
    throw Exception(getPath(), "A VectorSerie dataset must have 2 dimensions.");
  hsize_t maxDims[2];
  H5Sget_simple_extent_dims(space, dims, maxDims);
  if (maxDims[0] != H5S_UNLIMITED)
    throw Exception(getPath(), "A VectorSerie dataset must have unlimited dimension in the first dimension.");
  {
    ScopedHID storedType(H5Dget_type(id), &H5Tclose);
    Internal::checkStoredType(storedType, Internal::ElementInfo<T>::kind, Internal::elementTypeName<T>(), getPath());
  }

  ScopedHID dcpl(H5Dget_create_plist(id), &H5Pclose);
  hsize_t chunkDims[2] = {0, 0};
  H5Pget_chunk(dcpl, 2, chunkDims);
  ScopedHID dapl(H5Dget_access_plist(id), &H5Pclose);
  id.reset();
  H5Pset_chunk_cache(dapl, chunkCacheSlots, chunkDims[0] * Internal::ElementInfo<T>::size * dims[1],
                     chunkCachePreemption);
  id.reset(H5Dopen2(parent->getID(), name.c_str(), dapl), &H5Dclose);

  fileSpace.reset(H5Dget_space(id), &H5Sclose);
  const hsize_t rowDims[2] = {1, dims[1]};
  rowSpace.reset(H5Screate_simple(2, rowDims, nullptr), &H5Sclose);

  if (msgAct(Debug))
    Internal::writeLines(msg(Debug), {"HDF5:", "Opened object with name = " + name + ", id = " +
                                                   std::to_string(id.getID()) + " at parent with id = " +
                                                   std::to_string(parent->getID()) + "."});
}

template <class T> VectorSerie<T>::~VectorSerie() {
  // The compression workers must be done with the jobs before they go; chunks whose rows
  // were counted as written are stored while the dataset is open. A chunk that cannot be
  // stored is told on the Warn stream, as a file's destructor tells its failures.
  if (queuedJobs == 0)
    return;
  while (queuedJobs > 0 && id.getID() >= 0) {
    try {
      storeQueuedChunks(0);
    } catch (const std::exception &ex) { // the failed chunk is retired: the others go on
      try {
        Internal::writeLine(msg(Warn), std::string("Chronak: Exception during destructor: ") + ex.what());
      } catch (...) {
      }
    }
  }
  for (auto &job : chunkJobs)
    Internal::waitForChunk(*job);
}

template <class T> std::string VectorSerie<T>::getDescription() { return Internal::getDescription(this); }

template <class T> std::vector<std::string> VectorSerie<T>::getColumnLabel() {
  return openChildAttribute<SimpleAttribute<std::vector<std::string>>>("Column Label")->read();
}

// ---- writing -----------------------------------------------------------------------------

template <class T> void VectorSerie<T>::allocateCache() {
  if (chunkRows == 0) {
    rowCache.resize(cacheCapacity * dims[1]);
    return;
  }
  const std::size_t chunkBytes = chunkRows * dims[1] * sizeof(T);
  const std::size_t jobs = cacheCapacity / chunkRows + 1;
  std::vector<std::unique_ptr<Internal::ChunkJob>> made;
  for (std::size_t i = 0; i < jobs; ++i) {
    made.push_back(std::make_unique<Internal::ChunkJob>(chunkBytes));
    made.back()->level = deflateLevel;
  }
  rowCache.resize((cacheCapacity + chunkRows) * dims[1]);
  chunkJobs = std::move(made);
}

template <class T> void VectorSerie<T>::append(const T *data, std::size_t n) {
  if (n != dims[1])
    throw Exception(getPath(), "dataset dimension does not match");
  if (cacheCapacity == 0 || isText<T>) {
    writeToHDF5(1, cacheCapacity, data);
    return;
  }
  if (rowCache.empty())
    allocateCache();
  std::copy(data, data + n, rowCache.begin() + static_cast<std::ptrdiff_t>((heldRows + cachedRows) * dims[1]));
  // A full cache goes out as one block. The rows of an unfinished chunk that a flush left in
  // front count towards it, so that the block ends on a chunk boundary: otherwise every block
  // after a flush would end in an unfinished chunk, deflated and stored here, on the
  // appending thread, and again with the next block. Should the write fail, its rows are
  // dropped (the exception tells), so that the cache never holds more than its capacity.
  if (heldRows + ++cachedRows == cacheCapacity) {
    const std::size_t count = cachedRows;
    cachedRows = 0;
    if (chunkRows > 0)
      writeChunks(count);
    else
      writeToHDF5(count, cacheCapacity, rowCache.data());
  }
}

template <class T> bool VectorSerie<T>::extendTo(hsize_t rows) {
  if (chunkTarget)
    return Internal::setExtent(*chunkTarget, rows); // the chunks' stores extend it too
  const hsize_t newDims[2] = {rows, dims[1]};
  return H5Dset_extent(id, newDims) >= 0;
}

template <class T>
template <class Write>
void VectorSerie<T>::extendAndWrite(std::size_t count, Write &&write, bool extendedByStores) {
  const hsize_t oldRows = dims[0];
  dims[0] += count;
  const herr_t extended = extendedByStores || extendTo(dims[0]) ? 0 : -1;
  const std::string extendErrors = extended < 0 ? Internal::hdf5ErrorStack() : std::string();
  if (extended < 0) {
    try {
      fileSpace.reset(H5Dget_space(id), &H5Sclose); // fails first for a closed dataset
    } catch (...) {
      dims[0] = oldRows;
      throw;
    }
  } else
    fileSpaceBehind = true; // the file space follows when it is used: direct chunk writes need none
  // Undoes the extension after a failure, so that the rows are not counted as written.
  auto fail = [&](const char *what) {
    std::string hdf5Errors = extended < 0 ? extendErrors : Internal::hdf5ErrorStack(); // before the undo clears it
    dims[0] = oldRows;
    extendTo(oldRows);
    const hid_t space = H5Dget_space(id);
    if (space >= 0) {
      fileSpace.reset(space, &H5Sclose);
      fileSpaceBehind = false;
    }
    throw Exception(getPath(), what, std::move(hdf5Errors));
  };
  if (extended < 0)
    fail("Extending the dataset failed.");
  if (!write(oldRows))
    fail("Writing the rows to the HDF5 file failed.");
}

template <class T> void VectorSerie<T>::writeToHDF5(std::size_t count, std::size_t capacity, const T *data) {
  if (count == 0)
    return;
  extendAndWrite(count, [&](hsize_t oldRows) {
    try {
      updateFileSpace();
    } catch (const Exception &) {
      return false;
    }
    const hsize_t start[2] = {oldRows, 0};
    const hsize_t block[2] = {count, dims[1]};
    H5Sselect_hyperslab(fileSpace, H5S_SELECT_SET, start, nullptr, block, nullptr);
    ScopedHID tempSpace;
    hid_t memSpace;
    if (count == 1)
      memSpace = rowSpace;
    else if (count == capacity)
      memSpace = blockSpace;
    else {
      tempSpace.reset(H5Screate_simple(2, block, nullptr), &H5Sclose);
      memSpace = tempSpace;
    }
    if constexpr (isText<T>) {
      const std::size_t n = count * dims[1];
      VecStr buf(n);
      for (std::size_t i = 0; i < n; ++i)
        buf[i] = Internal::mallocCopy(data[i]);
      return H5Dwrite(id, elementType, memSpace, fileSpace, H5P_DEFAULT, buf.data()) >= 0;
    } else
      return H5Dwrite(id, elementType, memSpace, fileSpace, H5P_DEFAULT, data) >= 0;
  });
}

template <class T> void VectorSerie<T>::writeChunks(std::size_t count) {
  if constexpr (!isText<T>) {
    if (count == 0)
      return;
    const std::size_t cols = dims[1];
    const std::size_t chunkElements = chunkRows * cols;
    const std::size_t chunkBytes = chunkElements * sizeof(T);
    const hsize_t rows = heldRows + count; // from the start of the first chunk written
    const hsize_t full = rows / chunkRows;
    // The chunks beyond the queue's limit are stored here, as they are.
    const std::size_t queued = makeRoomForChunks(full);
    // Full chunks only: their stores extend the dataset.
    const bool extendedByStores = chunkTarget && rows % chunkRows == 0;
    auto storeRows = [&](hsize_t oldRows) {
      const hsize_t firstRow = oldRows - heldRows;
      // An unfinished chunk (a flush's) is compressed and stored at once; the rows beyond
      // the data hold the fill value, as in a chunk that HDF5 fills.
      if (rows % chunkRows != 0) {
        T *chunk = rowCache.data() + full * chunkElements;
        std::fill(chunk + (rows % chunkRows) * cols, chunk + chunkElements, T());
        std::size_t capacity = 0;
        unsigned char *packed = deflateLevel > 0 ? Internal::threadDeflateBuffer(chunkBytes, capacity) : nullptr;
        const std::size_t size =
            !packed        ? 0
            : chunkTarget ? Internal::deflateIfWorthIt(*chunkTarget, false, chunk, chunkBytes, deflateLevel, packed,
                                                        capacity)
                          : Internal::deflateChunk(chunk, chunkBytes, deflateLevel, packed, capacity);
        if (!Internal::storeChunk(id, firstRow + full * chunkRows, deflateLevel, chunk, chunkBytes, packed, size))
          return false;
      }
      Internal::ChunkTarget *target = chunkTarget.get();
      for (hsize_t k = queued; k < full; ++k)
        if (!target || !Internal::storeRawHere(*target, firstRow + k * chunkRows, dims[0], deflateLevel,
                                               rowCache.data() + k * chunkElements, chunkBytes))
          return false;
      for (hsize_t k = 0; k < queued; ++k) {
        Internal::ChunkJob &job = *chunkJobs[(firstJob + queuedJobs) % chunkJobs.size()];
        std::memcpy(job.raw.data(), rowCache.data() + k * chunkElements, chunkBytes);
        job.target = target;
        job.firstRow = firstRow + k * chunkRows;
        job.rowsAfter = dims[0];
        // Started at once only behind an older chunk of this series; else the row's end
        // (File::flushIfRequested) starts the chunks of all series together.
        Internal::submitChunk(job, queuedJobs > 0);
        ++queuedJobs;
      }
      return true;
    };
    extendAndWrite(count, storeRows, extendedByStores);
    // The rows of an unfinished last chunk move to the front and are written again with it.
    const hsize_t kept = rows % chunkRows;
    if (kept != 0 && full > 0)
      std::copy(rowCache.begin() + static_cast<std::ptrdiff_t>(full * chunkElements),
                rowCache.begin() + static_cast<std::ptrdiff_t>(rows * cols), rowCache.begin());
    heldRows = kept;
    storeQueuedChunks(chunkJobs.size());
  }
}

template <class T> std::size_t VectorSerie<T>::makeRoomForChunks(std::size_t count) {
  // The compression workers may lag behind a burst (every series of a plot row fills its
  // chunk at the same row): rather than wait, the ring grows, up to maxQueuedChunks jobs
  // beyond the cache's own; beyond that the writer stores the chunks itself.
  storeQueuedChunks(chunkJobs.size());
  const std::size_t limit = cacheCapacity / chunkRows + 1 + maxQueuedChunks;
  while (chunkJobs.size() - queuedJobs < count && chunkJobs.size() < limit) {
    // The new job goes behind the last queued one; the queue's start moves if it lies behind.
    const std::size_t at = (firstJob + queuedJobs) % chunkJobs.size();
    auto job = std::make_unique<Internal::ChunkJob>(chunkJobs.front()->raw.size());
    job->level = deflateLevel;
    chunkJobs.reserve(chunkJobs.size() + 1); // the insert below then throws nothing
    chunkJobs.insert(chunkJobs.begin() + static_cast<std::ptrdiff_t>(at), std::move(job));
    if (queuedJobs > 0 && firstJob >= at)
      ++firstJob;
  }
  const std::size_t free = chunkJobs.size() - queuedJobs;
  if (free < count)
    reportBacklog();
  return std::min(free, count);
}

template <class T> void VectorSerie<T>::reportBacklog() {
  if (!Internal::firstBacklogReport())
    return;
  try {
    Internal::writeLine(msg(Info), "Chronak: " + getPath() + ": the compression workers fall behind the writer (" +
                                       std::to_string(queuedJobs) +
                                       " chunks of this series queued); the writer stores the chunks beyond these as they are.");
  } catch (...) {
  }
}

template <class T> void VectorSerie<T>::storeQueuedChunks(std::size_t keep) {
  while (queuedJobs > 0) {
    Internal::ChunkJob &job = *chunkJobs[firstJob];
    if (queuedJobs <= keep && job.busy.load(std::memory_order_acquire))
      return;
    Internal::waitForChunk(job);
    firstJob = (firstJob + 1) % chunkJobs.size();
    --queuedJobs;
    if (job.leftToOwner ? !Internal::storeHere(job) : !job.stored) {
      std::string hdf5Errors = job.leftToOwner ? Internal::hdf5ErrorStack() : std::move(job.storeErrors);
      dropRowsFrom(job.firstRow);
      throw Exception(getPath(), "Writing the rows to the HDF5 file failed.", std::move(hdf5Errors));
    }
  }
}

template <class T> void VectorSerie<T>::dropRowsFrom(hsize_t firstLost) {
  // The chunks queued behind the lost one are retired unstored: the rows end where the
  // first lost row was, so that no chunk that was never stored reads as rows of zeros.
  while (queuedJobs > 0) {
    Internal::waitForChunk(*chunkJobs[firstJob]);
    firstJob = (firstJob + 1) % chunkJobs.size();
    --queuedJobs;
  }
  heldRows = 0;
  if (firstLost < dims[0]) {
    dims[0] = firstLost;
    extendTo(firstLost);
    fileSpaceBehind = true;
  }
}

template <class T> void VectorSerie<T>::updateFileSpace() {
  if (!fileSpaceBehind)
    return;
  const hsize_t maxDims[2] = {H5S_UNLIMITED, dims[1]};
  if (H5Sset_extent_simple(fileSpace, 2, dims, maxDims) < 0)
    throw Exception(getPath(), "Setting the extent of the file dataspace failed.", Internal::hdf5ErrorStack());
  fileSpaceBehind = false;
}

template <class T> void VectorSerie<T>::writeCachedRows() {
  if (cacheCapacity > 1 && cachedRows != 0) {
    if (chunkRows > 0)
      writeChunks(cachedRows);
    else
      writeToHDF5(cachedRows, cacheCapacity, rowCache.data());
    cachedRows = 0;
  }
}

template <class T> void VectorSerie<T>::writeCached() {
  writeCachedRows();
  storeQueuedChunks(0);
}

template <class T> void VectorSerie<T>::flush() {
  writeCached();
  Dataset::flush();
}

template <class T> void VectorSerie<T>::close() {
  // The dataset is closed whatever failed before, so that the file can still be closed; the
  // first failure is raised then.
  std::exception_ptr failure;
  try {
    writeCachedRows();
  } catch (...) {
    cachedRows = 0;
    failure = std::current_exception();
  }
  while (queuedJobs > 0) {
    try {
      storeQueuedChunks(0);
    } catch (...) {
      if (!failure)
        failure = std::current_exception();
    }
  }
  chunkTarget.reset();
  try {
    Dataset::close();
  } catch (...) {
    if (!failure)
      failure = std::current_exception();
  }
  rowSpace.reset();
  blockSpace.reset();
  id.reset();
  if (failure)
    std::rethrow_exception(failure);
}

template <class T> void VectorSerie<T>::enableSWMR() {
  storeQueuedChunks(0);
  Dataset::enableSWMR();
}

// ---- reading -----------------------------------------------------------------------------

template <class T> void VectorSerie<T>::refresh() {
  Dataset::refresh();
  fileSpace.reset(H5Dget_space(id), &H5Sclose);
  fileSpaceBehind = false;
}

template <class T> hsize_t VectorSerie<T>::getRows() {
  updateFileSpace();
  H5Sget_simple_extent_dims(fileSpace, dims, nullptr);
  return dims[0];
}

template <class T> void VectorSerie<T>::readRows(hid_t memSpace, std::size_t n, T *data) {
  storeQueuedChunks(0); // a writer reads its rows back
  herr_t status;
  if constexpr (isText<T>) {
    VecStr buf(n);
    status = H5Dread(id, elementType, memSpace, fileSpace, H5P_DEFAULT, buf.data());
    if (status >= 0)
      for (std::size_t i = 0; i < n; ++i)
        data[i] = buf[i] ? buf[i] : ""; // an element never written holds no string
  } else
    status = H5Dread(id, elementType, memSpace, fileSpace, H5P_DEFAULT, data);
  if (status < 0)
    throw Exception(getPath(), "Reading the data from the HDF5 file failed.", Internal::hdf5ErrorStack());
}

template <class T> void VectorSerie<T>::getRow(int row, std::size_t n, T *data) {
  if (n != dims[1])
    throw Exception(getPath(), "Size of data does not match");
  updateFileSpace();
  H5Sget_simple_extent_dims(fileSpace, dims, nullptr);
  const int rows = static_cast<int>(dims[0]);
  if (row < 0 || row >= rows) {
    if (msgAct(Debug))
      Internal::writeLines(msg(Debug), {"HDF5 object with id = " + std::to_string(id.getID()) + ":",
                                        "Requested row number " + std::to_string(row) + " is out of range [0.." +
                                            std::to_string(rows) + "[, returning a dummy vector."});
    std::fill(data, data + n, T());
    return;
  }
  const hsize_t start[2] = {static_cast<hsize_t>(row), 0};
  const hsize_t count[2] = {1, dims[1]};
  H5Sselect_hyperslab(fileSpace, H5S_SELECT_SET, start, nullptr, count, nullptr);
  readRows(rowSpace, n, data);
}

template <class T> std::vector<T> VectorSerie<T>::getRow(int row) {
  std::vector<T> data(dims[1]);
  getRow(row, data.size(), data.data());
  return data;
}

template <class T> void VectorSerie<T>::getColumn(int col, std::size_t n, T *data) {
  updateFileSpace();
  H5Sget_simple_extent_dims(fileSpace, dims, nullptr);
  const int length = static_cast<int>(dims[0]);
  if (static_cast<long long>(n) != length)
    throw Exception(getPath(), "dataset dimension does not match");
  if (col < 0 || static_cast<hsize_t>(col) >= dims[1])
    throw Exception(getPath(), "Column number " + std::to_string(col) + " is out of range [0.." +
                                   std::to_string(dims[1]) + "[.");
  if (length == 0)
    return;
  const hsize_t start[2] = {0, static_cast<hsize_t>(col)};
  const hsize_t count[2] = {static_cast<hsize_t>(length), 1};
  H5Sselect_hyperslab(fileSpace, H5S_SELECT_SET, start, nullptr, count, nullptr);
  ScopedHID memSpace(H5Screate_simple(2, count, nullptr), &H5Sclose);
  readRows(memSpace, n, data);
}

template <class T> std::vector<T> VectorSerie<T>::getColumn(int col) {
  updateFileSpace();
  H5Sget_simple_extent_dims(fileSpace, dims, nullptr);
  std::vector<T> data(static_cast<std::size_t>(static_cast<int>(dims[0])));
  getColumn(col, data.size(), data.data());
  return data;
}

#define CHRONAK_VECTOR_SERIE_INSTANCES(E) template class VectorSerie<E>;
CHRONAK_FOR_EACH_ELEMENT_TYPE(CHRONAK_VECTOR_SERIE_INSTANCES)

} // namespace H5
