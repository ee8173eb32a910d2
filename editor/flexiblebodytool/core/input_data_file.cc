/*
 * Writes the flexible body's state into an HDF5 file, as a whole or not at all. writeInputDataFile
 * lets writeDatasets fill a temporary file beside the target and renames it over the target once
 * it is closed, so a failure up to then leaves an older file in place. The column count n of the
 * shape function integral is the measure for the modal data, and matrices that do not fit it are
 * refused. Nodes come first and single interface nodes after them in the nodal datasets.
 */
#include "editor/flexiblebodytool/core/input_data_file.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <boost/filesystem.hpp>

#include "editor/flexiblebodytool/core/external_source.h"
#include "filereplacement/replacement_temporary.h"
#include "timeseries/file.h"
#include "timeseries/simple_dataset.h"

namespace JorvakGUI {

namespace {

using Rows = std::vector<std::vector<double>>;

Rows zeroRows(int rows, int cols) { return Rows(rows, std::vector<double>(cols, 0.0)); }

// Does no range checks: A needs rowCount rows, and out needs firstRow + rowCount rows at least as
// wide as A. Callers therefore check the column count first where it could differ.
template <class M> void copyRows(const M &A, int rowCount, Rows &out, int firstRow) {
  for (int r = 0; r < rowCount; ++r)
    for (int c = 0; c < A.cols(); ++c) out[firstRow + r][c] = A(r, c);
}

void requireColumns(int cols, int n, const std::string &what) {
  if (cols != n)
    throw std::runtime_error("The flexible body data are inconsistent: " + what + " has " + std::to_string(cols) +
                             " modal columns, the shape function integral " + std::to_string(n) + ".");
}

template <class T> void writeVector(H5::File &file, const std::string &name, const std::vector<T> &v) {
  file.createChildObject<H5::SimpleDataset<std::vector<T>>>(name)(static_cast<int>(v.size()))->write(v);
}
// The width is passed in because a table without rows cannot tell it.
void writeRows(H5::File &file, const std::string &name, const Rows &rows, int cols) {
  file.createChildObject<H5::SimpleDataset<Rows>>(name)(static_cast<int>(rows.size()), cols)->write(rows);
}

// Checks and writes alternate, so an inconsistency found late leaves a partly filled file. The
// caller has to discard it, as writeInputDataFile does with its temporary.
void writeDatasets(const FlexibleBodyToolState &s, H5::File &file) {
  const int n = s.shapeFunctionIntegral.cols();
  const int N = s.numberOfNodes();
  const int S = static_cast<int>(s.singleInterfaceNodePositions.size());
  const int nSym = s.stiffnessMatrix.size();
  requireColumns(nSym, n, "the stiffness matrix");
  // Order 0 means no damping: the dataset is then left out, not written as zeros.
  if (s.dampingMatrix.size() > 0) requireColumns(s.dampingMatrix.size(), n, "the damping matrix");

  file.createChildObject<H5::SimpleDataset<double>>("mass")()->write(s.mass);
  writeVector(file, "position integral", std::vector<double>{s.positionIntegral(0), s.positionIntegral(1), s.positionIntegral(2)});
  Rows ppi = zeroRows(3, 3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) ppi[i][j] = s.positionPositionIntegral(i, j);
  writeRows(file, "position position integral", ppi, 3);
  Rows sfi = zeroRows(3, n);
  copyRows(s.shapeFunctionIntegral, 3, sfi, 0);
  writeRows(file, "shape function integral", sfi, n);
  // Expands the symmetric matrix to full n × n rows; its order must have been checked against n
  // before.
  auto symRows = [&](const talvix::SymMatV &A) {
    Rows R = zeroRows(n, n);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) R[i][j] = A(i, j);
    return R;
  };
  writeRows(file, "stiffness matrix", symRows(s.stiffnessMatrix), n);
  if (s.dampingMatrix.size() > 0) writeRows(file, "damping matrix", symRows(s.dampingMatrix), n);

  Rows psfi = zeroRows(9, n);
  for (int i = 0; i < 3; ++i) {
    requireColumns(s.positionShapeFunctionIntegral[i].cols(), n, "a position shape function integral");
    copyRows(s.positionShapeFunctionIntegral[i], 3, psfi, 3 * i);
  }
  writeRows(file, "position shape function integral", psfi, n);

  Rows sfsfi = zeroRows(6 * n, n);
  // The upper blocks are stacked in this order, n rows each: with n = 10, block (1, 1) is k = 3
  // and fills rows 30 to 39.
  static const int blocks[6][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 2}};
  for (int k = 0; k < 6; ++k) {
    const auto &B = s.shapeFunctionShapeFunctionIntegral[blocks[k][0]][blocks[k][1]];
    if (B.rows() != n || B.cols() != n)
      throw std::runtime_error("The flexible body data are inconsistent: a shape function shape function integral block is " +
                               std::to_string(B.rows()) + " x " + std::to_string(B.cols()) + ", expected " + std::to_string(n) +
                               " x " + std::to_string(n) + ".");
    copyRows(B, n, sfsfi, k * n);
  }
  writeRows(file, "shape function shape function integral", sfsfi, n);

  std::vector<double> positions;
  positions.reserve(3 * (N + S));
  for (const auto &r : s.nodalRelativePosition)
    for (int d = 0; d < 3; ++d) positions.push_back(r(d));
  for (const auto &r : s.singleInterfaceNodePositions)
    for (int d = 0; d < 3; ++d) positions.push_back(r(d));
  writeVector(file, "nodal relative position", positions);

