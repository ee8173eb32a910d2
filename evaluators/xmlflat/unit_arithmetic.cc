/*
 * Evaluates an arithmetic expression straight from its text, computing while it parses and
 * building no tree. Each grammar level calls the next tighter one, and they share the cursor `at`,
 * which only moves forward. Nothing resets that cursor, so a Reader serves one evaluation. Text
 * outside the grammar ends in the runtime_error thrown by fail.
 */
#include "evaluators/xmlflat/unit_arithmetic.h"

#include <cctype>
#include <charconv>
#include <stdexcept>

using namespace std;

namespace Plexary {

namespace {

// Recursive descent over sum := product (('+'|'-') product)*, product := factor (('*'|'/')
// factor)*, factor := ('+'|'-') factor | number | value | '(' sum ')'.
class Reader {
  public:
    Reader(const string &text_, double value_) : text(text_), value(value_) {}

    double all() {
      double x = sum();
      blanks();
      // A complete sum may stop before the text does: "2 3" yields 2 and is then refused at
      // character 3.
      if (at < text.size())
        fail("unexpected '" + text.substr(at, 1) + "'");
      return x;
    }

  private:
    void blanks() {
      while (at < text.size() && isspace(static_cast<unsigned char>(text[at])))
        ++at;
    }
    bool take(char c) {
      blanks();
      if (at < text.size() && text[at] == c) {
        ++at;
        return true;
      }
      return false;
    }
    [[noreturn]] void fail(const string &what) const {
      throw runtime_error("The unit conversion '" + text + "' cannot be evaluated without an interpreter (" + what +
                          " at character " + to_string(at + 1) +
                          "): only numbers, 'value', + - * / and parentheses are understood here.");
    }
    // Folds from the left, so "8-3-2" is (8-3)-2 = 3.
    double sum() {
      double x = product();
      while (true) {
        if (take('+'))
          x = x + product();
        else if (take('-'))
          x = x - product();
        else
          return x;
      }
    }
    double product() {
      double x = factor();
      while (true) {
        if (take('*'))
          x = x * factor();
        else if (take('/'))
          x = x / factor();
        else
          return x;
      }
    }
    double factor() {
      // Recursing into factor lets signs stack and follow an operator, as in "2*-3" or "--2".
      if (take('-'))
        return -factor();
      if (take('+'))
        return factor();
      if (take('(')) {
        double x = sum();
        if (!take(')'))
          fail("')' expected");
        return x;
      }
      blanks();
      // The check on the following character keeps a longer name such as "value2" from being read
      // as `value`.
      if (text.compare(at, 5, "value") == 0 &&
          (at + 5 == text.size() || !(isalnum(static_cast<unsigned char>(text[at + 5])) || text[at + 5] == '_'))) {
        at += 5;
        return value;
      }
      // from_chars would also accept "inf" and "nan"; testing the first character keeps them out.
      // A lone "." or an overflowing "1e999" ends in fail.
      if (at < text.size() && (isdigit(static_cast<unsigned char>(text[at])) || text[at] == '.')) {
        // Correctly rounded, whatever the process's locale.
        double x;
        const auto [end, error] = from_chars(text.data() + at, text.data() + text.size(), x);
        if (error != errc())
          fail("a number expected");
        at = static_cast<size_t>(end - text.data());
        return x;
      }
      fail(at < text.size() ? "unexpected '" + text.substr(at, 1) + "'" : "the expression ends too early");
    }

    // Held by reference, so the expression must outlive the Reader.
    const string &text;
    const double value;
    size_t at = 0;
};

}

double evaluateUnitConversion(const string &expression, double value) { return Reader(expression, value).all(); }

}
