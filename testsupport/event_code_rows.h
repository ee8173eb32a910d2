#ifndef TESTSUPPORT_EVENT_CODE_ROWS_H
#define TESTSUPPORT_EVENT_CODE_ROWS_H

// The integrator settings of run tables that hold a closed form under each event code: tight
// tolerances, and the same with long steps allowed, where a code may step over what happens
// at an event.

#include <initializer_list>
#include <string>
#include <vector>

namespace jorvak_test {

constexpr const char *tightTolerances = "<absoluteToleranceScalar>1e-10</absoluteToleranceScalar>"
                                        "<relativeToleranceScalar>1e-10</relativeToleranceScalar>";

// An integrator element's name and its settings, with the row's name ("DOPRI5, steps up to 2 s").
struct CodeSettings {
  std::string what, name, settings;
};

// The code `name` (shown as `what`) at the tight tolerances, then once for each bound (seconds,
// as written in the model) with its steps up to that bound.
inline std::vector<CodeSettings> tightAndUpTo(const std::string &what, const std::string &name,
                                              std::initializer_list<const char *> bounds = {}) {
  std::vector<CodeSettings> rows{{what, name, tightTolerances}};
  for (const char *bound : bounds)
    rows.push_back({what + ", steps up to " + bound + " s", name,
                    std::string(tightTolerances) + "<maximumStepSize>" + bound + "</maximumStepSize>"});
  return rows;
}

// The rows of a table: each code's settings with the row's other columns (`Row` is built from a
// CodeSettings and `columns`).
template <class Row, class... Columns>
void addCodeRows(std::vector<Row> &rows, const std::vector<CodeSettings> &codes, Columns... columns) {
  for (const CodeSettings &c : codes) rows.push_back(Row{c, columns...});
}

} // namespace jorvak_test

#endif
