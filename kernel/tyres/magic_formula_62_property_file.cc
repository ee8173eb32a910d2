#include "kernel/tyres/magic_formula_62_property_file.h"
#include "matrix/to_string.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <boost/algorithm/string/predicate.hpp>

namespace Jorvak {

namespace {

using C = MagicFormula62Coefficients;

struct Entry {
  const char *name;
  double C::*value;   // null: read and ignored (or one of the two non-numbers of [MODEL])
  bool onlyIfNegative;
};

#define JORVAK_MF62_ENTRY(name) {#name, &C::name, false},

std::vector<Entry> conditional(std::vector<Entry> entries, std::initializer_list<const char *> names) {
  for (Entry &e : entries)
    for (const char *n : names)
      if (std::string(e.name) == n) e.onlyIfNegative = true;
  return entries;
}

struct Table {
  const char *header;
  std::vector<Entry> entries;
};

const std::vector<Table> &sections() {
  static const std::vector<Table> table = {
      {"[MODEL]", {{"FITTYP", nullptr, false}, {"TYRESIDE", nullptr, false}, {"LONGVL", &C::LONGVL, false}}},
      {"[DIMENSION]",
       {{"UNLOADED_RADIUS", &C::UNLOADED_RADIUS, false},
        {"WIDTH", &C::WIDTH, false},
        {"RIM_RADIUS", &C::RIM_RADIUS, false},
        {"RIM_WIDTH", nullptr, false},
        {"ASPECT_RATIO", nullptr, false}}},
      {"[OPERATING_CONDITIONS]", {{"INFLPRES", &C::INFLPRES, true}, {"NOMPRES", &C::NOMPRES, false}}},
      {"[VERTICAL]",
       conditional({JORVAK_MF62_VERTICAL(JORVAK_MF62_ENTRY)}, {"FNOMIN", "VERTICAL_STIFFNESS", "VERTICAL_DAMPING"})},
      {"[STRUCTURAL]",
       {{"LONGITUDINAL_STIFFNESS", &C::LONGITUDINAL_STIFFNESS, false},
        {"LATERAL_STIFFNESS", &C::LATERAL_STIFFNESS, false},
        {"YAW_STIFFNESS", nullptr, false},
        {"FREQ_LONG", nullptr, false},
        {"FREQ_LAT", nullptr, false},
        {"FREQ_YAW", nullptr, false},
        {"FREQ_WINDUP", nullptr, false},
        {"DAMP_LONG", nullptr, false},
        {"DAMP_LAT", nullptr, false},
        {"DAMP_YAW", nullptr, false},
        {"DAMP_WINDUP", nullptr, false},
        {"DAMP_RESIDUAL", nullptr, false},
        {"DAMP_VLOW", nullptr, false},
        {"Q_BVX", nullptr, false},
        {"Q_BVT", nullptr, false},
        {"PCFX1", &C::PCFX1, false},
        {"PCFX2", &C::PCFX2, false},
        {"PCFX3", &C::PCFX3, false},
        {"PCFY1", &C::PCFY1, false},
        {"PCFY2", &C::PCFY2, false},
        {"PCFY3", &C::PCFY3, false},
        {"PCMZ1", &C::PCMZ1, false}}},
      {"[CONTACT_PATCH]",
       {{"Q_RA1", nullptr, false}, {"Q_RA2", nullptr, false}, {"Q_RB1", &C::Q_RB1, false}, {"Q_RB2", &C::Q_RB2, false}}},
      {"[INFLATION_PRESSURE_RANGE]", {{"PRESMIN", &C::PRESMIN, false}, {"PRESMAX", &C::PRESMAX, false}}},
      {"[VERTICAL_FORCE_RANGE]", {{"FZMIN", &C::FZMIN, false}, {"FZMAX", &C::FZMAX, false}}},
      {"[LONG_SLIP_RANGE]", {{"KPUMIN", &C::KPUMIN, false}, {"KPUMAX", &C::KPUMAX, false}}},
      {"[SLIP_ANGLE_RANGE]", {{"ALPMIN", &C::ALPMIN, false}, {"ALPMAX", &C::ALPMAX, false}}},
      {"[INCLINATION_ANGLE_RANGE]", {{"CAMMIN", &C::CAMMIN, false}, {"CAMMAX", &C::CAMMAX, false}}},
      {"[SCALING_COEFFICIENTS]", conditional({JORVAK_MF62_SCALING(JORVAK_MF62_ENTRY)},
                                             {"LMUX", "LKX", "LMUY", "LKY", "LKYC", "LKZC", "LS", "LMX", "LMY"})},
      {"[LONGITUDINAL_COEFFICIENTS]", {JORVAK_MF62_LONGITUDINAL(JORVAK_MF62_ENTRY)}},
      {"[OVERTURNING_COEFFICIENTS]", {JORVAK_MF62_OVERTURNING(JORVAK_MF62_ENTRY)}},
      {"[LATERAL_COEFFICIENTS]", {JORVAK_MF62_LATERAL(JORVAK_MF62_ENTRY)}},
      {"[ROLLING_COEFFICIENTS]", {JORVAK_MF62_ROLLING(JORVAK_MF62_ENTRY)}},
      {"[ALIGNING_COEFFICIENTS]", {JORVAK_MF62_ALIGNING(JORVAK_MF62_ENTRY)}},
      {"[TURNSLIP_COEFFICIENTS]", {JORVAK_MF62_TURNSLIP(JORVAK_MF62_ENTRY)}},
  };
  return table;
}

#undef JORVAK_MF62_ENTRY

// The physical sign of an entry: 1 for a value > 0, 0 for ≥ 0, -1 for any. Speeds and sizes the
// laws divide by must be positive; stiffnesses, dampings, loads, pressures and the scales of
// friction and slip stiffness cannot be negative (squared on the way, the sign of the vertical
// stiffness would be lost in one law and kept in the next). The unloaded radius scales the loaded
// radius, the rolling resistance and the moments: without it the tyre has no size.
int signOf(const std::string &name) {
  static const char *const positive[] = {"UNLOADED_RADIUS", "LONGVL", "WIDTH"};
  static const char *const nonNegative[] = {
      "RIM_RADIUS", "INFLPRES", "NOMPRES", "FNOMIN", "VERTICAL_STIFFNESS", "VERTICAL_DAMPING", "BOTTOM_STIFF",
      "LONGITUDINAL_STIFFNESS", "LATERAL_STIFFNESS", "PRESMIN", "PRESMAX", "FZMIN", "FZMAX", "LFZO", "LMUX", "LMUY",
      "LKX", "LKY"};
  for (const char *n : positive)
    if (name == n) return 1;
  for (const char *n : nonNegative)
    if (name == n) return 0;
  return -1;
}

bool needed(const std::string &header, const MagicFormula62FileNeeds &needs) {
  if (header == "[STRUCTURAL]") return needs.structural;
  if (header == "[CONTACT_PATCH]") return needs.contactPatch;
  if (header == "[TURNSLIP_COEFFICIENTS]") return needs.turnSlip;
  return true;
}

std::vector<std::string> tokens(const std::string &line) {
  std::istringstream s(line);
  std::vector<std::string> t;
  for (std::string w; s >> w;) t.push_back(w);
  return t;
}

class Reader {
 public:
  Reader(const std::string &file_, std::istream &in_, std::ostream &warnings_)
      : file(file_), in(in_), warnings(warnings_) {}

