#ifndef CHRONAK_WRITTEN_RANGES_H
#define CHRONAK_WRITTEN_RANGES_H

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>

namespace H5 {

// The byte ranges of a file written so far, disjoint and apart: a write into one of them rewrites
// bytes in place. The writer's file driver keeps one to tell appends from rewrites; the tests that
// trace a writer's writes keep one to judge them the same way.
class WrittenRanges {
public:
  void add(std::uint64_t from, std::uint64_t to) {
    auto at = ends.upper_bound(from);
    if (at != ends.begin() && std::prev(at)->second >= from)
      --at;
    while (at != ends.end() && at->first <= to) {
      from = std::min(from, at->first);
      to = std::max(to, at->second);
      at = ends.erase(at);
    }
    ends.emplace(from, to);
  }
  // Whether [from, to) overlaps what was written before.
  bool overlaps(std::uint64_t from, std::uint64_t to) const {
    const auto after = ends.lower_bound(to);
    return after != ends.begin() && std::prev(after)->second > from;
  }

private:
  std::map<std::uint64_t, std::uint64_t> ends; // by their starts
};

} // namespace H5

#endif
