// The result files of the linear system analyzer: the two tables that name the input and
// output components and the HDF5 file with all numeric results (layouts read by the
// editor's analysis dialogs, so names and orders are fixed).
#include <cerrno>
#include <cstring>
#include <fstream>

#include "modules/control/linear_system_analyzer.h"
#include "modules/control/signal.h"
#include "modules/control/signal_function.h"
#include "timeseries/file.h"
#include "timeseries/group.h"
#include "timeseries/simple_dataset.h"

using namespace std;

namespace JorvakControl {

namespace {

template <class Signals>
void writeTable(const LinearSystemAnalyzer &analyzer, const char *file, const Signals &signals, const char *kind) {
  // Direct write: the analyser's signal tables, rewritten at each execution (a module has no installed whole-file writer).
  ofstream table(file, ios::trunc);
  // A dialog reading a missing or stale table would misname every column: no silent skip.
  if (!table)
    analyzer.throwError(string("(LinearSystemAnalyzer::execute): cannot open ") + file + " for writing: " +
                        strerror(errno));
  for (auto *signal : signals)
    for (int c = 0; c < signal->getSignalSize(); ++c) table << signal->getPath() << kind << c << endl;
  if (!table) analyzer.throwError(string("(LinearSystemAnalyzer::execute): writing ") + file + " failed");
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

void LinearSystemAnalyzer::writeTables() const {
  writeTable(*this, "inputtable.asc", inputs, " u ");
  writeTable(*this, "outputtable.asc", outputs, " y ");
}

unique_ptr<H5::File> LinearSystemAnalyzer::writeResultFile() const {
  auto file = make_unique<H5::File>("linear_system_analysis.h5", H5::File::write);
  auto *g = file->createChildObject<H5::Group>("initial output")();
  writeVector(g, "state (z)", z0.size(), values(z0));
  writeVector(g, "output (y)", y0.size(), values(y0));

  g = file->createChildObject<H5::Group>("frequency response analysis")();
  writeVector(g, "excitation frequencies", excitationFrequencies.size(), values(excitationFrequencies));
  writeMatrix(g, "state response", stateResponses);
  writeMatrix(g, "output response", outputResponses);

  g = file->createChildObject<H5::Group>("modal analysis")();
  VecZ eigenvalues(static_cast<int>(modes.size()), talvix::NONINIT);
  for (size_t k = 0; k < modes.size(); ++k) eigenvalues(static_cast<int>(k)) = w(modes[k].second);
  writeVector(g, "eigenvalues", eigenvalues.size(), values(eigenvalues));
  writeMatrix(g, "state modes", stateModes);
  writeMatrix(g, "output modes", outputModes);

  g = file->createChildObject<H5::Group>("eigenanalysis")();
  writeVector(g, "eigenvalues", w.size(), values(w));
  writeMatrix(g, "eigenvectors", V);

  g = file->createChildObject<H5::Group>("lti system")();
  writeMatrix(g, "system matrix", A);
  writeMatrix(g, "input matrix", B);
  writeMatrix(g, "output matrix", C);
  writeMatrix(g, "feedthrough matrix", D);
  writeVector(g, "initial state", initialState.size(), values(initialState));
  return file;
}

} // namespace JorvakControl