  bool next(std::string &line) {
    if (!std::getline(in, line)) return false;
    ++lineNumber;
    return true;
  }

  void section(const Table &t, C &c) {
    double previous = 0;
    for (size_t k = 0; k < t.entries.size(); ++k) {
      const Entry &e = t.entries[k];
      std::string line;
      std::vector<std::string> tok;
      // Blank lines are passed over, as a reader of whitespace-separated tokens would.
      while (tok.empty()) {
        if (!next(line))
          throw std::runtime_error(where() + t.header + " ends after " + std::to_string(k) + " of its " +
                                   std::to_string(t.entries.size()) + " entries (" + e.name + " is missing).");
        tok = tokens(line);
      }
      if (!boost::algorithm::iequals(tok[0], e.name))
        warnings << where() << t.header << " entry " << k + 1 << " is named '" << tok[0] << "' where the published layout has '"
                 << e.name << "'; its value is taken as " << e.name << "." << std::endl;
      const std::string name = e.name;
      if (name == "TYRESIDE") {
        std::string v;
        if (tok.size() > 1 && tok[1].size() <= 1)
          v = tok.size() > 2 ? tok[2] : "";
        else if (tok.size() > 1)
          v = tok[1].substr(1);
        c.TYRESIDE = v.size() >= 2 ? v.substr(1, v.size() - 2) : "";
      } else if (name == "FITTYP") {
        c.FITTYP = toInt(tok.size() > 2 ? tok[2] : "", t.header, e.name);
      } else {
        const double v = toDouble(tok.size() > 2 ? tok[2] : "", t.header, e.name);
        // In the words of the kernel's range checks (admissible.h), which this reader does not
        // link: it is built alone for fuzzing.
        const int sign = signOf(name);
        if ((sign == 1 && !(v > 0)) || (sign == 0 && !(v >= 0)))
          throw std::runtime_error(where() + t.header + " entry " + name + " must be " + (sign == 1 ? ">" : "≥") +
                                   " 0, not " + talvix::toString(v, 15) + ".");
        // The ranges' sections hold a minimum followed by its maximum.
        if (boost::algorithm::ends_with(std::string(t.header), "_RANGE]") && k == 1 && !(previous <= v))
          throw std::runtime_error(where() + t.header + " entry " + t.entries[0].name + " (" +
                                   talvix::toString(previous, 15) + ") must not be greater than " + name + " (" +
                                   talvix::toString(v, 15) + ").");
        previous = v;
        if (e.value && (!e.onlyIfNegative || c.*(e.value) < 0)) c.*(e.value) = v;
      }
    }
  }

