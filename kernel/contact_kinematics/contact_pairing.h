#ifndef JORVAK_CONTACT_KINEMATICS_CONTACT_PAIRING_H
#define JORVAK_CONTACT_KINEMATICS_CONTACT_PAIRING_H

// The table of contact kinematics for pairs of rigid contours. It also answers
// RigidContour::findContactPairingWith (defined in contact_pairing.cc), so that the contours
// name no contact kinematics: the table sits above both.

#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "kernel/contours/rigid_contour.h"
#include "kernel/export.h"

namespace Jorvak {

class ContactKinematics;

// A new contact kinematics object for a contour of dynamic type type0 paired with one of
// type1, in that order (owned by the caller), or null when the table has no such pair.
JORVAK_EXPORT ContactKinematics *findContactPairingRigidRigid(const std::type_info &type0,
                                                              const std::type_info &type1);

// The element names of the contour types the table pairs with a contour of dynamic type
// `type` (in either order), each once, in the table's order, then those the tables of the
// loaded modules offer: what a refusal offers instead.
JORVAK_EXPORT std::vector<std::string> pairedContourTypes(const std::type_info &type);

// A module's table of pairs, by the element names of their contour types, offered to the
// refusals while the object lives (a module that is unloaded takes its pairs with it).
class JORVAK_EXPORT OfferedContactPairings {
 public:
  explicit OfferedContactPairings(std::vector<std::pair<std::string, std::string>> pairs);
  ~OfferedContactPairings();
  OfferedContactPairings(const OfferedContactPairings &) = delete;
  OfferedContactPairings &operator=(const OfferedContactPairings &) = delete;
  const std::vector<std::pair<std::string, std::string>> &getPairs() const { return pairs; }

 private:
  std::vector<std::pair<std::string, std::string>> pairs;
};

class Contour;

// Why the table's kinematics for the two contours cannot serve them as they are configured
// (the side of a contour they would touch against its solid flag), or empty.
JORVAK_EXPORT std::string unservedSide(const Contour &c0, const Contour &c1);

} // namespace Jorvak

#endif
