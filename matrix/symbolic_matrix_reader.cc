// Nested rows of symbolic elements read from a stream, for the matrix readers.

#include "matrix/symbolic_matrix_text.h"

#include <stdexcept>
#include <string>

namespace talvix {

namespace {

// Clears skipws while the guard lives; the saved flags come back on every way out.
class NoSkipWs {
public:
  explicit NoSkipWs(std::istream &s) : _s(s), _flags(s.flags()) { s.unsetf(std::ios_base::skipws); }
  ~NoSkipWs() { _s.flags(_flags); }
  NoSkipWs(const NoSkipWs &) = delete;
  NoSkipWs &operator=(const NoSkipWs &) = delete;

private:
  std::istream &_s;
  std::ios_base::fmtflags _flags;
};

template <class T> std::vector<std::vector<T>> readSymbolicRows(std::istream &s) {
  NoSkipWs noSkipWs(s);
  // Consumes the examined characters also when building an element throws.
  StreamCharIterator::Source source(s);
  StreamCharIterator first(source);
  const StreamCharIterator last;
  std::vector<std::vector<T>> rows;
  resetSymbolicTextDepth();
  if (!parseNestedRows(first, last, getStreamQiRule<T>(), rows))
    throw std::runtime_error(
        "The stream does not contain a valid scalar, vector or matrix expression. Not parsed content of stream:\n" +
        source.drain());
  source.finish();
  return rows;
}

} // namespace

template <>
std::vector<std::vector<SymbolicExpression>> readNestedRows<SymbolicExpression>(std::istream &s) {
  return readSymbolicRows<SymbolicExpression>(s);
}

template <>
std::vector<std::vector<IndependentVariable>> readNestedRows<IndependentVariable>(std::istream &s) {
  return readSymbolicRows<IndependentVariable>(s);
}

} // namespace talvix
