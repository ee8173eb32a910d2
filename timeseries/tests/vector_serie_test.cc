// Time series: layout of a new series, appending through the row cache, opening, reading
// rows and columns, description and column labels, and a reader process that follows a
// writer in single-writer/multiple-reader mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <complex>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <sys/resource.h>
#include <zlib.h>
#include "matrix/atom.h"
#include "testsupport/allocation_counter.h"
#include "testsupport/child_process.h"
#include "timeseries/chunk_deflate.h"
#include "timeseries/file.h"
#include "timeseries/group.h"
#include "timeseries/simple_attribute.h"
#include "timeseries/simple_dataset.h"
#include "timeseries/tests/h5data_test_util.h"
#include "timeseries/tests/message_capture.h"
#include "timeseries/vector_serie.h"


using h5test::expectH5Error;
using h5test::expectH5ErrorPrefix;
using h5test::sample;
using h5test::sampleVector;
using h5test::ScratchDir;

namespace {

// Row r of the test series: the samples r*cols .. r*cols+cols-1.
template <class E> std::vector<E> testRow(int r, int cols) { return sampleVector<E>(cols, r * cols); }

struct DatasetLayout {
  std::vector<hsize_t> dims, maxDims, chunk;
  int deflateLevel = -1; // -1: no deflate filter
  int filters = 0;
  unsigned maxCompact = 99, minDense = 99;
};

DatasetLayout layoutOf(hid_t dataset) {
  DatasetLayout l;
  H5::ScopedHID space(H5Dget_space(dataset), &H5Sclose);
  const int rank = H5Sget_simple_extent_ndims(space);
  l.dims.resize(rank);
  l.maxDims.resize(rank);
  H5Sget_simple_extent_dims(space, l.dims.data(), l.maxDims.data());
  H5::ScopedHID dcpl(H5Dget_create_plist(dataset), &H5Pclose);
  if (H5Pget_layout(dcpl) == H5D_CHUNKED) {
    l.chunk.resize(rank);
    H5Pget_chunk(dcpl, rank, l.chunk.data());
  }
  l.filters = H5Pget_nfilters(dcpl);
  for (int i = 0; i < l.filters; ++i) {
    unsigned flags = 0, values[4] = {0, 0, 0, 0};
    size_t nValues = 4;
    if (H5Pget_filter2(dcpl, static_cast<unsigned>(i), &flags, &nValues, values, 0, nullptr, nullptr) == H5Z_FILTER_DEFLATE)
      l.deflateLevel = static_cast<int>(values[0]);
  }
  H5Pget_attr_phase_change(dcpl, &l.maxCompact, &l.minDense);
  return l;
}

// Makes the Debug stream of the objects constructed while it lives write into `text`.
class CaptureDebug {
public:
  CaptureDebug() {
    oldFlag = talvix::Atom::_msgActStatic[talvix::Atom::Debug];
    oldStream = talvix::Atom::_msgSavedStatic[talvix::Atom::Debug];
    talvix::Atom::setCurrentMessageStream(talvix::Atom::Debug, std::make_shared<bool>(true), stream);
  }
  ~CaptureDebug() { talvix::Atom::setCurrentMessageStream(talvix::Atom::Debug, oldFlag, oldStream); }
  std::string text() const { return stream->str(); }

private:
  std::shared_ptr<std::ostringstream> stream = std::make_shared<std::ostringstream>();
  std::shared_ptr<bool> oldFlag;
  std::shared_ptr<std::ostream> oldStream;
};

template <class E> class VectorSerieTyped : public ::testing::Test {};
TYPED_TEST_SUITE(VectorSerieTyped, h5test::ElementTypes);

// Rows appended through a cache of 3 rows (two full blocks, one partial block written by
// the file's close) come back exactly, row by row and column by column; so do rows of a
// series that deflates its chunks itself (a cache of two chunks, flushes inside chunks;
// text keeps HDF5's path).
TYPED_TEST(VectorSerieTyped, AppendedRowsReadBackExactly) {
  using E = TypeParam;
  constexpr int cols = 4, rows = 8;
  ScratchDir dir;
  const std::string fn = dir.file("serie.h5");
  {
    H5::File file(fn, H5::File::write);
    auto *g = file.createChildObject<H5::Group>("g")();
    auto *s = g->createChildObject<H5::VectorSerie<E>>("s")(cols, 1, 2, 3);
    for (int r = 0; r < rows; ++r)
      s->append(testRow<E>(r, cols));
    // Text rows go out at once; the others as blocks of 3.
    EXPECT_EQ(s->getRows(), (std::is_same_v<E, std::string> ? hsize_t(rows) : hsize_t(6)));
    EXPECT_EQ(s->getColumns(), hsize_t(cols));
    auto *d = g->createChildObject<H5::VectorSerie<E>>("d")(cols, 1, 2, 4);
    for (int r = 0; r < rows; ++r) {
      d->append(testRow<E>(r, cols));
      if (r == 0 || r == 4)
        d->flush();
    }
  }
  H5::File file(fn, H5::File::read);
  auto *d = file.openChildObject<H5::VectorSerie<E>>("g/d");
  ASSERT_EQ(d->getRows(), hsize_t(rows));
  for (int r = 0; r < rows; ++r)
    EXPECT_EQ(d->getRow(r), testRow<E>(r, cols)) << "row " << r << " of the deflated series";
  auto *s = file.openChildObject<H5::VectorSerie<E>>("g/s");
  ASSERT_EQ(s->getRows(), hsize_t(rows));
  EXPECT_EQ(s->getColumns(), hsize_t(cols));
  for (int r = 0; r < rows; ++r)
    EXPECT_EQ(s->getRow(r), testRow<E>(r, cols)) << "row " << r;
  for (int c = 0; c < cols; ++c) {
    std::vector<E> expected;
    for (int r = 0; r < rows; ++r)
      expected.push_back(testRow<E>(r, cols)[c]);
    EXPECT_EQ(s->getColumn(c), expected) << "column " << c;
  }
  // Out of range: the dummy row, no error.
  EXPECT_EQ(s->getRow(rows), std::vector<E>(cols));
  EXPECT_EQ(s->getRow(-1), std::vector<E>(cols));
  // The classification finds a series of the same element type (signed char: char).
  H5::ElementType kind = H5::simpleAttributeMatrix;
  if constexpr (std::is_same_v<E, signed char>) {
    // Classified as char, but registered as signed char.
    h5test::expectRuntimeError([&] { file.openChildObject("g/s", &kind, nullptr); }, "The element s if of other type.");
  } else {
    EXPECT_EQ(file.openChildObject("g/s", &kind, nullptr), s);
  }
  EXPECT_EQ(kind, H5::vectorSerie);
}

TEST(VectorSerie, DefaultLayoutAndSettings) {
  ScratchDir dir;
  H5::File file(dir.file("layout.h5"), H5::File::write);
  auto *s = file.createChildObject<H5::VectorSerie<double>>("s")(3);
  DatasetLayout l = layoutOf(s->getID());
  EXPECT_EQ(l.dims, (std::vector<hsize_t>{0, 3}));
  EXPECT_EQ(l.maxDims, (std::vector<hsize_t>{H5S_UNLIMITED, 3}));
  EXPECT_EQ(l.chunk, (std::vector<hsize_t>{100, 3}));
  EXPECT_EQ(l.filters, 1);
  EXPECT_EQ(l.deflateLevel, 1);
  EXPECT_EQ(l.maxCompact, 0u);
  EXPECT_EQ(l.minDense, 0u);

  struct Case {
    const char *what;
    std::function<H5::VectorSerie<double> *()> create;
    std::vector<hsize_t> chunk;
    int filters, deflateLevel;
  };
  const int oldChunk = H5::File::defaultChunkSize;
  H5::File::defaultChunkSize = 7;
  auto *afterChange = file.createChildObject<H5::VectorSerie<double>>("afterChange")(2);
  H5::File::defaultChunkSize = oldChunk;
  const std::vector<Case> cases = {
      {"changed default chunk size", [&] { return afterChange; }, {7, 2}, 1, 1},
      {"default restored", [&] { return file.createChildObject<H5::VectorSerie<double>>("restored")(2); }, {100, 2}, 1, 1},
      {"no compression", [&] { return file.createChildObject<H5::VectorSerie<double>>("c0")(2, 0); }, {100, 2}, 0, -1},
      {"negative compression", [&] { return file.createChildObject<H5::VectorSerie<double>>("cn")(2, -1); }, {100, 2}, 0, -1},
      {"compression 9", [&] { return file.createChildObject<H5::VectorSerie<double>>("c9")(2, 9, 10); }, {10, 2}, 1, 9},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    DatasetLayout cl = layoutOf(c.create()->getID());
    EXPECT_EQ(cl.chunk, c.chunk);
    EXPECT_EQ(cl.filters, c.filters);
    EXPECT_EQ(cl.deflateLevel, c.deflateLevel);
  }
}

// A series that HDF5 cannot make is not made: no column, no row in a chunk, name taken.
TEST(VectorSerie, CreationFailuresLeaveNoEntry) {
  ScratchDir dir;
  H5::File file(dir.file("bad.h5"), H5::File::write);
  file.createChildObject<H5::SimpleDataset<int>>("taken")();
  const char *reset = "Calling the HDF5 function failed (during reset).";
  struct Case {
    const char *name;
    int cols, chunkSize;
  };
  for (const Case &c : {Case{"noColumns", 0, 10}, Case{"noChunk", 2, 0}, Case{"negativeChunk", 2, -3}}) {
    SCOPED_TRACE(c.name);
    expectH5Error([&] { file.createChildObject<H5::VectorSerie<double>>(c.name)(c.cols, 1, c.chunkSize); },
                  file.getPath() + "/" + c.name, reset);
    // No entry was left: a good series of that name can be created now.
    file.createChildObject<H5::VectorSerie<double>>(c.name)(2)->append({1.0, 2.0});
  }
  // Made directly (not through the registry) on a name the file holds.
  expectH5Error([&] { H5::VectorSerie<double>(&file, "taken", 2); }, "<unknown>", reset);
}

TEST(VectorSerie, CharAndSignedCharSeriesShareTheirDatatype) {
  ScratchDir dir;
  H5::File file(dir.file("chars.h5"), H5::File::write);
  auto *c = file.createChildObject<H5::VectorSerie<char>>("c")(1);
  auto *s = file.createChildObject<H5::VectorSerie<signed char>>("s")(1);
  H5::ScopedHID tc(H5Dget_type(c->getID()), &H5Tclose), ts(H5Dget_type(s->getID()), &H5Tclose);
  EXPECT_GT(H5Tequal(tc, ts), 0);
}

// How many rows the file holds after a number of appends, for several cache sizes.
TEST(VectorSerie, RowCacheWritesFullBlocksAndFlushWritesTheRest) {
  ScratchDir dir;
  H5::File file(dir.file("cache.h5"), H5::File::write);
  struct Case {
    const char *name;
    int cacheSize;
    int appends;
    hsize_t rowsBeforeFlush;
  };
  const std::vector<Case> cases = {
      {"c100_99", 100, 99, 0}, {"c100_100", 100, 100, 100}, {"c100_150", 100, 150, 100},
      {"c2_3", 2, 3, 2},       {"c1_5", 1, 5, 5},           {"c0_5", 0, 5, 5},
      {"cneg_2", -4, 2, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    auto *s = file.createChildObject<H5::VectorSerie<double>>(c.name)(2, 1, 100, c.cacheSize);
    for (int i = 0; i < c.appends; ++i) {
      const double row[2] = {double(i), -double(i)};
      s->append(row, 2);
    }
    EXPECT_EQ(s->getRows(), c.rowsBeforeFlush);
    s->flush();
    EXPECT_EQ(s->getRows(), hsize_t(c.appends));
    EXPECT_EQ(s->getRow(c.appends - 1), (std::vector<double>{double(c.appends - 1), -double(c.appends - 1)}));
  }
  // A text series never caches.
  auto *t = file.createChildObject<H5::VectorSerie<std::string>>("text")(1, 1, 100, 100);
  t->append({"first"});
  EXPECT_EQ(t->getRows(), 1u);
}

// A series that deflates its chunks keeps the rows of a chunk that a flush wrote in part in
// front of its cache; they count towards the cache, so that the next block completes that
// chunk and every later block ends on a chunk boundary again (rows leave the cache, and count
// as written, at the boundaries only). Otherwise every later block would end in an unfinished
// chunk that the appending thread deflates and stores, then again with the next block.
TEST(VectorSerie, BlocksAfterAFlushInsideAChunkEndOnChunkBoundaries) {
  struct Case {
    const char *name;
    int chunk, cache;
    std::vector<int> flushAfter; // rows appended when flush is called
    int firstBlockEnd;           // rows written by the first block after the flushes
    int appends;
    hsize_t rowsBeforeClose;
  };
  const std::vector<Case> cases = {
      {"the kernel's 100 and 100", 100, 100, {37}, 100, 537, 500},
      {"chunk 10, cache 10", 10, 10, {3}, 10, 100, 100},
      {"two chunks per block", 5, 10, {3}, 10, 42, 40},
      {"two flushes in one chunk", 10, 10, {4, 6}, 10, 25, 20},
      {"a flush in the second chunk of a block", 5, 10, {7}, 15, 33, 25},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string fn = dir.file("phase.h5");
    {
      H5::File file(fn, H5::File::write);
      auto *s = file.createChildObject<H5::VectorSerie<double>>("s")(2, 1, c.chunk, c.cache);
      for (int r = 0; r < c.appends; ++r) {
        const double row[2] = {r * 0.001, -r * 0.5};
        s->append(row, 2);
        if (std::find(c.flushAfter.begin(), c.flushAfter.end(), r + 1) != c.flushAfter.end())
          s->flush();
        if (r + 1 == c.firstBlockEnd - 1) {
          EXPECT_EQ(s->getRows(), hsize_t(c.flushAfter.back())) << "rows before the first block";
        }
        if (r + 1 == c.firstBlockEnd) {
          EXPECT_EQ(s->getRows(), hsize_t(r + 1)) << "the first block";
        }
      }
      EXPECT_EQ(s->getRows(), c.rowsBeforeClose);
    }
    H5::File file(fn, H5::File::read);
    auto *s = file.openChildObject<H5::VectorSerie<double>>("s");
    ASSERT_EQ(s->getRows(), hsize_t(c.appends));
    for (int r = 0; r < c.appends; ++r)
      ASSERT_EQ(s->getRow(r), (std::vector<double>{r * 0.001, -r * 0.5})) << "row " << r;
  }
}

// The stored chunks of a dataset, in order: the filter mask and the bytes of each.
std::vector<std::pair<uint32_t, std::vector<unsigned char>>> storedChunks(hid_t dataset, hsize_t chunkRows) {
  H5::ScopedHID space(H5Dget_space(dataset), &H5Sclose);
  hsize_t dims[2];
  H5Sget_simple_extent_dims(space, dims, nullptr);
  std::vector<std::pair<uint32_t, std::vector<unsigned char>>> chunks;
  for (hsize_t row = 0; row < dims[0]; row += chunkRows) {
    const hsize_t offset[2] = {row, 0};
    hsize_t bytes = 0;
    EXPECT_GE(H5Dget_chunk_storage_size(dataset, offset, &bytes), 0);
    std::vector<unsigned char> data(bytes);
    uint32_t mask = 99;
    EXPECT_GE(H5Dread_chunk(dataset, H5P_DEFAULT, offset, &mask, data.data()), 0);
    chunks.emplace_back(mask, std::move(data));
  }
  return chunks;
}

// A chunk as stored by the deflate filter (a zlib stream), inflated; empty when it is none.
std::vector<unsigned char> inflated(const std::vector<unsigned char> &packed, std::size_t rawSize) {
  std::vector<unsigned char> raw(rawSize);
  uLongf size = static_cast<uLongf>(rawSize);
  if (uncompress(raw.data(), &size, packed.data(), static_cast<uLong>(packed.size())) != Z_OK || size != rawSize)
    return {};
  return raw;
}

// Sets the minimal deflate gain of the series created while it lives.
struct MinimalDeflateGain {
  explicit MinimalDeflateGain(double gain) : old(H5::File::minimalDeflateGain) { H5::File::minimalDeflateGain = gain; }
  ~MinimalDeflateGain() { H5::File::minimalDeflateGain = old; }
  MinimalDeflateGain(const MinimalDeflateGain &) = delete;
  MinimalDeflateGain &operator=(const MinimalDeflateGain &) = delete;
  double old;
};

// A compressed series whose row cache is a whole number of chunks deflates its chunks
// itself: the file holds the same rows, and chunks that HDF5's deflate filter reads as its
// own with the very bytes that the filter inflates from the chunks of rows written one by one,
// with flushes that end in the middle of a chunk, after the switch to single-writer/multiple-
// reader mode and with the last chunk written at close. A series without filter (level 0)
// stores its chunks the same way, as they are: no filter, and the very bytes and filter masks
// of the chunks that HDF5 stores.
TEST(VectorSerie, SeriesStoringTheirChunksStoreWhatHDF5Stores) {
  // Every chunk deflated, as HDF5's filter does (none stored as it is for a poor gain).
  const MinimalDeflateGain gain(0);
  struct Case {
    const char *name;
    int cols, level, chunk, cache, rows;
    std::vector<int> flushAfter; // rows appended when flush is called
    bool workersHeld = false; // until the first flush
  };
  const std::vector<Case> cases = {
      {"aligned", 3, 1, 10, 10, 95, {}},
      {"flushes inside chunks", 3, 1, 10, 10, 95, {1, 4, 15, 27, 30, 31, 58}},
      {"two chunks per block", 2, 1, 5, 10, 73, {3, 17, 18}},
      {"level 9", 4, 9, 8, 8, 40, {5, 21}},
      {"one row per chunk", 2, 1, 1, 4, 9, {2}},
      {"no filter, aligned", 3, 0, 10, 10, 100, {}},
      {"no filter, flushes inside chunks", 3, 0, 10, 10, 95, {1, 4, 15, 27, 30, 31, 58}},
      {"no filter, two chunks per block", 2, 0, 5, 10, 73, {3, 17, 18}},
      // No compression worker takes a job while this series fills its first 37 chunks (up to
      // the flush): its queue grows to its limit, and the writer, rather than wait, stores the
      // chunks beyond it as they are (the filter skipped in their mask).
      {"compression workers busy", 3, 1, 4, 4, 400, {150, 151}, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string fn = dir.file("chunks.h5");
    const auto row = [&](int r) {
      std::vector<double> v;
      for (int k = 0; k < c.cols; ++k)
        v.push_back(r % 7 == 3 ? 0.0 : r * 0.25 + k / 3.0); // some rows compress, some not
      return v;
    };
    {
      H5::File file(fn, H5::File::write);
      auto *direct = file.createChildObject<H5::VectorSerie<double>>("direct")(c.cols, c.level, c.chunk, c.cache);
      auto *filtered = file.createChildObject<H5::VectorSerie<double>>("filtered")(c.cols, c.level, c.chunk, 0);
      // Released at the first flush: a flush, as the file's close, waits for the queued chunks.
      std::optional<H5::Internal::HeldCompressionWorkers> busyWorkers;
      if (c.workersHeld)
        busyWorkers.emplace();
      for (int r = 0; r < c.rows; ++r) {
        if (r == c.rows / 2)
          file.enableSWMR();
        direct->append(row(r));
        filtered->append(row(r));
        if (std::find(c.flushAfter.begin(), c.flushAfter.end(), r + 1) != c.flushAfter.end()) {
          busyWorkers.reset();
          direct->flush();
          filtered->flush();
          EXPECT_EQ(direct->getRows(), hsize_t(r + 1));
        }
      }
    }
    H5::File file(fn, H5::File::read);
    auto *direct = file.openChildObject<H5::VectorSerie<double>>("direct");
    ASSERT_EQ(direct->getRows(), hsize_t(c.rows));
    for (int r = 0; r < c.rows; ++r)
      EXPECT_EQ(direct->getRow(r), row(r)) << "row " << r;
    const auto expected = storedChunks(file.openChildObject<H5::VectorSerie<double>>("filtered")->getID(), c.chunk);
    const auto got = storedChunks(direct->getID(), c.chunk);
    ASSERT_EQ(got.size(), expected.size());
    if (c.level == 0) {
      H5::ScopedHID dcpl(H5Dget_create_plist(direct->getID()), &H5Pclose);
      EXPECT_EQ(H5Pget_nfilters(dcpl), 0);
      EXPECT_EQ(got, expected);
      continue;
    }
    const std::size_t chunkBytes = sizeof(double) * c.chunk * c.cols;
    int storedAsTheyAre = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(expected[i].first, 0u) << "chunk " << i;
      const auto expectedRaw = inflated(expected[i].second, chunkBytes);
      if (c.workersHeld && got[i].first == 1) { // stored by the writer beyond its queue's limit
        ++storedAsTheyAre;
        EXPECT_EQ(got[i].second, expectedRaw) << "chunk " << i;
        continue;
      }
      EXPECT_EQ(got[i].first, 0u) << "chunk " << i << " went through the deflate filter";
      const auto raw = inflated(got[i].second, chunkBytes);
      EXPECT_FALSE(raw.empty()) << "chunk " << i << " is no zlib stream of a whole chunk";
      EXPECT_EQ(raw, expectedRaw) << "chunk " << i;
    }
    // (The Info stream tells of the backlog once per process: not necessarily in this case.)
    if (c.workersHeld) {
      EXPECT_GT(storedAsTheyAre, 0) << "the writer waited for the workers";
    }
  }
}

// Chunks that deflate by less than the minimal gain are stored as they are (the deflate
// filter skipped for them), all but every probeInterval-th, which is still deflated to see
// whether the data has changed; chunks that deflate well are all deflated. The rows read back
// alike either way.
TEST(VectorSerie, ChunksThatDeflatePoorlyAreStoredAsTheyAre) {
  constexpr int chunk = 100, chunks = 4 * static_cast<int>(H5::Internal::probeInterval);
  struct Case {
    const char *name;
    double gain;
    bool scattered; // random values (deflate gains little), else a time ramp and a constant
    int deflated;   // chunks stored through the filter (the least, where the measure skips some)
  };
  const Case cases[] = {
      {"smooth", 0.2, false, chunks},
      {"scattered", 0.2, true, chunks / static_cast<int>(H5::Internal::probeInterval)},
      {"scattered, every chunk deflated", 0, true, chunks},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const MinimalDeflateGain gain(c.gain);
    ScratchDir dir;
    const std::string fn = dir.file("gain.h5");
    // Scattered: every bit random but for an exponent that keeps the numbers finite.
    std::uint64_t x = 88172645463325252u;
    auto scattered = [&] {
      x ^= x << 13, x ^= x >> 7, x ^= x << 17;
      const std::uint64_t bits = (x & 0x800fffffffffffffu) | ((1 + (x >> 52) % 2046) << 52);
      double v;
      std::memcpy(&v, &bits, sizeof v);
      return v;
    };
    std::vector<std::vector<double>> rows;
    for (int r = 0; r < chunk * chunks; ++r)
      rows.push_back(c.scattered ? std::vector<double>{scattered(), scattered()} : std::vector<double>{r * 0.001, 1.5});
    {
      H5::File file(fn, H5::File::write);
      auto *s = file.createChildObject<H5::VectorSerie<double>>("s")(2, 1, chunk, chunk);
      // A flush every few chunks keeps the queue below its limit (beyond it the writer
      // stores its chunks as they are, whatever they gain).
      for (std::size_t r = 0; r < rows.size(); ++r) {
        s->append(rows[r]);
        if ((r + 1) % (8 * chunk) == 0)
          s->flush();
      }
    }
    H5::File file(fn, H5::File::read);
    auto *s = file.openChildObject<H5::VectorSerie<double>>("s");
    ASSERT_EQ(s->getRows(), rows.size());
    for (int r = 0; r < chunk * chunks; ++r)
      ASSERT_EQ(s->getRow(r), rows[r]) << "row " << r;
    int deflated = 0;
    for (const auto &[mask, bytes] : storedChunks(s->getID(), chunk)) {
      EXPECT_TRUE(mask == 0 || (mask == 1 && bytes.size() == sizeof(double) * 2 * chunk)) << mask;
      deflated += mask == 0 ? 1 : 0;
    }
    // Workers deflate chunks in parallel, so a few may be under way before the first measure
    // lands: the poorly deflating series keeps at least its probes and stores most chunks raw.
    if (c.deflated == chunks)
      EXPECT_EQ(deflated, c.deflated);
    else {
      EXPECT_GE(deflated, c.deflated);
      EXPECT_LT(deflated, chunks / 2);
    }
  }
}

// Many series fill their chunks at the same row, as the kernel's bodies do, and the file
// wakes the compression workers once per row: the workers finish (and store) the chunks in
// any order, and every series gets all of its rows.
TEST(VectorSerie, ChunksThatManySeriesFillTogetherAreStoredInOrder) {
  constexpr int seriesCount = 12, cols = 3, chunk = 10, rows = 487;
  ScratchDir dir;
  const std::string fn = dir.file("together.h5");
  const auto value = [](int s, int r, int k) { return s * 1000.0 + r + k * 0.125; };
  {
    H5::File file(fn, H5::File::write);
    std::vector<H5::VectorSerie<double> *> series;
    for (int s = 0; s < seriesCount; ++s)
      series.push_back(file.createChildObject<H5::VectorSerie<double>>("s" + std::to_string(s))(cols, 1, chunk, chunk));
    file.enableSWMR();
    std::vector<double> v(cols);
    for (int r = 0; r < rows; ++r) {
      for (int s = 0; s < seriesCount; ++s) {
        for (int k = 0; k < cols; ++k)
          v[k] = value(s, r, k);
        series[s]->append(v);
      }
      file.flushIfRequested();
    }
  }
  H5::File file(fn, H5::File::read);
  for (int s = 0; s < seriesCount; ++s) {
    auto *serie = file.openChildObject<H5::VectorSerie<double>>("s" + std::to_string(s));
    ASSERT_EQ(serie->getRows(), hsize_t(rows)) << "series " << s;
    for (int r = 0; r < rows; ++r)
      for (int k = 0; k < cols; ++k)
        ASSERT_EQ(serie->getRow(r)[k], value(s, r, k)) << "series " << s << ", row " << r;
  }
}

// A full chunk goes to HDF5 on a compression worker where the library is thread-safe: a
// chunk that cannot be written there (the file may not grow) is reported by the series at
// its next store, with HDF5's account of it; the rows end before it (no chunk that was never
// stored reads as rows of zeros) and the rows before it stay readable.
TEST(VectorSerie, AChunkThatCannotBeStoredIsReported) {
  ScratchDir dir;
  const std::string fn = dir.file("full.h5");
  {
    H5::File file(fn, H5::File::write);
    auto *s = file.createChildObject<H5::VectorSerie<double>>("s")(2, 1, 4, 4);
    for (int r = 0; r < 8; ++r)
      s->append({1.0 * r, 2.0 * r});
    file.flush();
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN); // a write beyond the limit then fails
    rlimit limit = old;
    limit.rlim_cur = 0; // no file may grow: the new file stands under its temporary name
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    for (int r = 8; r < 12; ++r)
      s->append({1.0 * r, 2.0 * r});
    expectH5Error([&] { s->flush(); }, fn + "/s", "Writing the rows to the HDF5 file failed.", "write failed");
    EXPECT_EQ(s->getRows(), 8u) << "the rows of the chunk that was not stored";
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, previous);
  }
  H5::File file(fn, H5::File::read);
  auto *s = file.openChildObject<H5::VectorSerie<double>>("s");
  ASSERT_EQ(s->getRows(), 8u);
  for (int r = 0; r < 8; ++r)
    EXPECT_EQ(s->getRow(r), (std::vector<double>{1.0 * r, 2.0 * r})) << "row " << r;
}

