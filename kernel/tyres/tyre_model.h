#ifndef JORVAK_TYRES_TYRE_MODEL_H
#define JORVAK_TYRES_TYRE_MODEL_H

// TyreModel: turns the kinematics of one tyre contact into the contact's forces and moments.
// A model belongs to exactly one TyreContact, which creates it from its child `tyreModel`,
// becomes its parent, forwards every initialisation stage to it and deletes it.
//
// The model reads through its parent: the road (contour 0) and the Tyre (contour 1, whose frame
// is the wheel frame), the contact frames P0 (road; axes longitudinal, lateral, normal) and P1
// (tyre), the gap (relative position 0; > 0 no contact), the slip velocities and the normal
// relative velocity (relative velocity 0, 1, 2 along P0's axes), the forward velocity of the
// wheel carrier at the contact point, the link state x and its derivative xd. It overwrites the
// link's generalized force: (Fx, Fy, Fz) along P0's axes, then the moment about the normal
// (getDMSize 1) or the moments about all three axes (getDMSize 3).
//
// Each model has a distinct default name ("Function_" and a number) and no plot group of
// its own: its columns come ahead of the link's in the link's plot.

#include <string>
#include <vector>

#include "kernel/core/element.h"
#include "kernel/export.h"
#include "matrix/matrices.h"

namespace Jorvak {

class JORVAK_EXPORT TyreModel : public Element {
 public:
  TyreModel();
  ~TyreModel() override;

  // The column names, and the values at a plot step, appended ahead of the link's own.
  virtual void initPlot(std::vector<std::string> &plotColumns) { (void)plotColumns; }
  virtual void plot(std::vector<double> &plotVector) { (void)plotVector; }
  using Element::plot;

  // Number of internal states (relaxation states) the link carries for the model.
  virtual int getxSize() const { return 0; }
  // Number of moment directions: 1 (about the contact normal) or 3 (about P0's three axes).
  virtual int getDMSize() const { return 1; }
  // Writes the link's state derivative xd.
  virtual void updatexd() {}
  // Writes all 3 + getDMSize entries of the link's generalized force.
  virtual void updateGeneralizedForces() {}
  // At a state the code accepted (a step's end or a plotted row), before the next step: what
  // is judged of the motion, not of a code's trial stages.
  virtual void atAcceptedState() {}
  // What the model noted during a run goes with it (its link's Link::clearRunScopedState).
  virtual void clearRunScopedState() {}

  // The model's signal for sensors: getDataSize values, a fresh vector each call.
  virtual int getDataSize() const = 0;
  virtual talvix::VecV getData() const = 0;

  // True: the contact point lies on the tyre's cross-section contour (circular or elliptical)
  // whose parameters getContourParameters gives; false: the tyre is a thin disc.
  virtual bool motorcycleKinematics() const = 0;
  virtual talvix::VecV getContourParameters() const = 0;
  // The free radius the contact geometry uses (may depend on the wheel's spin).
  virtual double evalFreeRadius() = 0;
};

} // namespace Jorvak

#endif
