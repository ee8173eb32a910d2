#include "editor/flexiblebodytool/core/matrix_text.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace JorvakGUI {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The numbers of one line, in order; a non-number is an error naming file and line.
void readLineNumbers(const std::string &line, const std::string &fileName, int lineNumber, std::vector<double> &out) {
  const char *p = line.c_str();
  const char *end = p + line.size();
  while (true) {
    while (p < end && isBlank(*p)) ++p;
    if (p >= end) return;
    char *stop = nullptr;
    errno = 0;
    const double v = std::strtod(p, &stop);
    // strtod accepts "nan", "inf" and hexadecimal floats: the format has decimal numbers only.
    const bool decimal = stop != p && (*p == '-' || *p == '+' || *p == '.' || (*p >= '0' && *p <= '9')) &&
                         std::string(p, static_cast<const char *>(stop)).find_first_of("xXnNiI") == std::string::npos;
    // A number beyond the range of a double would be read as infinite.
    const bool overflow = errno == ERANGE && std::fabs(v) > 1;
    if (!decimal || overflow || (stop < end && !isBlank(*stop) && *stop != ',' && *stop != ';')) {
      const char *wordEnd = p;
      while (wordEnd < end && !isBlank(*wordEnd) && *wordEnd != ',' && *wordEnd != ';') ++wordEnd;
      throw std::runtime_error(fileName + ":" + std::to_string(lineNumber) + ": '" + std::string(p, wordEnd) +
                               "' is not a number (expected decimal numbers separated by blanks, ',' or ';')" +
                               (overflow ? std::string(": it lies beyond the range of a double") : std::string()));
    }
    out.push_back(v);
    p = stop;
    if (p < end && (*p == ',' || *p == ';')) ++p;
  }
}

} // namespace

talvix::MatV readMat(const std::string &fileName) {
  std::ifstream file(fileName, std::ios::binary);
  if (!file) throw std::runtime_error(fileName + ": cannot be opened");
  std::vector<double> numbers;
  std::string line;
  int rows = 0, cols = 0;
  while (std::getline(file, line)) {
    // getline drops the LF; a last line without one is read as well, and an empty text
    // after the last LF is no line.
    const size_t before = numbers.size();
    readLineNumbers(line, fileName, rows + 1, numbers);
    if (rows == 0) cols = static_cast<int>(numbers.size() - before);
    ++rows;
  }
  if (cols == 0) cols = 1;
  talvix::MatV A(rows, cols);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const size_t k = static_cast<size_t>(r) * cols + c;
      A(r, c) = k < numbers.size() ? numbers[k] : 0;
    }
  return A;
}

namespace {

template <class Sparse> void fillCompressed(const RowAssembly &rows, Sparse &A) {
  int p = 0;
  A.Ip()[0] = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    for (const auto &[column, value] : rows[r]) {
      A.Jp()[p] = column;
      A()[p] = value;
      ++p;
    }
    A.Ip()[r + 1] = p;
  }
}

int entryCount(const RowAssembly &rows) {
  long long k = 0;
  for (const auto &row : rows) k += static_cast<long long>(row.size());
  if (k > 2147483647LL) throw std::runtime_error("sparse matrix: more than 2^31 - 1 entries");
  return static_cast<int>(k);
}

} // namespace

talvix::SymSparseMat createSymSparseMat(const RowAssembly &rows) {
  talvix::SymSparseMat A(static_cast<int>(rows.size()), entryCount(rows), talvix::NONINIT);
  fillCompressed(rows, A);
  return A;
}

talvix::SparseMat createSparseMat(const RowAssembly &rows, int columns) {
  talvix::SparseMat A(static_cast<int>(rows.size()), columns, entryCount(rows), talvix::NONINIT);
  fillCompressed(rows, A);
  return A;
}

} // namespace JorvakGUI
