#ifndef JORVAK_TESTSUPPORT_CHAIN_MODEL_H
#define JORVAK_TESTSUPPORT_CHAIN_MODEL_H

// The flat model of a pendulum chain for runs of the whole runner program: `links` rods (mass
// 1, length 1, each turning about the z axis at the tip of the one before, the first about
// the origin), released horizontally under gravity, integrated with the given tolerances.

#include <string>

namespace jorvak_test {

struct ChainModel {
  int links{10};
  double tolerance{1e-6};
  double endTime{10};
  double plotStep{0.01}; // 0: no plot features, no visualisation, one row at the end
  int compression{-1};   // the plot files' deflate level, -1: the default
  // The integrator's element and namespace; its settings are in the kernel's namespace.
  std::string integrator{"DOPRI5Integrator"};
  std::string integratorNamespace{"http://www.jorvak.org/Jorvak"};
  std::string solverSettings; // more elements at the end of the system solver
};

std::string chainModel(const ChainModel &chain);

} // namespace jorvak_test

#endif
