#ifndef TALVIX_TEXT_GRAMMAR_H
#define TALVIX_TEXT_GRAMMAR_H

// The bracketed text format of scalars, vectors and matrices.
//
//   «3.5»                        a single scalar: one row of one element
//   «[1, 2; 3, 4]»               rows separated by ";" or a line end,
//   «[1 2, 3]»                   elements by "," (blanks around it allowed) or blanks
//   «[]»                         no rows
//   «(1+-2*i)»                   a complex scalar, 1 - 2i
//
// Written forms: «[1.0e00, 2.0e00; 3.0e00, 4.0e00]»; doubles in scientific form with the
// fewest digits that read back to the same double (matrix/number_text.h).
//
// The scalar rules are Boost.Spirit rules shared by every reader and writer: built once
// per process (thread-safe first use), only read afterwards, so any number of threads may
// parse and generate with them at once, each on its own stream. No rule skips white
// space by itself; the matrix grammar says where white space may stand.
//
// Further specialisations of the two getters for the symbolic element types are defined
// beside the text form of symbolic expressions.

#include "matrix/number_text.h"

#include <boost/spirit/include/karma.hpp>
#include <boost/spirit/include/qi.hpp>
#include <boost/spirit/include/support_istream_iterator.hpp>

#include <complex>
#include <cstddef>
#include <istream>
#include <iterator>
#include <string>
#include <vector>
#include "matrix/export.h"

namespace talvix {

using QiIterator = boost::spirit::basic_istream_iterator<char>;
using KarmaIterator = std::ostream_iterator<char>;

// The shared parser rule of one scalar of type T (defined for double, int, long and
// std::complex<double>). A rule that does not match reports no match and throws nothing.
template <class T> TALVIX_EXPORT boost::spirit::qi::rule<QiIterator, T()> &getBoostSpiritQiRule();

// The shared generator rule of one scalar of type T (same types). Writes every value and
// reports success; it does not look at the state of the stream it writes to.
template <class T> TALVIX_EXPORT boost::spirit::karma::rule<KarmaIterator, T()> &getBoostSpiritKarmaRule();

template <> boost::spirit::qi::rule<QiIterator, double()> &getBoostSpiritQiRule<double>();
template <> boost::spirit::qi::rule<QiIterator, int()> &getBoostSpiritQiRule<int>();
template <> boost::spirit::qi::rule<QiIterator, long()> &getBoostSpiritQiRule<long>();
template <> boost::spirit::qi::rule<QiIterator, std::complex<double>()> &getBoostSpiritQiRule<std::complex<double>>();
template <> boost::spirit::karma::rule<KarmaIterator, double()> &getBoostSpiritKarmaRule<double>();
template <> boost::spirit::karma::rule<KarmaIterator, int()> &getBoostSpiritKarmaRule<int>();
template <> boost::spirit::karma::rule<KarmaIterator, long()> &getBoostSpiritKarmaRule<long>();
template <> boost::spirit::karma::rule<KarmaIterator, std::complex<double>()> &
getBoostSpiritKarmaRule<std::complex<double>>();

// An iterator over the characters of an input stream for the parsers of the readers.
//
// Observable behaviour, as with a multi-pass iterator over std::istream: a character is
// consumed from the stream when the parse first examines it (or steps over it) and is never
// put back; the examined ones stay available to the iterators for backtracking; after each
// step the next character is looked at (not consumed), so the stream's end-of-file state is
// set as soon as the examined text reaches the end of the input; a stream that is not good
// at the start gets the fail state and looks empty.
//
// For speed the characters of the stream buffer's current get area are copied in one go
// and the stream is advanced over the examined ones only when the area is used up or the
// parse ends (Source::finish, Source::drain, or the destruction of the Source at the
// latest); nothing else may read the stream while the Source lives. The
// fast path of a step or a dereference is one comparison with the examined frontier.
#define TALVIX_TEXT_INLINE inline __attribute__((always_inline))

class TALVIX_EXPORT StreamCharIterator {
public:
  // The shared state of all iterators over one stream; lives for one parse.
  class Source {
  public:
    explicit Source(std::istream &s);
    // Consumes the examined characters (finish), if not done yet.
    ~Source();
    Source(const Source &) = delete;
    Source &operator=(const Source &) = delete;

    // Consumes the examined characters from the stream; later calls do nothing more.
    void finish();
    // Consumes the examined characters and returns everything the stream's buffer still
    // holds after them, read to its end.
    std::string drain();

  private:
    friend class StreamCharIterator;

    // Makes character p available (copying the next get area) and returns false at the
    // end of the input. Requires every character copied so far to be examined.
    bool fetch(std::size_t p);
    // Advances the stream over the copied characters [_taken, upTo).
    void consume(std::size_t upTo);

