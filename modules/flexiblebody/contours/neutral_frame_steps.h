#ifndef JORVAK_FLEXIBLEBODY_CONTOURS_NEUTRAL_FRAME_STEPS_H
#define JORVAK_FLEXIBLEBODY_CONTOURS_NEUTRAL_FRAME_STEPS_H

// Steps every neutral contour takes with its neutral curves or surfaces (private to the
// contours' sources).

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

} // namespace JorvakFlexibleBody

#endif