// Chunks that cannot be stored when their file goes (the file may not grow): the file's
// close reports the first one on the Warn stream; the rows end there, so the later chunk is
// dropped with it rather than reported again.
// In a child process: HDF5 keeps the file it could not close until the process ends.
TEST(VectorSerie, ChunksThatCannotBeStoredAtTheEndAreWarnedOf) {
  ScratchDir dir;
  const std::string fn = dir.file("full.h5");
  const auto child = jorvak_test::runInChild([&] {
    chronak_test::MessageCapture warnings(talvix::Atom::Warn);
    std::signal(SIGXFSZ, SIG_IGN); // a write beyond the limit then fails
    {
      H5::File file(fn, H5::File::write);
      auto *s = file.createChildObject<H5::VectorSerie<double>>("s")(2, 1, 4, 8);
      for (int r = 0; r < 8; ++r)
        s->append({1.0 * r, 2.0 * r});
      file.flush();
      rlimit limit{};
      getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = 0; // no file may grow: the new file stands under its temporary name
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        std::_Exit(2);
      for (int r = 8; r < 16; ++r) // a full cache: two chunks to the workers
        s->append({1.0 * r, 2.0 * r});
    }
    const std::string text = warnings.get();
    const std::string failure = "Writing the rows to the HDF5 file failed.";
    std::size_t count = 0;
    for (auto at = text.find(failure); at != std::string::npos; at = text.find(failure, at + 1))
      ++count;
    std::cout << "warnings " << count << std::endl;
    std::exit(0); // HDF5's clean-up runs: the file whose close failed is gone from it
  });
  ASSERT_TRUE(child.exited()) << "signal " << child.signal << ": " << child.output;
  EXPECT_EQ(child.status, 0) << child.output;
  EXPECT_NE(child.output.find("warnings 1\n"), std::string::npos) << child.output;
}

