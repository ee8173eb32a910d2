#ifndef JORVAK_TESTSUPPORT_TEST_SEED_H
#define JORVAK_TESTSUPPORT_TEST_SEED_H

#include <random>

namespace jorvak_test {

// The seed of the random inputs of this test program: JORVAK_TEST_SEED when it is set,
// otherwise a fresh one. Printed on standard output at the first call, so that a failing run
// can be repeated with the same inputs.
unsigned testSeed();

// The program's one generator of random inputs, seeded with testSeed().
std::mt19937 &randomEngine();

} // namespace jorvak_test

#endif
