/*
 * Reads bracketed matrix text from an input stream into nested rows, and supplies the shared
 * scalar rules for parsing and writing. Each rule lives in a function-local static, so the first
 * call builds it and later calls return the same object. In a read, readNestedRows sets up a
 * Source that copies characters out of the stream buffer, and the parser examines them through
 * iterators. The stream itself advances separately, in consume, so fetch must let that catch up
 * with the copied text before it copies more.
 */
#include "matrix/text_grammar.h"

#include "matrix/symbolic_text.h"

#include <boost/phoenix/core.hpp>
#include <boost/phoenix/operator.hpp>
#include <boost/phoenix/object/construct.hpp>
#include <boost/phoenix/bind/bind_function.hpp>

#include <algorithm>
#include <stdexcept>

namespace talvix {

namespace qi = boost::spirit::qi;
namespace karma = boost::spirit::karma;

namespace {

// The scalar parser rules over one iterator type; each built on first use.
template <class Iterator> qi::rule<Iterator, double()> &doubleRule() {
  static qi::rule<Iterator, double()> rule = DoubleTextParser();
  return rule;
}

template <class Iterator> qi::rule<Iterator, int()> &intRule() {
  // Needs at least one digit and sets no upper limit on their number; a value outside the range of
  // int is a mismatch, not a wrapped result.
  static qi::rule<Iterator, int()> rule = qi::int_parser<int, 10, 1, -1>();
  return rule;
}

template <class Iterator> qi::rule<Iterator, long()> &longRule() {
  static qi::rule<Iterator, long()> rule = qi::int_parser<long, 10, 1, -1>();
  return rule;
}

// "(" real "+" real "*i)", no white space inside; a negative imaginary part keeps its own
// sign after the "+".
template <class Iterator> qi::rule<Iterator, std::complex<double>()> &complexRule() {
  static qi::rule<Iterator, std::complex<double>()> rule = [] {
    namespace phx = boost::phoenix;
    qi::rule<Iterator, std::complex<double>()> r;
    const qi::rule<Iterator, double()> &real = doubleRule<Iterator>();
    // The expression holds real by reference, which works because that rule is a static too. With
    // a semantic action present, the action must set _val itself: "(1+-2*i)" hands it 1 and -2.
    r = (qi::lit('(') >> real >> qi::lit('+') >> real >> qi::lit("*i)"))
        [qi::_val = phx::construct<std::complex<double>>(qi::_1, qi::_2)];
    return r;
  }();
  return rule;
}

// std::complex::real is overloaded, so its bare address would be ambiguous in phx::bind; these
// wrappers have one signature each.
double realPart(const std::complex<double> &z) { return z.real(); }
double imagPart(const std::complex<double> &z) { return z.imag(); }

} // namespace

template <> qi::rule<QiIterator, double()> &getBoostSpiritQiRule<double>() { return doubleRule<QiIterator>(); }
template <> qi::rule<QiIterator, int()> &getBoostSpiritQiRule<int>() { return intRule<QiIterator>(); }
template <> qi::rule<QiIterator, long()> &getBoostSpiritQiRule<long>() { return longRule<QiIterator>(); }
template <> qi::rule<QiIterator, std::complex<double>()> &getBoostSpiritQiRule<std::complex<double>>() {
  return complexRule<QiIterator>();
}

template <> qi::rule<StreamCharIterator, double()> &getStreamQiRule<double>() { return doubleRule<StreamCharIterator>(); }
template <> qi::rule<StreamCharIterator, int()> &getStreamQiRule<int>() { return intRule<StreamCharIterator>(); }
template <> qi::rule<StreamCharIterator, long()> &getStreamQiRule<long>() { return longRule<StreamCharIterator>(); }
template <> qi::rule<StreamCharIterator, std::complex<double>()> &getStreamQiRule<std::complex<double>>() {
  return complexRule<StreamCharIterator>();
}

template <> karma::rule<KarmaIterator, double()> &getBoostSpiritKarmaRule<double>() {
  static karma::rule<KarmaIterator, double()> rule = DoubleTextGenerator();
  return rule;
}

template <> karma::rule<KarmaIterator, int()> &getBoostSpiritKarmaRule<int>() {
  static karma::rule<KarmaIterator, int()> rule = karma::int_generator<int, 10, false>();
  return rule;
}

template <> karma::rule<KarmaIterator, long()> &getBoostSpiritKarmaRule<long>() {
  static karma::rule<KarmaIterator, long()> rule = karma::int_generator<long, 10, false>();
  return rule;
}

template <> karma::rule<KarmaIterator, std::complex<double>()> &getBoostSpiritKarmaRule<std::complex<double>>() {
  static karma::rule<KarmaIterator, std::complex<double>()> rule = [] {
    namespace phx = boost::phoenix;
    karma::rule<KarmaIterator, std::complex<double>()> r;
    const karma::rule<KarmaIterator, double()> &real = getBoostSpiritKarmaRule<double>();
    // Each action runs before its generator and hands it one part of the value. The "+" is written
    // even before a negative imaginary part, which is the form complexRule expects.
    r = karma::lit('(') << real[karma::_1 = phx::bind(&realPart, karma::_val)] << karma::lit('+')
                        << real[karma::_1 = phx::bind(&imagPart, karma::_val)] << karma::lit("*i)");
    return r;
  }();
  return rule;
}

namespace {

// Access to the get area of a stream buffer (protected members of std::streambuf).
struct GetArea : std::streambuf {
  // Naming the member through GetArea satisfies the protected access check, while the resulting
  // pointer has the base class type and so applies to any stream buffer.
  static char *begin(std::streambuf *b) { return (b->*(&GetArea::gptr))(); }
  static char *end(std::streambuf *b) { return (b->*(&GetArea::egptr))(); }
  static void advance(std::streambuf *b, int n) { (b->*(&GetArea::gbump))(n); }
};

using Traits = std::char_traits<char>;

} // namespace

StreamCharIterator::Source::Source(std::istream &s) : _stream(s), _buf(s.rdbuf()) {
  // Like the first peek of a multi-pass iterator: flushes a tied stream, and a stream that
  // is not good gets the fail state and yields nothing.
  const std::istream::sentry ok(s, true);
  if (!ok || !_buf) {
    s.setstate(std::ios_base::failbit);
    // With this set, fetch returns before it touches _buf, which may be null here.
    _atEnd = true;
  } else {
    // Looks at the first character without consuming it, so empty input sets the end-of-file state
    // at once.
    has(0);
  }
}

void StreamCharIterator::Source::consume(std::size_t upTo) {
  // Makes repeated calls harmless: _taken only grows, and finish may run again from drain or the
  // destructor.
  if (upTo <= _taken) return;
  const std::size_t n = upTo - _taken;
  if (_fromArea) {
    GetArea::advance(_buf, static_cast<int>(n));
  } else {
    for (std::size_t i = 0; i < n; ++i) _buf->sbumpc();
  }
  _taken = upTo;
}

bool StreamCharIterator::Source::fetch(std::size_t p) {
  while (p >= _text.size()) {
    if (_atEnd) return false;
    consume(_text.size()); // every copied character has been examined by now
    // Peeks, refilling the buffer if needed. Without the preceding consume it would return a
    // character that is already in _text, which would then be copied twice.
    const auto c = _buf->sgetc();
    if (Traits::eq_int_type(c, Traits::eof())) {
      // Set before setstate, which can throw if the stream has exceptions enabled for eofbit; the
      // end is then already recorded.
      _atEnd = true;
      _stream.setstate(std::ios_base::eofbit);
      return false;
    }
    const char *first = GetArea::begin(_buf), *last = GetArea::end(_buf);
    // A buffer may deliver a character without exposing it in its get area; the bulk copy is used
    // only if the area starts with the character just peeked.
    _fromArea = first && first < last && Traits::eq_int_type(Traits::to_int_type(*first), c);
    if (_fromArea) {
      // At most INT_MAX characters per area, so that the advance fits gbump.
      const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(last - first), 1u << 30);
      _text.append(first, n);
    } else {
      _text.push_back(Traits::to_char_type(c));
    }
  }
  return true;
}