// The compression workers' voluntary and forced context switches so far, all of them
// together (the threads are named "chronak-deflate").
long long compressionWorkerSwitches() {
  long long switches = 0;
  for (const auto &task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    if (name != "chronak-deflate")
      continue;
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);)
      if (line.find("ctxt_switches:") != std::string::npos)
        switches += std::stoll(line.substr(line.find(':') + 1));
  }
  return switches;
}

// After a burst of chunks at most one compression worker looks for more by itself, less and
// less often, and soon none: the others sleep until they are woken. (Every worker polling
// every millisecond for 50 ms would wake some 50 times each.)
TEST(VectorSerie, IdleCompressionWorkersSleep) {
  ScratchDir dir;
  H5::File file(dir.file("idle.h5"), H5::File::write);
  std::vector<H5::VectorSerie<double> *> series;
  for (int k = 0; k < 8; ++k)
    series.push_back(file.createChildObject<H5::VectorSerie<double>>("s" + std::to_string(k))(3, 1, 10, 10));
  for (int r = 0; r < 10; ++r) {
    for (auto *s : series)
      s->append({1.0 * r, 2.0, 3.0});
    file.flushIfRequested();
  }
  for (auto *s : series)
    s->flush(); // every chunk done
  const long long atLastJob = compressionWorkerSwitches();
  std::this_thread::sleep_for(std::chrono::milliseconds(200)); // beyond the polling period
  const long long afterPolling = compressionWorkerSwitches();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const long long idle = compressionWorkerSwitches();
  EXPECT_LE(afterPolling - atLastJob, 40) << "wake-ups while looking for work";
  EXPECT_LE(idle - afterPolling, 2) << "wake-ups of idle workers";
}

