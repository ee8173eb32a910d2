#ifndef JORVAK_FLEXIBLEBODY_CONTOURS_NEUTRAL_FRAME_STEPS_H
#define JORVAK_FLEXIBLEBODY_CONTOURS_NEUTRAL_FRAME_STEPS_H

// Steps every neutral contour takes with its neutral curves or surfaces (private to the
// contours' sources).

#include <string>

#include "kernel/core/element.h"
#include "matrix/matrices.h"

namespace Jorvak {
class ContourFrame;
}

namespace JorvakFlexibleBody {

// The frame's position, then its orientation columns normal, first and second tangent.
template <class Position>
void placeFrameOn(Position &position, Jorvak::ContourFrame &frame) {
  position.update(&frame);
  position.updatePositionNormal(&frame);
  position.updatePositionFirstTangent(&frame);
  position.updatePositionSecondTangent(&frame);
}

template <class... Neutral>
void deleteNeutrals(Neutral *&...neutral) {
  ((delete neutral, neutral = nullptr), ...);
}

template <class... Neutral>
void resetNeutrals(Neutral *...neutral) {
  ((neutral ? neutral->resetUpToDate() : void()), ...);
}

// The full interpolation of each, in this order.
template <class... Neutral>
void interpolateNeutrals(Neutral *...neutral) {
  (neutral->computeCurve(false), ...);
}

// The neutral curve or surface, refused with the contour's location before initialisation.
template <class Neutral>
Neutral &initialised(Neutral *neutral, const Jorvak::Element &contour, const char *who) {
  if (!neutral) contour.throwError(std::string("(") + who + "): the neutral contour is not initialised.");
  return *neutral;
}

// The body as a neutral curve or surface needs it; the creator guarantees the type, a wrong
// one is still refused with the body's location rather than read as something else.
template <class Body>
Body &bodyAs(Jorvak::Element *element, const char *who, const char *neutral) {
  auto *b = dynamic_cast<Body *>(element);
  if (!b)
    element->throwError(std::string("(") + who + "): the body is not of the type this neutral " + neutral +
                        " interpolates.");
  return *b;
}

// Row i of a node list, column c of a frame's orientation.
inline void setRow(talvix::MatVx3 &M, int i, const talvix::Vec3 &v) {
  for (int c = 0; c < 3; ++c) M(i, c) = v(c);
}
inline void setColumn(talvix::SqrMat3 &A, int c, const talvix::Vec3 &v) {
  for (int r = 0; r < 3; ++r) A(r, c) = v(r);
}

} // namespace JorvakFlexibleBody

#endif