    // Examines character p (the frontier); '\0' at the end of the input.
    TALVIX_TEXT_INLINE char examine(std::size_t p) {
      if (p >= _text.size() && !fetch(p)) return '\0';
      _examined = p + 1;
      return _text[p];
    }
    // Whether there is a character at p.
    TALVIX_TEXT_INLINE bool has(std::size_t p) { return p < _text.size() || fetch(p); }

    std::istream &_stream;
    std::streambuf *_buf;
    std::string _text;         // characters copied from the stream, in order
    std::size_t _examined = 0; // [0, _examined) examined
    std::size_t _taken = 0;    // [0, _taken) consumed from the stream
    bool _fromArea = false;    // [_taken, size) copied from the get area (else one sgetc'd character)
    bool _atEnd = false;
  };

  using iterator_category = std::random_access_iterator_tag; // distances cost O(1)
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char *;
  using reference = char;

  StreamCharIterator() = default; // the end iterator
  explicit StreamCharIterator(Source &src) : _src(&src) {}

  // Characters from the start of the parse to this position.
  std::size_t position() const { return _pos; }

  TALVIX_TEXT_INLINE char operator*() const { return _pos < _src->_examined ? _src->_text[_pos] : _src->examine(_pos); }
  TALVIX_TEXT_INLINE StreamCharIterator &operator++() {
    if (++_pos >= _src->_examined) {
      if (_pos > _src->_examined) _src->examine(_pos - 1); // stepping over a character never examined
      _src->has(_pos); // look at what follows
    }
    return *this;
  }
  StreamCharIterator operator++(int) {
    StreamCharIterator old = *this;
    ++*this;
    return old;
  }
  TALVIX_TEXT_INLINE bool operator==(const StreamCharIterator &o) const {
    const bool e = atEnd(), oe = o.atEnd();
    return (e || oe) ? e == oe : _pos == o._pos;
  }
  TALVIX_TEXT_INLINE bool operator!=(const StreamCharIterator &o) const { return !(*this == o); }

  // Distances and moves between positions over the same stream; the distance to the end
  // iterator is not known (nothing in the grammar asks for it);
  // moving forward over characters never examined takes them one at a time.
  difference_type operator-(const StreamCharIterator &o) const {
    return static_cast<difference_type>(_pos) - static_cast<difference_type>(o._pos);
  }
  StreamCharIterator &operator+=(difference_type n) {
    if (n < 0) {
      _pos -= static_cast<std::size_t>(-n);
    } else {
      while (n-- > 0) ++*this;
    }
    return *this;
  }
  StreamCharIterator &operator-=(difference_type n) { return *this += -n; }
  StreamCharIterator operator+(difference_type n) const { return StreamCharIterator(*this) += n; }
  StreamCharIterator operator-(difference_type n) const { return StreamCharIterator(*this) += -n; }
  StreamCharIterator &operator--() {
    --_pos;
    return *this;
  }
  StreamCharIterator operator--(int) {
    StreamCharIterator old = *this;
    --_pos;
    return old;
  }
  char operator[](difference_type n) const { return *(*this + n); }
  bool operator<(const StreamCharIterator &o) const { return *this - o < 0; }
  bool operator>(const StreamCharIterator &o) const { return o < *this; }
  bool operator<=(const StreamCharIterator &o) const { return !(o < *this); }
  bool operator>=(const StreamCharIterator &o) const { return !(*this < o); }

private:
  TALVIX_TEXT_INLINE bool atEnd() const { return !_src || !_src->has(_pos); }