// A process that ends (std::exit) right after its series filled chunks: its workers leave
// the chunks that are still with them to the owners, so that none calls HDF5 while HDF5 shuts
// down. A file destroyed at exit (a static one) still stores every row; a file left open
// loses its last rows but ends the process cleanly.
TEST(VectorSerie, ExitWithChunksAtTheWorkersEndsCleanly) {
  constexpr int rows = 4000, cols = 3, seriesCount = 8;
  for (const bool closedAtExit : {true, false}) {
    SCOPED_TRACE(closedAtExit ? "file destroyed at exit" : "file left open");
    ScratchDir dir;
    const std::string fn = dir.file("exit.h5");
    jorvak_test::ChildProcess child([&] {
      // Destroyed at exit: after the workers stopped, before HDF5 shuts down (its clean-up
      // was registered while the file was made).
      static const auto destroyedAtExit =
          closedAtExit ? std::make_unique<H5::File>(fn, H5::File::write) : std::unique_ptr<H5::File>();
      H5::File *file = closedAtExit ? destroyedAtExit.get() : new H5::File(fn, H5::File::write);
      std::vector<H5::VectorSerie<double> *> series;
      for (int k = 0; k < seriesCount; ++k)
        series.push_back(file->createChildObject<H5::VectorSerie<double>>("s" + std::to_string(k))(cols, 9, 100, 100));
      file->enableSWMR();
      std::vector<double> v(cols);
      for (int r = 0; r < rows; ++r) {
        for (int k = 0; k < cols; ++k)
          v[k] = r + 0.5 * k;
        for (auto *s : series)
          s->append(v);
        file->flushIfRequested();
      }
      std::exit(3); // chunks of the last rows are still being compressed
      return 0;
    });
    const auto end = child.finish();
    ASSERT_TRUE(end.exited()) << "signal " << end.signal << ": " << end.output;
    EXPECT_EQ(end.status, 3) << end.output;
    if (!closedAtExit) {
      // The file left open leaves its shared-memory block; the block goes with the test.
      std::ostringstream report;
      H5::File::removeSharedMemory(fn, report);
      continue;
    }
    H5::File file(fn, H5::File::read);
    for (int k = 0; k < seriesCount; ++k) {
      auto *s = file.openChildObject<H5::VectorSerie<double>>("s" + std::to_string(k));
      ASSERT_EQ(s->getRows(), hsize_t(rows)) << "series " << k;
      EXPECT_EQ(s->getRow(rows - 1), (std::vector<double>{rows - 1.0, rows - 0.5, rows})) << "series " << k;
    }
  }
}

