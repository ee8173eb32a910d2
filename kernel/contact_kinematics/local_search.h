#ifndef JORVAK_CONTACT_KINEMATICS_LOCAL_SEARCH_H
#define JORVAK_CONTACT_KINEMATICS_LOCAL_SEARCH_H

// Pair classes whose contact points are found one by one, each by a Newton method on a
// root function of its n contour parameters, started from that point's previous ones
// (n internal-state elements per contact point, no global search).

#include "kernel/contact_kinematics/contact_kinematics.h"

namespace Jorvak {

class JORVAK_EXPORT ContactKinematicsLocalSearch : public ContactKinematics {
 public:
  ~ContactKinematicsLocalSearch() override;
  void calcisSize() override { isSize = n * maxNumContacts; }
  // One row of n start values per contact point; none: no change.
  void setInitialGuess(const talvix::MatV &zeta0) override;
  // A search that does not converge, or non-finite start values, are errors.
  void search() override;

 protected:
  // name: the class in messages; sizeOperation: the operation the size message names.
  ContactKinematicsLocalSearch(const char *name, int n, const char *sizeOperation = "setInitialGuess")
      : name(name), sizeOperation(sizeOperation), n(n) {}
  // Set by the derived class with its contours.
  Function<talvix::Vec(talvix::Vec)> *rootFunction{nullptr};

 private:
  const char *name;
  const char *sizeOperation;
  int n;
};

} // namespace Jorvak

#endif
