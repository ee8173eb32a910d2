#ifndef TALVIX_MEMORY_H
#define TALVIX_MEMORY_H

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <new>
#include <type_traits>

namespace talvix {

//! The allocation of an element block failed: std::bad_alloc with the size that was asked
//! for, so that a program can say how much memory it wanted. Its text ("a block of 8.89 GB
//! (8888888888 bytes)") is made without allocating.
class OutOfMemory : public std::bad_alloc {
 public:
  explicit OutOfMemory(std::size_t bytes_) : bytes(bytes_) {
    const double b = static_cast<double>(bytes);
    const char* unit = b >= 1e9 ? "GB" : b >= 1e6 ? "MB" : "kB";
    std::snprintf(text, sizeof(text), "a block of %.3g %s (%zu bytes)", b / (b >= 1e9 ? 1e9 : b >= 1e6 ? 1e6 : 1e3),
                  unit, bytes);
  }
  const char* what() const noexcept override { return text; }
  std::size_t requestedBytes() const { return bytes; }

 private:
  std::size_t bytes;
  char text[112];
};

namespace detail {

// ::operator new(bytes), or OutOfMemory naming them.
inline void* allocateBytes(std::size_t bytes) {
  try {
    return ::operator new(bytes);
  } catch (const std::bad_alloc&) {
    throw OutOfMemory(bytes);
  }
}

// Number of elements of an m x n array; throws std::bad_array_new_length for a negative
// size or one whose byte count cannot be represented (before anything is allocated).
template <class AT> inline std::size_t checkedCount(long long m, long long n = 1) {
  if (m < 0 || n < 0) throw std::bad_array_new_length();
  const unsigned long long limit = (std::numeric_limits<std::size_t>::max() - 64) / sizeof(AT);
  if (n != 0 && static_cast<unsigned long long>(m) > limit / static_cast<unsigned long long>(n))
    throw std::bad_array_new_length();
  return static_cast<std::size_t>(m) * static_cast<std::size_t>(n);
}

// Owned element array of Var storage: null for no elements; double and int elements unset.
template <class AT> inline AT* allocateArray(long long m, long long n = 1) {
  const std::size_t count = checkedCount<AT>(m, n);
  if (count == 0) return nullptr;
  try {
    if constexpr (std::is_trivially_default_constructible_v<AT>)
      return new AT[count];
    else
      return new AT[count]();
  } catch (const OutOfMemory&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw OutOfMemory(count * sizeof(AT));
  }
}

template <class AT> inline void freeArray(AT* p) { delete[] p; }

} // namespace detail

// GCC 12 cannot see that a block is freed only when its last holder lets go and warns
// about reads of the count by the remaining holders.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#define TALVIX_MEMORY_PRAGMA_PUSHED
#endif

// Reference-counted element block behind Ref storage: one allocation holding the 64-bit
// count first and then the elements. For double the elements start at byte 8, for int at
// byte 8 (two element slots). For class-type elements the block is an array of n + 1
// constructed slots whose first slot holds the count. No elements, no block: an empty
// matrix (every member of a model's many elements before it is sized) allocates nothing,
// and counts as its own single holder.
// The count is a plain integer: sharing between threads needs outside synchronisation.
template <class AT> class Memory {
  static_assert(alignof(AT) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "over-aligned element type");
  static constexpr bool trivial = std::is_trivially_default_constructible_v<AT> && std::is_trivially_destructible_v<AT>;
  // Offset of the first element: the 8 count bytes rounded up to whole element slots.
  static constexpr std::size_t offset = ((sizeof(std::int64_t) + sizeof(AT) - 1) / sizeof(AT)) * sizeof(AT);
  static_assert(sizeof(AT) >= sizeof(std::int64_t) || trivial, "class-type elements must hold the count");

 public:
  Memory() { allocate(0); }
  explicit Memory(long long n) { allocate(n); }
  Memory(const Memory& other) : count_(other.count_), ele0_(other.ele0_) {
    if (count_) ++*count_;
  }
  Memory& operator=(const Memory& other) {
    if (count_ != other.count_) {
      if (other.count_) ++*other.count_;
      release();
      count_ = other.count_;
      ele0_ = other.ele0_;
    }
    return *this;
  }
  ~Memory() { release(); }

  // Releases the current block and makes a new one for n elements (contents not kept).
  void resize(long long n) {
    Memory fresh(n);
    *this = fresh;
  }

  AT* get() const { return ele0_; }
  std::int64_t refCount() const { return count_ ? *count_ : 1; }
  // The block's count, null for an empty one (which has no block).
  std::int64_t* countPointer() const { return count_; }

 private:
  void allocate(long long n) {
    const std::size_t count = detail::checkedCount<AT>(n);
    if (count == 0) {
      count_ = nullptr;
      ele0_ = nullptr;
      return;
    }
    if constexpr (trivial) {
      char* raw = static_cast<char*>(detail::allocateBytes(offset + count * sizeof(AT)));
      count_ = new (raw) std::int64_t(1);
      ele0_ = reinterpret_cast<AT*>(raw + offset);
    } else {
      AT* block;
      try {
        block = new AT[count + 1]();
      } catch (const OutOfMemory&) {
        throw;
      } catch (const std::bad_alloc&) {
        throw OutOfMemory((count + 1) * sizeof(AT));
      }
      block[0].~AT();
      count_ = new (static_cast<void*>(block)) std::int64_t(1);
      ele0_ = block + 1;
    }
  }
  void release() {
    if (count_ && --*count_ == 0) {
      if constexpr (trivial) {
        ::operator delete(static_cast<void*>(count_));
      } else {
        AT* block = reinterpret_cast<AT*>(count_);
        new (static_cast<void*>(block)) AT();
        delete[] block;
      }
    }
  }

  std::int64_t* count_;
  AT* ele0_;
};

#ifdef TALVIX_MEMORY_PRAGMA_PUSHED
#pragma GCC diagnostic pop
#undef TALVIX_MEMORY_PRAGMA_PUSHED
#endif

} // namespace talvix

#endif