// Appending into the row cache and reading a row into a buffer allocate nothing.
TEST(VectorSerie, HotPathsAllocateNothing) {
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted with the sanitizers";
  ScratchDir dir;
  H5::File file(dir.file("hot.h5"), H5::File::write);
  auto *s = file.createChildObject<H5::VectorSerie<double>>("s")(4, 1, 100, 100);
  const double row[4] = {1, 2, 3, 4};
  for (int i = 0; i < 100; ++i) // warm up: one full block written
    s->append(row, 4);
  double out[4];
  s->getRow(0, 4, out);
  const long before = jorvak_test::allocations();
  for (int i = 0; i < 99; ++i)
    s->append(row, 4);
  for (int i = 0; i < 50; ++i)
    s->getRow(i, 4, out);
  EXPECT_EQ(jorvak_test::allocations() - before, 0);
  EXPECT_EQ(out[3], 4.0);
}

TEST(VectorSerie, AppendRefusesWrongRowLength) {
  ScratchDir dir;
  const std::string fn = dir.file("append.h5");
  H5::File file(fn, H5::File::write);
  auto *s = file.createChildObject<H5::VectorSerie<int>>("s")(3, 1, 100, 4);
  auto *t = file.createChildObject<H5::VectorSerie<std::string>>("t")(2);
  s->append({1, 2, 3});
  expectH5Error([&] { s->append({1, 2, 3, 4}); }, fn + "/s", "dataset dimension does not match");
  expectH5Error([&] { s->append({1, 2}); }, fn + "/s", "dataset dimension does not match");
  expectH5Error([&] { t->append({"a"}); }, fn + "/t", "dataset dimension does not match");
  s->flush();
  EXPECT_EQ(s->getRows(), 1u); // nothing of the refused rows was cached
  EXPECT_EQ(t->getRows(), 0u);
}

