/*
 * Draws a link's forces as arrows in the visualisation. The settings come from XML, create makes
 * the arrows from them at the plotting stage, and draw then appends one row to each arrow per plot
 * step. Without settings or with the plot feature off, create and draw do nothing.
 */
#include "modules/physics/force_arrows.h"

#include <cmath>
#include <string>

#include "kernel/bodies/frame.h"
#include "kernel/core/dynamic_system.h"
#include "kernel/core/plot_feature.h"
#include "kernel/links/mechanical_link.h"
#include "kernel/utils/glimra_settings.h"
#include "modules/physics/xml_reading.h"
#include "visualisation/arrow.h"
#include "visualisation/group.h"

using namespace talvix;

namespace JorvakPhysics {

ForceArrows::ForceArrows() = default;
ForceArrows::~ForceArrows() = default;

void ForceArrows::initializeUsingXML(xercesc::DOMElement *element) {
  auto *e = Xml::child(element, "enableGlimra");
  if (!e) return;
  settings = std::make_shared<Jorvak::GlimraInteractionArrow>(0, 1, 1, Jorvak::GlimraArrow::toHead,
                                                              Jorvak::GlimraArrow::toPoint, 0, 0, 1,
                                                              Vec3({-1, 1, 1}), 0, 0, 0);
  settings->initializeUsingXML(e);
}

void ForceArrows::create(Jorvak::MechanicalLink &link) {
  if (!settings || !link.getPlotFeature(Jorvak::glimra)) return;
  const int n = link.getNumberOfForces();
  // Side 2 stands for both sides: a link with 2 forces then gets 2 arrows, otherwise 1.
  const size_t count = settings->getSideOfInteraction() == 2 ? n : n / 2;
  arrows.resize(count);
  auto *parent = link.getParent();
  for (size_t i = 0; i < count; ++i) {
    arrows[i] = settings->createGlimra();
    arrows[i]->setName(link.getName() + "_Force" + (count >= 2 ? std::to_string(i) : std::string()));
    parent->getLinksGlimraGrp()->addObject(arrows[i]);
  }
}

void ForceArrows::draw(Jorvak::MechanicalLink &link) {
  if (!settings || arrows.empty() || !link.getPlotFeature(Jorvak::glimra)) return;
  // Side 0 starts at the second half of the forces: of 2 forces it draws force 1, while side 1
  // draws force 0.
  const int o = settings->getSideOfInteraction() == 0 ? link.getNumberOfForces() / 2 : 0;
  double colour = 1;
  if (settings->getColorRepresentation() != 0) {
    // The arrows share the size of force 1 as their colour value, so both sides are coloured
    // alike.
    const Vec3 &f = link.evalForce(1);
    colour = std::sqrt(f(0) * f(0) + f(1) * f(1) + f(2) * f(2));
  }
  for (size_t i = 0; i < arrows.size(); ++i) {
    const int k = static_cast<int>(i) + o;
    const Vec3 &p = link.getPointOfApplication(k)->evalPosition();
    const Vec3 &f = link.evalForce(k);
    // The row holds the time at 0, the point at 1 to 3, the force at 4 to 6 and the colour at 7.
    row[0] = link.getTime();
    for (int r = 0; r < 3; ++r) {
      row[1 + r] = p(r);
      row[4 + r] = f(r);
    }
    row[7] = colour;
    arrows[i]->append(row);
  }
}

} // namespace JorvakPhysics
