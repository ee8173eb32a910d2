#ifndef JORVAK_OBSERVERS_CONTACT_FRAME_ROWS_H
#define JORVAK_OBSERVERS_CONTACT_FRAME_ROWS_H

// What the observers of contacts write of the two contact frames of a contact: the kinematics
// columns (position, angle, velocity, angular velocity, acceleration, angular acceleration of
// frame 0, then frame 1) and the rows of the two frame drawings. Private to the library.

#include <memory>
#include <vector>

#include "kernel/bodies/contour_frame.h"
#include "kernel/core/plot_feature.h"
#include "kernel/utils/rotation.h"
#include "visualisation/frame.h"

namespace Jorvak {
namespace contact_frame_rows {

inline const PlotFeatureEnum *const feature[6] = {&position, &angle, &velocity, &angularVelocity, &acceleration,
                                                  &angularAcceleration};
inline const char *const name[6] = {"position", "angle", "velocity", "angular velocity", "acceleration",
                                    "angular acceleration"};

// For each quantity k that is on and each frame i (0, then 1): inAxes(vector in world axes)
// for the vectors, angles(Cardan angles relative to the world) for the orientation.
template <class InAxes, class Angles>
void plotKinematics(const bool (&on)[6], ContourFrame *const (&frames)[2], InAxes inAxes, Angles angles) {
  for (int k = 0; k < 6; ++k)
    if (on[k])
      for (ContourFrame *F : frames) switch (k) {
          case 0: inAxes(F->evalPosition()); break;
          case 1: angles(AIK2Cardan(F->evalOrientation())); break;
          case 2: inAxes(F->evalVelocity()); break;
          case 3: inAxes(F->evalAngularVelocity()); break;
          case 4: inAxes(F->evalAcceleration()); break;
          default: inAxes(F->evalAngularAcceleration()); break;
        }
}

// One row per frame drawing: the time, the frame's position and Cardan angles, the colour value.
// row has eight entries; nothing is allocated.
inline void appendFrameRows(const std::shared_ptr<Glimra::Frame> (&drawings)[2], ContourFrame *const (&frames)[2],
                            double time, double colour, std::vector<double> &row) {
  for (int k = 0; k < 2; ++k) {
    const talvix::Vec3 &r = frames[k]->evalPosition();
    const talvix::Vec3 angles = AIK2Cardan(frames[k]->evalOrientation());
    row[0] = time;
    for (int i = 0; i < 3; ++i) {
      row[1 + i] = r(i);
      row[4 + i] = angles(i);
    }
    row[7] = colour;
    drawings[k]->append(row);
  }
}

} // namespace contact_frame_rows
} // namespace Jorvak

#endif
