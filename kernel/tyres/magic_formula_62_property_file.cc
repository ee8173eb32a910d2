#include "kernel/tyres/magic_formula_62_property_file.h"
#include "matrix/to_string.h"

#include <cerrno>
#include <cmath>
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

// The units of a file's [UNITS] section, by the names the format gives them, and their size in
// SI units.
struct Unit {
  const char *name;
  double si;
};
struct UnitKind {
  const char *entry;
  std::vector<Unit> units;
};
const std::vector<UnitKind> &unitKinds() {
  static const std::vector<UnitKind> kinds = {
      {"LENGTH",
       {{"meter", 1}, {"meters", 1}, {"metre", 1}, {"m", 1}, {"millimeter", 1e-3}, {"millimetre", 1e-3}, {"mm", 1e-3},
        {"centimeter", 1e-2}, {"centimetre", 1e-2}, {"cm", 1e-2}, {"kilometer", 1e3}, {"km", 1e3}, {"inch", 0.0254},
        {"in", 0.0254}, {"foot", 0.3048}, {"feet", 0.3048}, {"ft", 0.3048}}},
      {"FORCE",
       {{"newton", 1}, {"n", 1}, {"kilonewton", 1e3}, {"kn", 1e3}, {"pound_force", 4.4482216152605}, {"lbf", 4.4482216152605},
        {"kilogram_force", 9.80665}, {"kg_force", 9.80665}, {"kgf", 9.80665}, {"dyne", 1e-5}}},
      {"ANGLE", {{"radian", 1}, {"radians", 1}, {"rad", 1}, {"degree", M_PI / 180}, {"degrees", M_PI / 180}, {"deg", M_PI / 180}}},
      {"MASS",
       {{"kg", 1}, {"kilogram", 1}, {"gram", 1e-3}, {"g", 1e-3}, {"pound_mass", 0.45359237}, {"lbm", 0.45359237},
        {"slug", 14.593902937206}}},
      {"TIME",
       {{"second", 1}, {"seconds", 1}, {"sec", 1}, {"s", 1}, {"millisecond", 1e-3}, {"ms", 1e-3}, {"minute", 60},
        {"min", 60}, {"hour", 3600}, {"h", 3600}}},
  };
  return kinds;
}

// The SI sizes of the file's units of length, force, angle, mass and time.
struct Units {
  double length{1}, force{1}, angle{1}, mass{1}, time{1};
  // The factor to SI of an entry: the entries with a dimension, the others (the Magic
  // Formula's coefficients, in SI and radians by the format) 1.
  double of(const std::string &name) const {
    static const char *const lengths[] = {"UNLOADED_RADIUS", "WIDTH", "RIM_RADIUS", "RIM_WIDTH", "BOTTOM_OFFST"};
    static const char *const forces[] = {"FNOMIN", "FZMIN", "FZMAX"};
    static const char *const pressures[] = {"INFLPRES", "NOMPRES", "PRESMIN", "PRESMAX"};
    static const char *const stiffnesses[] = {"VERTICAL_STIFFNESS", "BOTTOM_STIFF", "LONGITUDINAL_STIFFNESS",
                                              "LATERAL_STIFFNESS"};
    static const char *const angles[] = {"ALPMIN", "ALPMAX", "CAMMIN", "CAMMAX"};
    auto in = [&name](const auto &list) {
      for (const char *n : list)
        if (name == n) return true;
      return false;
    };
    if (in(lengths)) return length;
    if (in(forces)) return force;
    if (in(pressures)) return force / (length * length);
    if (in(stiffnesses)) return force / length;
    if (in(angles)) return angle;
    if (name == "VERTICAL_DAMPING") return force * time / length;
    if (name == "LONGVL") return length / time;
    return 1;
  }
};

// One line "NAME = VALUE [comment]" of a section: the value is the text of a quoted string
// (without its quotes) or the first word after the equals sign.
struct Line {
  int number;
  std::string name, value;
};