TEST(VectorSerie, AppendingToAClosedSeriesFails) {
  ScratchDir dir;
  H5::File file(dir.file("closed.h5"), H5::File::write);
  auto *uncached = file.createChildObject<H5::VectorSerie<double>>("u")(1, 1, 100, 1);
  auto *cached = file.createChildObject<H5::VectorSerie<double>>("c")(1, 1, 100, 2);
  uncached->close();
  cached->close();
  cached->close(); // closes nothing the second time
  const char *reset = "Calling the HDF5 function failed (during reset).";
  expectH5Error([&] { uncached->append({1.0}); }, "<unknown>", reset);
  cached->append({1.0}); // cached only
  expectH5Error([&] { cached->append({2.0}); }, "<unknown>", reset);
}

// Opening checks the shape of the stored dataset.
TEST(VectorSerie, OpeningRefusesOtherShapes) {
  ScratchDir dir;
  const std::string fn = dir.file("shapes.h5");
  {
    H5::ScopedHID f = h5test::createPlainFile(fn);
    auto make = [&](const char *name, std::vector<hsize_t> dims, std::vector<hsize_t> maxDims, hid_t type) {
      H5::ScopedHID space(H5Screate_simple(static_cast<int>(dims.size()), dims.data(), maxDims.data()), &H5Sclose);
      H5::ScopedHID dcpl(H5Pcreate(H5P_DATASET_CREATE), &H5Pclose);
      std::vector<hsize_t> chunk(dims.size(), 1);
      H5Pset_chunk(dcpl, static_cast<int>(chunk.size()), chunk.data());
      H5::ScopedHID d(H5Dcreate2(f, name, type, space, H5P_DEFAULT, dcpl, H5P_DEFAULT), &H5Dclose);
    };
    make("rank1", {3}, {H5S_UNLIMITED}, H5T_NATIVE_DOUBLE);
    make("rank3", {0, 2, 2}, {H5S_UNLIMITED, 2, 2}, H5T_NATIVE_DOUBLE);
    make("fixed", {5, 3}, {10, 3}, H5T_NATIVE_DOUBLE);
    make("bothUnlimited", {2, 3}, {H5S_UNLIMITED, H5S_UNLIMITED}, H5T_NATIVE_DOUBLE);
    make("ints", {2, 3}, {H5S_UNLIMITED, 3}, H5T_STD_I32BE);
  }
  H5::File file(fn, H5::File::read);
  expectH5Error([&] { file.openChildObject<H5::VectorSerie<double>>("rank1"); }, fn + "/rank1",
                "A VectorSerie dataset must have 2 dimensions.");
  expectH5Error([&] { file.openChildObject<H5::VectorSerie<double>>("rank3"); }, fn + "/rank3",
                "A VectorSerie dataset must have 2 dimensions.");
  expectH5Error([&] { file.openChildObject<H5::VectorSerie<double>>("fixed"); }, fn + "/fixed",
                "A VectorSerie dataset must have unlimited dimension in the first dimension.");
  expectH5Error([&] { file.openChildObject<H5::VectorSerie<double>>("missing"); }, fn + "/missing",
                "Calling the HDF5 function failed (during reset).", "object 'missing' doesn't exist");
  expectH5Error([&] { file.openChildObject<H5::VectorSerie<std::string>>("ints"); }, fn + "/ints",
                "Type mismatch: the stored datatype can not be read as std::string.");
  EXPECT_EQ(file.openChildObject<H5::VectorSerie<double>>("bothUnlimited")->getRows(), 2u);
  // Big-endian integers read as double.
  EXPECT_EQ(file.openChildObject<H5::VectorSerie<double>>("ints")->getRow(1), (std::vector<double>{0, 0, 0}));
}

TEST(VectorSerie, OpenedSeriesCachesOneChunk) {
  ScratchDir dir;
  const std::string fn = dir.file("cache.h5");
  {
    H5::File file(fn, H5::File::write);
    file.createChildObject<H5::VectorSerie<double>>("double")(8);
    file.createChildObject<H5::VectorSerie<std::complex<double>>>("complex")(8);
    file.createChildObject<H5::VectorSerie<char>>("char")(8);
    file.createChildObject<H5::VectorSerie<std::string>>("text")(8, 1, 50);
  }
  H5::File file(fn, H5::File::read);
  struct Case {
    const char *name;
    std::function<hid_t()> open;
    size_t bytes;
  };
  const std::vector<Case> cases = {
      {"double", [&] { return file.openChildObject<H5::VectorSerie<double>>("double")->getID(); }, 6400},
      {"complex", [&] { return file.openChildObject<H5::VectorSerie<std::complex<double>>>("complex")->getID(); }, 12800},
      {"char", [&] { return file.openChildObject<H5::VectorSerie<char>>("char")->getID(); }, 800},
      {"text", [&] { return file.openChildObject<H5::VectorSerie<std::string>>("text")->getID(); }, 50 * 8 * 8},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    H5::ScopedHID dapl(H5Dget_access_plist(c.open()), &H5Pclose);
    size_t slots = 0, bytes = 0;
    double w0 = 0;
    H5Pget_chunk_cache(dapl, &slots, &bytes, &w0);
    EXPECT_EQ(slots, 1u); // one chunk in the cache needs one slot
    EXPECT_EQ(bytes, c.bytes);
    EXPECT_DOUBLE_EQ(w0, 0.75);
  }
}