  std::string where() const { return file + ":" + std::to_string(lineNumber) + ": "; }

 private:
  [[noreturn]] void notANumber(const std::string &token, const char *header, const char *name, const char *what,
                               const char *conversion) const {
    throw std::runtime_error(where() + header + " entry " + name + ": the value '" + token + "' " + what + " (" +
                             conversion + ").");
  }
  double toDouble(const std::string &token, const char *header, const char *name) const {
    const char *b = token.c_str();
    char *end = nullptr;
    errno = 0;
    const double v = std::strtod(b, &end);
    if (end == b) notANumber(token, header, name, "is no number", "stod");
    if (errno == ERANGE) notANumber(token, header, name, "is out of the range of a double", "stod");
    return v;
  }
  int toInt(const std::string &token, const char *header, const char *name) const {
    const char *b = token.c_str();
    char *end = nullptr;
    errno = 0;
    const long v = std::strtol(b, &end, 10);
    if (end == b) notANumber(token, header, name, "is no integer", "stoi");
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX) notANumber(token, header, name, "is out of the range of an int", "stoi");
    return static_cast<int>(v);
  }

  const std::string &file;
  std::istream &in;
  std::ostream &warnings;
  int lineNumber{0};
};

} // namespace

void readMagicFormula62PropertyFile(const std::string &file, C &c, const MagicFormula62FileNeeds &needs,
                                    std::ostream &warnings) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("(MagicFormula62::init): Input data file does not exist. (" + file + ")");
  Reader reader(file, in, warnings);
  const auto &table = sections();
  std::vector<bool> seen(table.size(), false);
  std::string line;
  while (reader.next(line))
    for (size_t s = 0; s < table.size(); ++s)
      if (line.find(table[s].header) != std::string::npos) {
        reader.section(table[s], c);
        seen[s] = true;
        break;
      }
  std::string missing;
  for (size_t s = 0; s < table.size(); ++s)
    if (!seen[s] && needed(table[s].header, needs)) missing += std::string(missing.empty() ? "" : ", ") + table[s].header;
  if (!missing.empty())
    throw std::runtime_error("(MagicFormula62::init): " + file + ": the section(s) " + missing +
                             " the model uses are missing; their coefficients would be undefined.");
}

} // namespace Jorvak
