// Reads a square matrix A and a right-hand side B in the bracketed matrix format from a
// file, solves A·X = B by LU decomposition and prints X and the residual max|A·X - B|.
//
//   solve-linear-system FILE
//
// The file holds the matrix and then the right-hand side, for example
//   [4, -2, 1; -2, 4, -2; 1, -2, 4]
//   [11; -16; 17]
// The right-hand side may have several columns. Exit status: 0 on success, 1 for bad
// input or a singular matrix, 2 for a wrong command line.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "matrix/general_matrix.h"
#include "matrix/linear_algebra.h"
#include "matrix/matrix_reader.h"
#include "matrix/matrix_writer.h"
#include "matrix/square_matrix.h"
#include "xmlhelper/program_help.h"

namespace {

// Bad input: the message names the file, the line where it applies and what is wrong.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SystemFile {
 public:
  explicit SystemFile(std::string path) : path_(std::move(path)) {
    std::ifstream file(path_, std::ios::binary);
    if (!file) throw InputError(path_ + ": cannot open the file: " + std::strerror(errno));
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad()) throw InputError(path_ + ": cannot read the file");
    text_ = content.str();
    in_.str(text_);
  }

  // Reads the next matrix; what names it in messages ("the matrix", "the right-hand side").
  // start receives the position where its text begins.
  talvix::Mat read(const std::string& what, std::size_t& start) {
    skipWhiteSpace();
    start = position();
    if (in_.peek() == std::char_traits<char>::eof())
      throw InputError(where(start) + "the file ends where " + what + " should start");
    talvix::Mat A;
    try {
      in_ >> A;
    } catch (const std::runtime_error& e) {
      throw InputError(describeFailure(e.what(), what, start));
    }
    return A;
  }

  // Fails when anything but white space follows the values read so far.
  void expectEnd() {
    skipWhiteSpace();
    if (in_.peek() == std::char_traits<char>::eof()) return;
    const std::size_t at = position();
    const std::string rest = text_.substr(at, text_.find('\n', at) - at);
    throw InputError(where(at) + "unexpected text after the right-hand side: \"" + rest + "\"");
  }

  // "FILE:LINE: " for a position in the text.
  std::string where(std::size_t at) const {
    at = std::min(at, text_.size());
    const auto line = 1 + std::count(text_.begin(), text_.begin() + static_cast<long>(at), '\n');
    return path_ + ":" + std::to_string(line) + ": ";
  }

  std::size_t position() {
    in_.clear(in_.rdstate() & ~std::ios::eofbit);
    const auto at = in_.tellg();
    return at < 0 ? text_.size() : static_cast<std::size_t>(at);
  }

  const std::string& path() const { return path_; }

 private:
  void skipWhiteSpace() {
    while (std::isspace(in_.peek())) in_.get();
  }

  // The reader's parse message ends with the text it did not parse, which runs to the
  // end of the file: it tells where the reader gave up. Other messages (rows of different
  // length) apply to the value that starts at start.
  std::string describeFailure(const std::string& message, const std::string& what,
                              std::size_t start) const {
    const std::size_t lineFeed = message.find('\n');
    if (lineFeed != std::string::npos) {
      const std::string rest = message.substr(lineFeed + 1);
      if (rest.size() <= text_.size() &&
          text_.compare(text_.size() - rest.size(), rest.size(), rest) == 0) {
        const std::size_t at = text_.size() - rest.size();
        if (rest.find_first_not_of(" \t\r\n") == std::string::npos)
          return where(at) + "the file ends inside " + what;
        return where(at) + what + " is not valid matrix text; reading stopped before \"" +
               rest.substr(0, rest.find('\n')) + "\"";
      }
    }
    return where(start) + "cannot read " + what + ": " + message;
  }

  std::string path_;
  std::string text_;
  std::istringstream in_;
};

std::string shape(const talvix::Mat& A) {
  return std::to_string(A.rows()) + "x" + std::to_string(A.cols());
}

// Refuses NaN and infinite elements, which LAPACK would carry into the solution.
void checkFinite(const talvix::Mat& A, const std::string& what, const std::string& where) {
  for (int j = 0; j < A.cols(); ++j)
    for (int i = 0; i < A.rows(); ++i)
      if (!std::isfinite(A(i, j)))
        throw InputError(where + "element (" + std::to_string(i + 1) + ", " +
                         std::to_string(j + 1) + ") of " + what + " is not a finite number");
}

std::string number(double x) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.17g", x);
  return buffer;
}

talvix::Mat solve(const talvix::SqrMat& A, const talvix::Mat& B, const std::string& where) {
  try {
    return talvix::slvLU(A, B);
  } catch (const std::runtime_error& e) {
    throw InputError(where + "the matrix is singular, the system has no unique solution (" +
                     e.what() + ")");
  }
}

int run(const std::string& path) {
  SystemFile file(path);
  std::size_t matrixStart = 0, rhsStart = 0;
  const talvix::Mat A = file.read("the matrix", matrixStart);
  const talvix::Mat B = file.read("the right-hand side", rhsStart);
  const std::string atMatrix = file.where(matrixStart), atRhs = file.where(rhsStart);
  file.expectEnd();

  if (A.rows() == 0) throw InputError(atMatrix + "the matrix is empty");
  if (A.rows() != A.cols())
    throw InputError(atMatrix + "the matrix is " + shape(A) + "; a square matrix is needed");
  if (B.rows() != A.rows() || B.cols() == 0)
    throw InputError(atRhs + "the right-hand side is " + shape(B) + "; the " + shape(A) +
                     " matrix needs " + std::to_string(A.rows()) + " rows and at least one column");
  checkFinite(A, "the matrix", atMatrix);
  checkFinite(B, "the right-hand side", atRhs);

  talvix::SqrMat S;
  S <<= A;
  const talvix::Mat X = solve(S, B, atMatrix);

  const int n = A.rows(), k = B.cols();
  double residual = 0;
  for (int c = 0; c < k; ++c)
    for (int i = 0; i < n; ++i) {
      double r = -B(i, c);
      for (int j = 0; j < n; ++j) r += A(i, j) * X(j, c);
      residual = std::max(residual, std::fabs(r));
    }

  std::cout << "solution x:\n" << X << '\n';
  std::cout << "residual max|A*x - b| = " << number(residual) << '\n';
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char usage[] =
      "usage: solve-linear-system FILE\n"
      "FILE holds a square matrix and a right-hand side, e.g. "
      "\"[4, -2; -2, 4] [2; 2]\"\n";
  if (Plexary::asksForHelp(argc, argv)) {
    std::cout << usage;
    return 0;
  }
  if (argc != 2) {
    std::cerr << usage;
    return 2;
  }
  try {
    return run(argv[1]);
  } catch (const std::exception& e) {
    std::cerr << "solve-linear-system: " << e.what() << '\n';
    return 1;
  }
}
