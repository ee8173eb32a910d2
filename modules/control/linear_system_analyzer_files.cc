// The result files of the linear system analyzer: the two tables that name the input and
// output components and the HDF5 file with all numeric results (layouts read by the
// editor's analysis dialogs, so names and orders are fixed).
//
// The dialogs read the three as one set: a table of another run would misname every column.
// So each is written whole under a temporary name beside its own (the tables synced at once,
// the result file at its close) and all are given their names only when execute ends, the
// result file first, its description after it, as a run publishes its plot files. A run
// killed, or one whose disk fills, before then leaves the last run's three files; its
// temporaries go with the next run's sweep.
#include <cerrno>
#include <cstring>
#include <sstream>

#include "filereplacement/replacement_temporary.h"
#include "modules/control/linear_system_analyzer.h"
#include "modules/control/signal.h"
#include "modules/control/signal_function.h"
#include "timeseries/file.h"
#include "timeseries/group.h"
#include "timeseries/simple_dataset.h"
#include "xmlhelper/whole_file.h"

using namespace std;

namespace JorvakControl {

class LinearSystemAnalyzer::ResultFiles {
 public:
  Plexary::Detail::PendingWholeFile inputTable, outputTable;
  unique_ptr<H5::File> file;
};

void LinearSystemAnalyzer::ResultFilesDeleter::operator()(ResultFiles *files) const { delete files; }

namespace {

template <class Signals>
void prepareTable(const LinearSystemAnalyzer &analyzer, Plexary::Detail::PendingWholeFile &table, const char *file,
                  const Signals &signals, const char *kind) {
  ostringstream text;
  for (auto *signal : signals)
    for (int c = 0; c < signal->getSignalSize(); ++c) text << signal->getPath() << kind << c << '\n';
  const string bytes = text.str();
  // A dialog reading a missing or stale table would misname every column: no silent skip.
  if (const int err = table.prepare(file, bytes.data(), bytes.size()))
    analyzer.throwError(string("(LinearSystemAnalyzer::execute): writing ") + file + " failed: " + strerror(err));
}

template <class E>
void writeVector(H5::GroupBase *group, const string &name, int size, const vector<E> &values) {
  auto *d = group->createChildObject<H5::SimpleDataset<vector<E>>>(name)(size);
  if (size > 0) d->write(values);
}

template <class E>
void writeMatrix(H5::GroupBase *group, const string &name, const vector<vector<E>> &rows, int r, int c) {
  auto *d = group->createChildObject<H5::SimpleDataset<vector<vector<E>>>>(name)(r, c);
  if (r > 0 && c > 0) d->write(rows);
}

vector<double> values(const talvix::Vec &v) {
  vector<double> r(v.size());
  for (int i = 0; i < v.size(); ++i) r[i] = v(i);
  return r;
}

vector<Complex> values(const VecZ &v) {
  vector<Complex> r(v.size());
  for (int i = 0; i < v.size(); ++i) r[i] = v(i);
  return r;
}

template <class M>
auto rowsOf(const M &m) {
  vector<vector<decay_t<decltype(m(0, 0))>>> r(m.rows(), vector<decay_t<decltype(m(0, 0))>>(m.cols()));
  for (int i = 0; i < m.rows(); ++i)
    for (int j = 0; j < m.cols(); ++j) r[i][j] = m(i, j);
  return r;
}

template <class M>
void writeMatrix(H5::GroupBase *group, const string &name, const M &m) {
  writeMatrix(group, name, rowsOf(m), m.rows(), m.cols());
}

} // namespace

LinearSystemAnalyzer::PendingResults LinearSystemAnalyzer::writeResults() const {
  PendingResults results(new ResultFiles);
  prepareTable(*this, results->inputTable, "inputtable.asc", inputs, " u ");
  prepareTable(*this, results->outputTable, "outputtable.asc", outputs, " y ");
  results->file = make_unique<H5::File>("linear_system_analysis.h5", H5::File::write);
  try {
    writeResultFile(*results->file);
  } catch (...) {
    // A file written in part never takes the name: its own failure is the one to report.
    try {
      results->file->discard();
    } catch (...) {
    }
    throw;
  }
  return results;
}

void LinearSystemAnalyzer::publishResults(PendingResults results, bool afterError) {
  string failure;
  try {
    // The close writes what HDF5 still holds and renames the file (a full disk fails here).
    results->file->close();
    for (auto [table, name] : {pair{&results->inputTable, "inputtable.asc"}, {&results->outputTable, "outputtable.asc"}})
      if (const int err = table->commit()) {
        failure = string("(LinearSystemAnalyzer::execute): cannot open ") + name + " for writing: " + strerror(err);
        break;
      }
    // Each folder once, after the renames into it (a table may be a link elsewhere).
    JorvakFileReplacement::syncFoldersOf({results->inputTable.destination(), results->outputTable.destination()});
  } catch (const exception &e) {
    if (!afterError) throw;
    failure = e.what();
  }
  if (failure.empty()) return;
  if (!afterError) throwError(failure);
  msg(Warn) << "LinearSystemAnalyzer: the result files are not all replaced: " << failure << endl;
}

void LinearSystemAnalyzer::writeResultFile(H5::File &file) const {
  auto *g = file.createChildObject<H5::Group>("initial output")();
  writeVector(g, "state (z)", z0.size(), values(z0));
  writeVector(g, "output (y)", y0.size(), values(y0));

  g = file.createChildObject<H5::Group>("frequency response analysis")();
  writeVector(g, "excitation frequencies", excitationFrequencies.size(), values(excitationFrequencies));
  writeMatrix(g, "state response", stateResponses);
  writeMatrix(g, "output response", outputResponses);

  g = file.createChildObject<H5::Group>("modal analysis")();
  VecZ eigenvalues(static_cast<int>(modes.size()), talvix::NONINIT);
  for (size_t k = 0; k < modes.size(); ++k) eigenvalues(static_cast<int>(k)) = w(modes[k].second);
  writeVector(g, "eigenvalues", eigenvalues.size(), values(eigenvalues));
  writeMatrix(g, "state modes", stateModes);
  writeMatrix(g, "output modes", outputModes);

  g = file.createChildObject<H5::Group>("eigenanalysis")();
  writeVector(g, "eigenvalues", w.size(), values(w));
  writeMatrix(g, "eigenvectors", V);

  g = file.createChildObject<H5::Group>("lti system")();
  writeMatrix(g, "system matrix", A);
  writeMatrix(g, "input matrix", B);
  writeMatrix(g, "output matrix", C);
  writeMatrix(g, "feedthrough matrix", D);
  writeVector(g, "initial state", initialState.size(), values(initialState));
}

} // namespace JorvakControl