TEST(VectorSerie, ReadingChecksSizesAndReportsRowsOutOfRange) {
  ScratchDir dir;
  const std::string fn = dir.file("read.h5");
  {
    H5::File file(fn, H5::File::write);
    auto *s = file.createChildObject<H5::VectorSerie<double>>("s")(2);
    for (int r = 0; r < 12; ++r)
      s->append({double(r), 0.5});
    file.createChildObject<H5::VectorSerie<std::complex<float>>>("empty")(3);
  }
  CaptureDebug debug;
  H5::File file(fn, H5::File::read);
  auto *s = file.openChildObject<H5::VectorSerie<double>>("s");
  double buf[3] = {7, 7, 7};
  expectH5Error([&] { s->getRow(0, 3, buf); }, fn + "/s", "Size of data does not match");
  expectH5Error([&] { s->getRow(99, 1, buf); }, fn + "/s", "Size of data does not match");
  EXPECT_EQ(buf[0], 7);
  expectH5Error([&] { s->getColumn(0, 11, buf); }, fn + "/s", "dataset dimension does not match");
  expectH5Error([&] { s->getColumn(2); }, fn + "/s", "Column number 2 is out of range [0..2[.");
  expectH5Error([&] { s->getColumn(-1); }, fn + "/s", "Column number -1 is out of range [0..2[.");
  s->getRow(12, 2, buf);
  EXPECT_EQ(buf[0], 0.0);
  EXPECT_EQ(buf[1], 0.0);
  EXPECT_NE(debug.text().find("Requested row number 12 is out of range [0..12[, returning a dummy vector.\n"),
            std::string::npos)
      << debug.text();
  EXPECT_NE(debug.text().find("HDF5 object with id = " + std::to_string(s->getID()) + ":\n"), std::string::npos);
  EXPECT_EQ(s->getRow(11), (std::vector<double>{11, 0.5}));
  EXPECT_NE(debug.text().find("HDF5:\nOpened object with name = s, id = " + std::to_string(s->getID()) +
                              " at parent with id = " + std::to_string(file.getID()) + ".\n"),
            std::string::npos)
      << debug.text();

  auto *empty = file.openChildObject<H5::VectorSerie<std::complex<float>>>("empty");
  EXPECT_EQ(empty->getRows(), 0u);
  EXPECT_EQ(empty->getRow(0), (std::vector<std::complex<float>>(3)));
  EXPECT_TRUE(empty->getColumn(1).empty());
  EXPECT_NE(debug.text().find("Requested row number 0 is out of range [0..0["), std::string::npos);
}

