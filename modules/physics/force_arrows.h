#ifndef JORVAK_PHYSICS_FORCE_ARROWS_H
#define JORVAK_PHYSICS_FORCE_ARROWS_H

// The force arrows of the module's force elements: the settings of the optional child
// enableGlimra, the arrows made from them at the plotting stage (named <element>_Force, or
// _Force0 and _Force1 for both sides) and one row per arrow and plot step (time, point of
// application, force in world coordinates, colour value |F| or 1).

#include <memory>
#include <vector>

#include "modules/physics/export.h"
#include "xmlhelper/dom.h"

namespace Glimra {
class Arrow;
}

namespace Jorvak {
class GlimraInteractionArrow;
class MechanicalLink;
}

namespace JorvakPhysics {

class ForceArrows {
 public:
  ForceArrows();
  ~ForceArrows();
  ForceArrows(const ForceArrows &) = delete;
  ForceArrows &operator=(const ForceArrows &) = delete;

  //! Reads the child enableGlimra of element when there is one.
  void initializeUsingXML(xercesc::DOMElement *element);
  //! Stage plotting: the arrows of link, when its feature glimra is on and settings exist.
  void create(Jorvak::MechanicalLink &link);
  //! One row per arrow (nothing without arrows).
  void draw(Jorvak::MechanicalLink &link);

  bool enabled() const { return settings != nullptr; }
  const std::vector<std::shared_ptr<Glimra::Arrow>> &getArrows() const { return arrows; }

 private:
  std::shared_ptr<Jorvak::GlimraInteractionArrow> settings;
  std::vector<std::shared_ptr<Glimra::Arrow>> arrows;
  std::vector<double> row = std::vector<double>(8);
};

} // namespace JorvakPhysics

#endif
