#ifndef JORVAK_TESTSUPPORT_FREE_BODIES_MODEL_H
#define JORVAK_TESTSUPPORT_FREE_BODIES_MODEL_H

// Projects of many free rigid bodies for measuring how reading and initialising a model
// grows with its size: `bodies` bodies (mass 1, six degrees of freedom each: translation
// along x, y, z and rotation about x, y, z), each tied to the world frame by a linear
// spring-damper (stiffness 100 N/m, damping 1 Ns/m, unloaded length 1 m) and released at
// rest 1.1 m along x from the origin, under gravity, for 0.1 s with DOPRI5.

#include <string>

namespace jorvak_test {

struct FreeBodiesModel {
  enum class Layout {
    // All bodies in the solver's objects, all springs in its links, literal values
    // (evaluator xmlflat): the flat model of the runner and a project of plexarypp.
    plainList,
    // One Embed repeated `bodies` times (Python evaluator, counter i) of a group "G<i>"
    // holding a body "B" and its spring "S": a project of plexarypp only.
    embed,
  };
  int bodies{1000};
  Layout layout{Layout::plainList};
  bool plot{false}; // plot the bodies' positions (and write the visualisation), or nothing
};

std::string freeBodiesModel(const FreeBodiesModel &model);

} // namespace jorvak_test

#endif