StreamCharIterator::Source::~Source() {
  try {
    finish();
  } catch (...) {
    // A stream buffer that throws while being advanced: its own state tells.
  }
}

// Characters copied but not examined stay in the stream: with 100 copied and 7 examined, it
// advances by 7.
void StreamCharIterator::Source::finish() { consume(std::max(_examined, _taken)); }

std::string StreamCharIterator::Source::drain() {
  // Must come first, so that the returned text starts right after the last examined character.
  finish();
  std::string rest;
  if (_buf) { // copied but unexamined characters are still in the stream, read with the rest
    for (auto c = _buf->sbumpc(); !Traits::eq_int_type(c, Traits::eof()); c = _buf->sbumpc())
      rest.push_back(Traits::to_char_type(c));
  }
  _atEnd = true;
  _stream.setstate(std::ios_base::eofbit);
  return rest;
}

template <class T> std::vector<std::vector<T>> readNestedRows(std::istream &s) {
  NoSkipWs noSkipWs(s);
  // Declared after noSkipWs and before the iterators that point to it; on an exception its
  // destructor still consumes the examined characters before the flags are restored.
  StreamCharIterator::Source source(s);
  StreamCharIterator first(source);
  const StreamCharIterator last;
  std::vector<std::vector<T>> rows;
  if (!parseNestedRows(first, last, getStreamQiRule<T>(), rows))
    throw std::runtime_error(
        "The stream does not contain a valid scalar, vector or matrix expression. Not parsed content of stream:\n" +
        source.drain());
  // Called explicitly so that an exception from the stream buffer reaches the caller; the
  // destructor would swallow it.
  source.finish();
  return rows;
}

// The template body is visible only here, so each further element type needs its own instantiation
// line.
template std::vector<std::vector<double>> readNestedRows<double>(std::istream &s);
template std::vector<std::vector<int>> readNestedRows<int>(std::istream &s);
template std::vector<std::vector<std::complex<double>>> readNestedRows<std::complex<double>>(std::istream &s);
template std::vector<std::vector<SymbolicExpression>> readNestedRows<SymbolicExpression>(std::istream &s);
template std::vector<std::vector<IndependentVariable>> readNestedRows<IndependentVariable>(std::istream &s);

} // namespace talvix
