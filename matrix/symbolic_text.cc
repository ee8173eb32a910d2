// Text form of symbolic expressions: prefix notation, one line, no blanks.

#include "matrix/symbolic_expression.h"

#include <cmath>
#include <cstdio>
#include <ostream>
#include <stdexcept>
#include <string>

namespace talvix {

namespace {

// Scientific form with at most 16 fraction digits, trailing zeros removed (one kept),
// and an exponent of at least two digits: 1.0e00, 5.0e-01, -2.5e00, nan, -inf.
void writeDouble(std::ostream &os, double v) {
  if (std::isnan(v)) {
    os << (std::signbit(v) ? "-nan" : "nan");
    return;
  }
  if (std::isinf(v)) {
    os << (v < 0 ? "-inf" : "inf");
    return;
  }
  char buffer[40];
  std::snprintf(buffer, sizeof(buffer), "%.16e", v == 0 ? 0.0 : v);
  std::string text(buffer);
  auto e = text.find('e');
  std::string mantissa = text.substr(0, e);
  int exponent = std::stoi(text.substr(e + 1));
  while (mantissa.size() > 1 && mantissa.back() == '0' && mantissa[mantissa.size() - 2] != '.') mantissa.pop_back();
  os << mantissa << 'e' << (exponent < 0 ? "-" : "");
  int absExponent = std::abs(exponent);
  if (absExponent < 10) os << '0';
  os << absExponent;
}

void write(std::ostream &os, const AST::Vertex *v) {
  if (auto c = dynamic_cast<const AST::Constant<long> *>(v)) {
    os << c->getValue();
  } else if (auto d = dynamic_cast<const AST::Constant<double> *>(v)) {
    writeDouble(os, d->getValue());
  } else if (auto s = dynamic_cast<const AST::Symbol *>(v)) {
    os << s->getUUIDStr();
  } else if (auto op = dynamic_cast<const AST::Operation *>(v)) {
    os << AST::Operation::opMap.at(op->getOp()).funcName << '(';
    const char *separator = "";
    for (auto &a : op->getArgs()) {
      os << separator;
      write(os, a.get());
      separator = ",";
    }
    os << ')';
  } else {
    throw std::runtime_error("Cannot serialize a symbolic expression containing a function.");
  }
}

} // namespace

std::ostream &operator<<(std::ostream &os, const SymbolicExpression &e) {
  write(os, e.get());
  return os;
}

} // namespace talvix
