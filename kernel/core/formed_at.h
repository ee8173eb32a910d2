#ifndef JORVAK_CORE_FORMED_AT_H
#define JORVAK_CORE_FORMED_AT_H

// The time and positions at which a quantity that depends on nothing else (a mass matrix, its
// factor) was last formed. An evaluation whose time and positions are bit for bit those keeps
// the quantity as it stands; any other value, however close, forms it again.

#include <cstring>
#include <vector>

#include "matrix/matrices.h"

namespace Jorvak {

class FormedAt {
 public:
  bool holds(double t, const talvix::Vec &q) const {
    if (!valid || std::memcmp(&t, &time, sizeof t) != 0) return false;
    const int n = q.size();
    if (n != static_cast<int>(positions.size())) return false;
    for (int i = 0; i < n; ++i) {
      const double e = q.e(i);
      if (std::memcmp(&e, &positions[static_cast<std::size_t>(i)], sizeof e) != 0) return false;
    }
    return true;
  }
  void note(double t, const talvix::Vec &q) {
    time = t;
    positions.resize(static_cast<std::size_t>(q.size()));
    for (int i = 0; i < q.size(); ++i) positions[static_cast<std::size_t>(i)] = q.e(i);
    valid = true;
  }
  void drop() { valid = false; }

 private:
  std::vector<double> positions;
  double time{0};
  bool valid{false};
};

} // namespace Jorvak

#endif