  // Three rows per node, interface nodes behind the N ordinary ones: with N = 100, interface node
  // 2 starts at row 3 · 102 = 306. A node without a matrix keeps its zero rows, so row numbers
  // still match the positions.
  auto nodalRows = [&](const std::vector<talvix::Mat3xV> &nodal, const std::vector<talvix::Mat3xV> &interfaces, const std::string &what) {
    Rows R = zeroRows(3 * (N + S), n);
    for (size_t k = 0; k < nodal.size() && static_cast<int>(k) < N; ++k) {
      requireColumns(nodal[k].cols(), n, what + " of node index " + std::to_string(k));
      copyRows(nodal[k], 3, R, 3 * static_cast<int>(k));
    }
    for (size_t k = 0; k < interfaces.size() && static_cast<int>(k) < S; ++k) {
      requireColumns(interfaces[k].cols(), n, what + " of single interface node " + std::to_string(k));
      copyRows(interfaces[k], 3, R, 3 * (N + static_cast<int>(k)));
    }
    return R;
  };
  writeRows(file, "nodal shape matrix of translation",
            nodalRows(s.nodalShapeMatrixOfTranslation, s.singleInterfaceNodeTranslationShapes, "the translation shape matrix"), n);
  // With interface nodes present the dataset is written even if the ordinary nodes have no
  // rotation matrices; their rows are then zero.
  if (!s.nodalShapeMatrixOfRotation.empty() || S > 0)
    writeRows(file, "nodal shape matrix of rotation",
              nodalRows(s.nodalShapeMatrixOfRotation, s.singleInterfaceNodeRotationShapes, "the rotation shape matrix"), n);
  if (!s.nodalStressMatrix.empty() || S > 0) {
    Rows R = zeroRows(6 * (N + S), n);
    for (size_t k = 0; k < s.nodalStressMatrix.size() && static_cast<int>(k) < N; ++k) {
      requireColumns(s.nodalStressMatrix[k].cols(), n, "the stress matrix of node index " + std::to_string(k));
      copyRows(s.nodalStressMatrix[k], 6, R, 6 * static_cast<int>(k));
    }
    writeRows(file, "nodal stress matrix", R, n);
  }
  if (!s.glimraIndices.empty()) writeVector(file, "glimra indices", s.glimraIndices);
  // Same order as the positions and shape matrices, so entry k names the node of rows 3k to 3k + 2
  // there.
  std::vector<int> numbers = s.nodeNumbers;
  numbers.insert(numbers.end(), s.singleInterfaceNodeNumbers.begin(), s.singleInterfaceNodeNumbers.end());
  writeVector(file, "node numbers", numbers);
}

// The series library keeps a hidden lock file beside every data file; the temporary
// name's is ours alone and goes with it.
void removeLockFileOf(const boost::filesystem::path &p) {
  // The error code keeps remove from throwing, so a lock file that cannot be deleted does not fail
  // the export. For a.h5 the name is .a.h5.lock in the same folder.
  boost::system::error_code ec;
  boost::filesystem::remove(p.parent_path() / ("." + p.filename().string() + ".lock"), ec);
}

} // namespace

// The ending is compared with case: body becomes body.h5, body.h5 stays, body.H5 becomes
// body.H5.h5. An empty name gets no ending, so that the writer can still recognise and refuse it.
std::string inputDataFileNameOf(const std::string &fieldText) {
  std::string name = unquoted(fieldText);
  if (name.empty()) return name;
  if (name.size() < 3 || name.compare(name.size() - 3, 3, ".h5") != 0) name += ".h5";
  return name;
}

void writeInputDataFile(const FlexibleBodyToolState &state, const std::string &fileName) {
  if (fileName.empty()) throw std::runtime_error("No input data file name given: nothing is written.");
  // Refused before a temporary is created, so nothing on disk changes.
  if (state.shapeFunctionIntegral.cols() == 0)
    throw std::runtime_error("The flexible body has no modal coordinates: " + fileName + " is not written.");
  // Made absolute so that the path has a folder even for a bare file name; the lock file and the
  // folder sync are derived from it.
  const boost::filesystem::path target = boost::filesystem::absolute(fileName);
  // A private name beside the target in the scheme of every replacing writer (locked while
  // it is written; what killed writers left there is removed first), replaced by the series
  // file written under it, which is synced before its rename there.
  JorvakFileReplacement::ReplacementTemporary temporary;
  if (const int err = temporary.create(target.string(), 0666))
    throw std::runtime_error(fileName + ": the input data file could not be written: " + std::strerror(err));
  const boost::filesystem::path written = temporary.path();
  try {
    {
      H5::File file(written, H5::File::write);
      writeDatasets(state, file);
      // Closed here, checked: the last writes happen at the close, and a file whose close
      // failed (a full disk) must not replace the old one.
      file.close();
      // Direct write: the rename that publishes the locked temporary written whole above.
      boost::filesystem::rename(written, target);
      // Follows the rename directly: from here on the data live under the target name, no longer
      // under the temporary one.
      temporary.renamed();
      JorvakFileReplacement::syncFolderOf(target.string());
    }
    removeLockFileOf(written);
  } catch (const std::exception &e) {
    // The inner block has ended by now, so the H5 file object is already destroyed when its name
    // and lock file are removed. The new exception puts the file name in front of the cause.
    temporary.removeName();
    removeLockFileOf(written);
    throw std::runtime_error(fileName + ": the input data file could not be written: " + e.what());
  }
}

} // namespace JorvakGUI