  Source *_src = nullptr;
  std::size_t _pos = 0;
};

#undef TALVIX_TEXT_INLINE

// Position of an iterator in the text it reads, for messages: known for the stream
// iterator of the readers, not for others.
template <class Iterator> std::size_t textOffset(const Iterator &) { return NumberOutOfRange::npos; }
inline std::size_t textOffset(const StreamCharIterator &it) { return it.position(); }

// The parser of one double (the syntax and values of scanDouble in matrix/number_text.h):
// correctly rounded; a number beyond the largest double throws NumberOutOfRange with its
// position in the text when the iterator knows it.
struct DoubleTextParser : boost::spirit::qi::primitive_parser<DoubleTextParser> {
  template <class Context, class Iterator> struct attribute {
    using type = double;
  };
  template <class Iterator, class Context, class Skipper, class Attribute>
  bool parse(Iterator &first, const Iterator &last, Context &, const Skipper &skipper, Attribute &attr) const {
    boost::spirit::qi::skip_over(first, last, skipper);
    double v;
    if (!scanDouble(first, last, v, textOffset(first))) return false;
    boost::spirit::traits::assign_to(v, attr);
    return true;
  }
  template <class Context> boost::spirit::info what(Context &) const { return boost::spirit::info("double"); }
};

// The generator of one double: the text of writeDouble (matrix/number_text.h).
struct DoubleTextGenerator : boost::spirit::karma::primitive_generator<DoubleTextGenerator> {
  template <class Context, class Unused> struct attribute {
    using type = double;
  };
  template <class OutputIterator, class Context, class Delimiter, class Attribute>
  static bool generate(OutputIterator &sink, Context &context, const Delimiter &d, const Attribute &attr) {
    char buf[maxDoubleTextLength + 1];
    *writeDouble(buf, boost::spirit::traits::extract_from<double>(attr, context)) = '\0';
    return boost::spirit::karma::detail::string_generate(sink, buf) && boost::spirit::karma::delimit_out(sink, d);
  }
  template <class Context> boost::spirit::info what(Context &) const { return boost::spirit::info("double"); }
};

// The scalar rules of the readers over StreamCharIterator: the same definitions as
// getBoostSpiritQiRule<T>(), shared and built once per process.
template <class T> TALVIX_EXPORT boost::spirit::qi::rule<StreamCharIterator, T()> &getStreamQiRule();
template <> boost::spirit::qi::rule<StreamCharIterator, double()> &getStreamQiRule<double>();
template <> boost::spirit::qi::rule<StreamCharIterator, int()> &getStreamQiRule<int>();
template <> boost::spirit::qi::rule<StreamCharIterator, long()> &getStreamQiRule<long>();
template <> boost::spirit::qi::rule<StreamCharIterator, std::complex<double>()> &
getStreamQiRule<std::complex<double>>();

// Nested rows (std::vector<std::vector<T>>): a matrix read from text before it is given a
// shape; rows in text order, each the elements of one row in column order, rows not
// necessarily of equal length.
//
// The matrix grammar over the scalar rule `scalar`, assembled for this call. Parses the
// matrix rule at `first` (single scalar, else bracketed rows) with parsing-expression
// semantics (greedy repetitions, first matching alternative, no revisiting) and no
// skipper. On a match `rows` holds the nested rows and `first` stands right after the
// match; the input need not end there. Repetitions are loops: no recursion, whatever the
// size of the input. Throws nothing of its own.
template <class Iterator, class T>
bool parseNestedRows(Iterator &first, const Iterator &last, const boost::spirit::qi::rule<Iterator, T()> &scalar,
                     std::vector<std::vector<T>> &rows) {
  namespace qi = boost::spirit::qi;
  // Character classes: blanks, white space ("C" locale isspace), line ends.
  // (deep copies: an expression kept in a variable must not refer to temporaries)
  const auto blank = boost::proto::deep_copy(qi::lit(' ') | qi::lit('\t'));
  const auto white = boost::proto::deep_copy(qi::lit(' ') | qi::lit('\t') | qi::lit('\n') | qi::lit('\v') |
                                             qi::lit('\f') | qi::lit('\r'));
  const auto lineEnd = boost::proto::deep_copy(qi::lit("\r\n") | qi::lit('\r') | qi::lit('\n'));

  // Element separator: "," with blanks around it, or one or more blanks.
  const qi::rule<Iterator> elementSeparator = (*blank >> ',' >> *blank) | +blank;
  // Row separator: exactly one ";" or one line end, with blanks around it.
  const qi::rule<Iterator> rowSeparator = *blank >> (qi::lit(';') | lineEnd) >> *blank;

  // A separator not followed by another element or row is given back by the list.
  const qi::rule<Iterator, std::vector<T>()> row = scalar % elementSeparator;
  const qi::rule<Iterator, std::vector<std::vector<T>>()> bracket = *white >> '[' >> *white >> -(row % rowSeparator) >> *white >> ']';
  const qi::rule<Iterator, T()> singleScalar = *white >> scalar;

  // Matrix rule: the single scalar, and if it does not match, the bracketed rows.
  T value;
  Iterator start = first;
  if (qi::parse(first, last, singleScalar, value)) {
    rows.assign(1, std::vector<T>(1, std::move(value)));
    return true;
  }
  first = start;
  rows.clear();
  return qi::parse(first, last, bracket, rows);
}

// Clears skipws of a stream for one read and restores all its format flags on every way
// out (normal or by exception).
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

// The reading step shared by the matrix readers: clears skipws for the read (the format
// flags are restored on every way out), parses one matrix of element type T (double, int
// or std::complex<double>) from `s` into nested rows and returns them. Text that does not
// match throws std::runtime_error "The stream does not contain a valid scalar, vector or
// matrix expression. Not parsed content of stream:\n" followed by what the stream's buffer
// still held after the examined characters (read to its end); a number beyond the largest
// double throws NumberOutOfRange with its position in the read text. Examined characters are
// consumed; after a match the stream stands right after it.
template <class T> TALVIX_EXPORT std::vector<std::vector<T>> readNestedRows(std::istream &s);
extern template std::vector<std::vector<double>> readNestedRows<double>(std::istream &s);
extern template std::vector<std::vector<int>> readNestedRows<int>(std::istream &s);
extern template std::vector<std::vector<std::complex<double>>> readNestedRows<std::complex<double>>(std::istream &s);

} // namespace talvix

#endif
