/*
 * Settles on one seed per process, from the environment or std::random_device, and prints it
 * before the shared generator exists, since building that generator calls testSeed().
 */
#include "testsupport/test_seed.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace jorvak_test {

unsigned testSeed() {
  static const unsigned seed = [] {
    unsigned s;
    if (const char *text = std::getenv("JORVAK_TEST_SEED")) {
      char *end = nullptr;
      const unsigned long value = std::strtoul(text, &end, 10);
      // An empty value gives end == text; one such as 12x stops at the x.
      if (end == text || *end != '\0')
        throw std::invalid_argument(std::string("JORVAK_TEST_SEED is not a number: ") + text);
      s = static_cast<unsigned>(value);
    } else
      s = std::random_device()();
    std::printf("random inputs: seed %u (set JORVAK_TEST_SEED=%u to repeat)\n", s, s);
    std::fflush(stdout);
    return s;
  }();
  return seed;
}

std::mt19937 &randomEngine() {
  static std::mt19937 engine(testSeed());
  return engine;
}

} // namespace jorvak_test
