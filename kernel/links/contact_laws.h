#ifndef JORVAK_LINKS_CONTACT_LAWS_H
#define JORVAK_LINKS_CONTACT_LAWS_H

// Owning the laws of a contact element and reading them from XML. Internal to the library.

#include <initializer_list>
#include <sstream>
#include <stdexcept>
#include <string>

#include "kernel/core/element.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/owned.h"
#include "xmlhelper/dom.h"

namespace Jorvak {
namespace ContactLaws {

// field takes law (deleting a different previous one); the owner becomes its parent.
template <class Law> void replace(Law *&field, Law *law, Element *owner) { install(field, law, owner, nullptr, "law"); }

// The law in the first child element of e, created for the interface Law.
template <class Law> Law *read(xercesc::DOMElement *e) {
  auto *l = e->getFirstElementChild();
  if (!l) throw Plexary::DOMEvalException("A law element is expected here.", e);
  return ObjectFactory::createAndInit<Law>(l);
}

// Runs an initialisation stage on every law that is present.
inline void init(std::initializer_list<Element *> laws, Element::InitStage stage, const InitConfigSet &config) {
  for (Element *l : laws)
    if (l) l->init(stage, config);
}

// Whether a contact with these laws has a set-valued inequality: a normal law that may open,
// or a set-valued friction law.
template <class NormalLaw, class FrictionLaw>
bool hasInequalities(const NormalLaw *normal, const FrictionLaw *friction) {
  return (normal && normal->isSetValued() && !normal->isBilateral()) || (friction && friction->isSetValued());
}

// A contour pair as messages name it: "/Contour[Ground] (Jorvak::Plane) and /Object[Ball]/Contour[S]
// (Jorvak::Sphere)".
inline std::string contourPair(const Element *contour0, const Element *contour1) {
  return contour0->getPath() + " (" + contour0->getClassName() + ") and " + contour1->getPath() + " (" +
         contour1->getClassName() + ")";
}

// Runs update, the contact kinematics' evaluation of the contours contour0 and contour1 of
// `contact`. The kinematics know no model: a configuration they cannot handle (their runtime
// error) is refused at the contact, with the pair, the time and their reason.
template <class Update>
void locatedKinematics(const Element &contact, const Element *contour0, const Element *contour1, Update &&update) {
  try {
    update();
  } catch (const std::runtime_error &e) {
    std::ostringstream text;
    text.precision(10);
    text << "The contact kinematics of the contour pair " << contourPair(contour0, contour1)
         << " cannot handle the contours' configuration at t = " << contact.getTime() << ": " << e.what();
    contact.throwError(text.str());
  }
}

// The friction laws of a contact against the tangents of its contour pair (the contours
// contour0 and contour1, of `directions` tangents). A law with more directions than the pair,
// or an impact law whose number differs from the force law's, is refused at the law's
// element; a planar law on a spatial pair acts along the first tangent alone, as the contact
// computes it, and is warned of once at its element.
inline void checkFrictionDirections(const Element *contour0, const Element *contour1, int directions,
                                    Element *forceLaw, int forceDirections, Element *impactLaw,
                                    int impactDirections) {
  const std::string pair = contourPair(contour0, contour1);
  const auto plural = [](int n, const char *what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
  };
  const struct {
    Element *law;
    int n;
    const char *role;
  } laws[] = {{forceLaw, forceDirections, "force"}, {impactLaw, impactDirections, "impact"}};
  for (const auto &l : laws) {
    if (!l.law) continue;
    const std::string law = std::string("The tangential ") + l.role + " law acts in " + plural(l.n, "friction direction");
    if (l.law == impactLaw && forceLaw && l.n != forceDirections)
      l.law->throwError(law + ", the tangential force law in " + std::to_string(forceDirections) +
                        ": both laws of a contact need the same number.");
    if (l.n > directions)
      l.law->throwError(law + ", but the contour pair of " + pair + " has " + plural(directions, "tangential direction") +
                        ": a pair that moves in a plane needs a planar law, a spatial pair a spatial law.");
    if (l.n < directions)
      l.law->warnAtElement(law + ", but the contour pair of " + pair + " has " +
                           plural(directions, "tangential direction") +
                           ": friction acts along the first tangent of the contact frame \"P0\" only (the second "
                           "column of its orientation), and none across it; a spatial law acts in both.");
  }
}

inline void setDynamicSystemSolver(std::initializer_list<Element *> laws, DynamicSystemSolver *sys) {
  for (Element *l : laws)
    if (l) l->setDynamicSystemSolver(sys);
}

} // namespace ContactLaws
} // namespace Jorvak

#endif