std::string trimmed(const std::string &s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

Line entryLine(int number, const std::string &text) {
  Line l{number, "", ""};
  const size_t eq = text.find('=');
  l.name = trimmed(text.substr(0, eq));
  if (eq == std::string::npos) {
    // No equals sign: the first word names the entry, which has no value.
    l.name = l.name.substr(0, l.name.find_first_of(" \t"));
    return l;
  }
  const std::string rest = trimmed(text.substr(eq + 1));
  if (!rest.empty() && (rest[0] == '\'' || rest[0] == '"')) {
    const size_t close = rest.find(rest[0], 1);
    l.value = rest.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  } else
    l.value = rest.substr(0, rest.find_first_of(" \t"));
  return l;
}

// A section as the file gives it: the line of its header and its entry lines (comments,
// starting with '$' or '!', and blank lines passed over).
struct Section {
  int header{0};
  std::vector<Line> lines;
};

class Reader {
 public:
  Reader(const std::string &file_, std::ostream &warnings_) : file(file_), warnings(warnings_) {}

  // The file's [UNITS]; a unit not known is refused at its line.
  Units units(const Section *s) const {
    Units u;
    if (!s) return u;
    double *sizes[] = {&u.length, &u.force, &u.angle, &u.mass, &u.time};
    const auto &kinds = unitKinds();
    for (size_t k = 0; k < kinds.size(); ++k)
      for (const Line &l : s->lines) {
        if (!boost::algorithm::iequals(l.name, kinds[k].entry)) continue;
        bool known = false;
        std::string names;
        for (const Unit &unit : kinds[k].units) {
          names += std::string(names.empty() ? "" : ", ") + unit.name;
          if (boost::algorithm::iequals(l.value, unit.name)) {
            *sizes[k] = unit.si;
            known = true;
          }
        }
        if (!known)
          throw std::runtime_error(at(l.number) + "[UNITS] entry " + kinds[k].entry + ": the unit '" + l.value +
                                   "' is not known (known: " + names + ").");
        break;
      }
    return u;
  }

  void section(const Table &t, const Section &s, const Units &units, C &c) {
    double previous = 0;
    for (size_t k = 0; k < t.entries.size(); ++k) {
      const Entry &e = t.entries[k];
      const std::string name = e.name;
      const Line &l = find(t, s, k);
      if (name == "TYRESIDE") {
        c.TYRESIDE = l.value;
      } else if (name == "FITTYP") {
        c.FITTYP = toInt(l, t.header, e.name);
      } else {
        const double v = toDouble(l, t.header, e.name) * units.of(name);
        // In the words of the kernel's range checks (admissible.h), which this reader does not
        // link: it is built alone for fuzzing.
        const int sign = signOf(name);
        if ((sign == 1 && !(v > 0)) || (sign == 0 && !(v >= 0)))
          throw std::runtime_error(at(l.number) + t.header + " entry " + name + " must be " + (sign == 1 ? ">" : "≥") +
                                   " 0, not " + talvix::toString(v, 15) + ".");
        // The ranges' sections hold a minimum followed by its maximum.
        if (boost::algorithm::ends_with(std::string(t.header), "_RANGE]") && k == 1 && !(previous <= v))
          throw std::runtime_error(at(l.number) + t.header + " entry " + t.entries[0].name + " (" +
                                   talvix::toString(previous, 15) + ") must not be greater than " + name + " (" +
                                   talvix::toString(v, 15) + ").");
        previous = v;
        if (e.value && (!e.onlyIfNegative || c.*(e.value) < 0)) c.*(e.value) = v;
      }
    }
  }

  std::string at(int line) const { return file + ":" + std::to_string(line) + ": "; }

 private:
  // The entry k of a section: by its name; else, when the line at its place carries a name
  // the section does not know (misspelt), that line with a warning; else it is missing.
  const Line &find(const Table &t, const Section &s, size_t k) const {
    const char *name = t.entries[k].name;
    for (const Line &l : s.lines)
      if (boost::algorithm::iequals(l.name, name)) return l;
    if (k < s.lines.size()) {
      const Line &l = s.lines[k];
      bool known = false;
      for (const Entry &e : t.entries) known = known || boost::algorithm::iequals(l.name, e.name);
      if (!known) {
        warnings << at(l.number) << t.header << " entry " << k + 1 << " is named '" << l.name
                 << "' where the published layout has '" << name << "'; its value is taken as " << name << "." << std::endl;
        return l;
      }
    }
    throw std::runtime_error(at(s.header) + t.header + " has no entry " + name + " (" + std::to_string(s.lines.size()) +
                             " entries follow the header, the section needs " + std::to_string(t.entries.size()) + ").");
  }
  [[noreturn]] void notANumber(const Line &l, const char *header, const char *name, const char *what,
                               const char *conversion) const {
    throw std::runtime_error(at(l.number) + header + " entry " + name + ": the value '" + l.value + "' " + what + " (" +
                             conversion + ").");
  }
  double toDouble(const Line &l, const char *header, const char *name) const {
    const char *b = l.value.c_str();
    char *end = nullptr;
    errno = 0;
    const double v = std::strtod(b, &end);
    if (end == b) notANumber(l, header, name, "is no number", "stod");
    if (errno == ERANGE) notANumber(l, header, name, "is out of the range of a double", "stod");
    return v;
  }
  int toInt(const Line &l, const char *header, const char *name) const {
    const char *b = l.value.c_str();
    char *end = nullptr;
    errno = 0;
    const long v = std::strtol(b, &end, 10);
    if (end == b) notANumber(l, header, name, "is no integer", "stoi");
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX) notANumber(l, header, name, "is out of the range of an int", "stoi");
    return static_cast<int>(v);
  }

  const std::string &file;
  std::ostream &warnings;
};

} // namespace