// A writer killed in the middle of rewriting an index block of a series leaves a block whose
// checksum does not match (its first page new, its last page old). Readers used to sleep in
// HDF5's metadata retry loop for hours on every row behind that block; now the read ends in
// an error with HDF5's account. The damaged file is made here: a closed series of 3000 rows
// (30 chunks) whose last chunk-index data block (chunks 20 to 51) gets one byte changed.
TEST(VectorSerie, TornIndexBlockIsAnErrorNotAHang) {
  ScratchDir dir;
  const std::string fn = dir.file("torn.h5");
  {
    H5::File file(fn, H5::File::write);
    auto *s = file.createChildObject<H5::VectorSerie<double>>("s")(2, 1, 100, 100);
    // A flush every few chunks keeps the queue below its limit, so that the chunks (and the
    // blocks of their index) are stored in the order of their rows.
    for (int i = 0; i < 3000; ++i) {
      s->append(std::vector<double>{double(i), -double(i)});
      if ((i + 1) % 500 == 0)
        s->flush();
    }
  }
  std::string bytes;
  {
    std::ifstream in(fn, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const auto block = bytes.rfind("EADB");
  ASSERT_NE(block, std::string::npos);
  bytes[block + 20] ^= 0x5a; // inside the first element's chunk address
  std::ofstream(fn, std::ios::binary | std::ios::trunc) << bytes;

  H5::File reader(fn, H5::File::read);
  auto *s = reader.openChildObject<H5::VectorSerie<double>>("s");
  EXPECT_EQ(s->getRows(), 3000u);
  EXPECT_EQ(s->getRow(1999), (std::vector<double>{1999, -1999})) << "rows before the block read as ever";
  expectH5Error([&] { s->getRow(2000); }, fn + "/s", "Reading the data from the HDF5 file failed.",
                "incorrect metadata checksum after all read attempts");
}

TEST(VectorSerie, DescriptionAndColumnLabels) {
  ScratchDir dir;
  const std::string fn = dir.file("labels.h5");
  {
    H5::File file(fn, H5::File::write);
    auto *s = file.createChildObject<H5::VectorSerie<double>>("s")(3);
    expectH5Error([&] { s->setColumnLabel({"a", "b"}); }, fn + "/s", "Size of column labe does not match");
    expectH5Error([&] { s->setColumnLabel({"a", "b", "c", "d"}); }, fn + "/s", "Size of column labe does not match");
    EXPECT_FALSE(s->hasChildAttribute("Column Label"));
    s->setColumnLabel({"time", std::string("x\0y", 3), ""});
    s->setDescription("the serie");
    expectH5Error([&] { s->setDescription("again"); }, fn + "/s", "A element of name Description already exists.");
    expectH5Error([&] { s->setColumnLabel({"1", "2", "3"}); }, fn + "/s", "A element of name Column Label already exists.");
    EXPECT_EQ(s->getColumnLabel(), (std::vector<std::string>{"time", "x", ""}));
  }
  H5::File file(fn, H5::File::read);
  auto *s = file.openChildObject<H5::VectorSerie<double>>("s");
  EXPECT_EQ(s->getDescription(), "the serie");
  EXPECT_EQ(s->getDescription(), "the serie");
  EXPECT_EQ(s->getColumnLabel(), (std::vector<std::string>{"time", "x", ""}));
  auto *other = file.openChildObject<H5::VectorSerie<double>>("s"); // registered: the same object
  EXPECT_EQ(other, s);
}

TEST(VectorSerie, SeriesWithoutDescriptionFailsEachTime) {
  ScratchDir dir;
  H5::File file(dir.file("nodesc.h5"), H5::File::write);
  auto *s = file.createChildObject<H5::VectorSerie<int>>("s")(1);
  for (int i = 0; i < 2; ++i)
    expectH5Error([&] { s->getDescription(); }, s->getPath() + "/Description",
                  "Calling the HDF5 function failed (during reset).", "can't locate attribute: 'Description'");
  expectH5Error([&] { s->getColumnLabel(); }, s->getPath() + "/Column Label",
                "Calling the HDF5 function failed (during reset).");
}

// The writer switches to SWMR mode; cached rows from before the switch still reach the file.
TEST(VectorSerie, AppendingGoesOnAfterEnableSwmr) {
  ScratchDir dir;
  const std::string fn = dir.file("swmr.h5");
  {
    H5::File file(fn, H5::File::write);
    auto *s = file.createChildObject<H5::VectorSerie<double>>("s")(1, 1, 100, 4);
    s->setDescription("before the switch");
    s->append({0.0});
    s->append({1.0});
    file.enableSWMR();
    for (int i = 2; i < 10; ++i)
      s->append({double(i)});
    EXPECT_EQ(s->getRows(), 8u);
  }
  H5::File file(fn, H5::File::read);
  auto *s = file.openChildObject<H5::VectorSerie<double>>("s");
  std::vector<double> expected;
  for (int i = 0; i < 10; ++i)
    expected.push_back(i);
  EXPECT_EQ(s->getColumn(0), expected);
  EXPECT_EQ(s->getDescription(), "before the switch");
}

// ---- a reader process follows the writer ----------------------------------------------------

constexpr int peerCols = 3;
constexpr int peerTargetRows = 300;

std::vector<double> peerRow(int r) { return {double(r), 2.0 * r, r / 7.0}; }

// The reader, in a child process forked before the writer opens the file (a fork of a process
// that holds the file open would share HDF5's state of it). Driven line by line through its
// standard input; answers one line per command, or "fail <reason>":
//   open PATH   opens the file as reader ("opened"); each refresh notice: "event refresh"
//   request     asks the writer for a flush ("ok")
//   check       refreshes and checks the rows: the last row, and that a column read with the
//               length of before the refresh is refused ("rows N")
//   column      checks the whole last column ("ok")
int followingReader() {
  std::mutex out;
  const auto say = [&](const std::string &line) {
    std::lock_guard<std::mutex> lock(out);
    std::cout << line << std::endl;
  };
  std::unique_ptr<H5::File> file;
  H5::VectorSerie<double> *s = nullptr;
  hsize_t seen = 0;
  std::string line;
  while (std::getline(std::cin, line)) {
    try {
      if (line.rfind("open ", 0) == 0) {
        file = std::make_unique<H5::File>(line.substr(5), H5::File::read, std::function<void()>{},
                                          [&] { say("event refresh"); });
        s = file->openChildObject<H5::VectorSerie<double>>("g/s");
        if (s->getDescription() != "followed")
          throw std::runtime_error("description '" + s->getDescription() + "'");
        seen = s->getRows();
        say("opened");
      } else if (line == "request") {
        file->requestFlush();
        say("ok");
      } else if (line == "check") {
        file->refresh();
        const hsize_t rows = s->getRows();
        if (rows < seen)
          throw std::runtime_error("rows went back from " + std::to_string(seen) + " to " + std::to_string(rows));
        if (rows > seen) {
          std::vector<double> column(seen);
          bool refused = false;
          try {
            s->getColumn(0, column.size(), column.data());
          } catch (const H5::Exception &e) {
            refused = e.getMessage() == "dataset dimension does not match";
          }
          if (!refused)
            throw std::runtime_error("a column of the old length was not refused");
        }
        seen = rows;
        if (seen > 0 && s->getRow(static_cast<int>(seen) - 1) != peerRow(static_cast<int>(seen) - 1))
          throw std::runtime_error("row " + std::to_string(seen - 1) + " differs");
        say("rows " + std::to_string(seen));
      } else if (line == "column") {
        std::vector<double> column;
        for (hsize_t r = 0; r < seen; ++r)
          column.push_back(peerRow(static_cast<int>(r))[2]);
        say(s->getColumn(2) == column ? "ok" : "fail column 2 differs");
      } else {
        say("fail unknown command " + line);
      }
    } catch (const std::exception &e) {
      say(std::string("fail ") + e.what());
    }
  }
  return 0;
}

// The writer of the followed series "g/s" (chunks and cache of 10 rows), switched to SWMR
// mode after its first `rows` rows, and the reader process (forked before the file is made).
struct FollowedSeries {
  explicit FollowedSeries(int rows) {
    s->setDescription("followed");
    for (; appended < rows; ++appended)
      s->append(peerRow(appended));
    file.enableSWMR();
  }

  ScratchDir dir;
  const std::string fn = dir.file("followed.h5");
  jorvak_test::ChildProcess reader{followingReader};
  H5::File file{fn, H5::File::write};
  H5::VectorSerie<double> *s =
      file.createChildObject<H5::Group>("g")()->createChildObject<H5::VectorSerie<double>>("s")(peerCols, 1, 10, 10);
  int appended = 0;
};

// The writer appends in steps of growing size; before each step the reader asks for a flush,
// after it the reader is told of the flush and sees exactly the rows appended so far.
TEST(VectorSerieSwmr, ReaderProcessSeesRowsAfterFlush) {
  FollowedSeries followed(15);
  auto &[dir, fn, reader, file, s, appended] = followed;
  ASSERT_EQ(reader.call("open " + fn, "opened"), "opened") << reader.pending();
  ASSERT_NE(reader.call("check", "rows"), "") << reader.pending();

  for (int step = 1; appended < peerTargetRows; ++step) {
    ASSERT_EQ(reader.call("request"), "ok") << reader.pending();
    for (int i = 0; i < step && appended < peerTargetRows; ++i)
      s->append(peerRow(appended++));
    file.flushIfRequested();
    ASSERT_NE(reader.waitFor("event refresh"), "") << "after " << appended << " rows; " << reader.pending();
    ASSERT_EQ(reader.call("check", "rows"), "rows " + std::to_string(appended)) << reader.pending();
  }
  EXPECT_EQ(reader.call("column", ""), "ok");
  const auto end = reader.finish();
  EXPECT_EQ(end.status, 0) << end.output;
  EXPECT_EQ(end.output.find("fail"), std::string::npos) << end.output;
}

// Without a reader's request the writer flushes once its flush interval has passed, so a
// reader (or a killed writer's file) has every row appended up to that flush: at once with
// interval 0, after the interval with a tenth of a second, never with 1e9 s (the rows still
// in the row cache stay there).
TEST(VectorSerieSwmr, WriterFlushesAtItsIntervalWithoutRequests) {
  struct Case {
    const char *name;
    double interval;
    bool flushes;
  };
  const Case cases[] = {{"every row", 0, true}, {"a tenth of a second", 0.1, true}, {"only on request", 1e9, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    FollowedSeries followed(10);
    auto &[dir, fn, reader, file, s, appended] = followed;
    ASSERT_EQ(reader.call("open " + fn, "opened"), "opened") << reader.pending();
    ASSERT_EQ(reader.call("check", "rows"), "rows 10") << reader.pending();
    const auto start = std::chrono::steady_clock::now();
    file.setFlushInterval(c.interval);
    for (; appended < 35; ++appended)
      s->append(peerRow(appended));
    const std::string all = "rows " + std::to_string(appended);
    if (c.interval == 0) {
      file.flushIfRequested();
      EXPECT_EQ(reader.call("check", "rows"), all) << reader.pending();
    } else if (c.flushes) {
      // Polled without a deadline: a writer that never flushes is ended by ctest's time-out.
      std::string seen;
      while ((seen = reader.call("check", "rows")) != all) {
        ASSERT_EQ(seen.rfind("rows ", 0), 0u) << reader.pending();
        file.flushIfRequested();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      // The coarse clock the writer reads may be some milliseconds behind.
      EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90));
    } else {
      for (int i = 0; i < 50; ++i) {
        file.flushIfRequested();
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
      }
      // The rows still in the row cache reach the file only by a flush.
      const std::string seen = reader.call("check", "rows");
      ASSERT_EQ(seen.rfind("rows ", 0), 0u) << reader.pending();
      EXPECT_LT(std::stoi(seen.substr(5)), appended) << reader.pending();
    }
    const auto end = reader.finish();
    EXPECT_EQ(end.output.find("fail"), std::string::npos) << end.output;
  }
}

TEST(VectorSerieSwmr, FlushIntervalIsAWritersNonNegativeNumber) {
  ScratchDir dir;
  const std::string fn = dir.file("interval.h5");
  {
    H5::File file(fn, H5::File::write);
    for (const auto &[bad, text] : {std::pair<double, const char *>{-1.0, "-1"}, {std::nan(""), "nan"}})
      expectH5ErrorPrefix([&] { file.setFlushInterval(bad); }, fn,
                          std::string("The flush interval must be ≥ 0 s, not ") + text + ".");
  }
  H5::File file(fn, H5::File::read);
  expectH5Error([&] { file.setFlushInterval(1); }, fn, "setFlushInterval() can only be called for writing files");
}

} // namespace
