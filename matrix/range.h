#ifndef TALVIX_RANGE_H
#define TALVIX_RANGE_H

#include <initializer_list>
#include <vector>

#include "matrix/types.h"

namespace talvix {

// Inclusive index range [start, end]; end = start - 1 is empty.
template <> class Range<Var, Var> {
 public:
  Range() : start_(0), end_(-1) {}
  Range(int start, int end) : start_(start), end_(end) {}
  explicit Range(int i) : start_(i), end_(i) {}
  int start() const { return start_; }
  int end() const { return end_; }
  int size() const { return end_ - start_ + 1; }

 private:
  int start_;
  int end_;
};

// The same range with both bounds known at compile time.
template <int A, int B> class Range<Fixed<A>, Fixed<B>> {
 public:
  static constexpr int start() { return A; }
  static constexpr int end() { return B; }
  static constexpr int size() { return B - A + 1; }
  operator Range<Var, Var>() const { return Range<Var, Var>(A, B); }
};

// Ordered list of indices, not necessarily contiguous or sorted.
class Indices {
 public:
  Indices() = default;
  Indices(std::initializer_list<int> list) : ind_(list) {}
  explicit Indices(std::vector<int> list) : ind_(std::move(list)) {}
  void add(int i) { ind_.push_back(i); }
  int size() const { return static_cast<int>(ind_.size()); }
  int operator[](int k) const { return ind_[k]; }
  int max() const {
    int m = -1;
    for (int i : ind_) m = i > m ? i : m;
    return m;
  }
  const std::vector<int>& list() const { return ind_; }

 private:
  std::vector<int> ind_;
};

} // namespace talvix

#endif