void readMagicFormula62PropertyFile(const std::string &file, C &c, const MagicFormula62FileNeeds &needs,
                                    std::ostream &warnings) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("(MagicFormula62::init): Input data file does not exist. (" + file + ")");
  const auto &table = sections();
  // The sections the model reads (by their place in the table), and [UNITS].
  std::vector<Section> found(table.size());
  std::vector<bool> seen(table.size(), false);
  Section units;
  bool unitsSeen = false;
  Section *current = nullptr;
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    const std::string line = trimmed(text);
    // A header opens its section, also inside a comment; any other bracketed line ends one.
    bool header = false;
    for (size_t s = 0; s < table.size() && !header; ++s)
      if (text.find(table[s].header) != std::string::npos) {
        header = true;
        current = seen[s] ? nullptr : &found[s];
        if (current) current->header = number;
        seen[s] = true;
      }
    if (!header && text.find("[UNITS]") != std::string::npos) {
      header = true;
      current = unitsSeen ? nullptr : &units;
      if (current) current->header = number;
      unitsSeen = true;
    }
    if (header) continue;
    if (!line.empty() && line[0] == '[') {
      current = nullptr;
      continue;
    }
    if (!current || line.empty() || line[0] == '$' || line[0] == '!') continue;
    current->lines.push_back(entryLine(number, line));
  }
  Reader reader(file, warnings);
  const Units u = reader.units(unitsSeen ? &units : nullptr);
  for (size_t s = 0; s < table.size(); ++s)
    if (seen[s]) reader.section(table[s], found[s], u, c);
  std::string missing;
  for (size_t s = 0; s < table.size(); ++s)
    if (!seen[s] && needed(table[s].header, needs)) missing += std::string(missing.empty() ? "" : ", ") + table[s].header;
  if (!missing.empty())
    throw std::runtime_error("(MagicFormula62::init): " + file + ": the section(s) " + missing +
                             " the model uses are missing; their coefficients would be undefined.");
}

} // namespace Jorvak
