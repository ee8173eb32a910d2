#ifndef JORVAK_HYDRAULICS_LEAKAGE_GAP_H
#define JORVAK_HYDRAULICS_LEAKAGE_GAP_H

// The gap of a leakage, shared by the leakage lines with a flow state and the leakages
// without state: its height, width (plane) or radii (annulus, r_o = r_i + h), and three
// optional functions of time that it owns: the velocities of its first and second surface
// (0 without) and its length (the line's length without). The leakage laws read it.

#include <string>

#include "kernel/core/element.h"
#include "kernel/core/function.h"
#include "modules/hydraulics/export.h"

namespace JorvakHydraulics {

class JORVAK_HYDRAULICS_EXPORT LeakageGap {
 public:
  virtual ~LeakageGap();

  double getGapHeight() const { return height; }
  double getGapWidth() const { return width; }
  double getInnerRadius() const { return innerRadius; }
  double getOuterRadius() const { return outerRadius; }
  double evalGapLength() const;
  double evalSurface1Velocity() const;
  double evalSurface2Velocity() const;

  void setGapHeight(double h) { height = h; }
  void setGapWidth(double w) { width = w; }
  void setInnerRadius(double r) { innerRadius = r; }
  //! The functions (owned, parent `owner`, named when `names` is set).
  void setSurface1VelocityFunction(Jorvak::Function<double(double)> *f);
  void setSurface2VelocityFunction(Jorvak::Function<double(double)> *f);
  void setGapLengthFunction(Jorvak::Function<double(double)> *f);

 protected:
  LeakageGap(Jorvak::Element *owner, bool names) : gapOwner(owner), nameFunctions(names) {}
  //! The optional children firstSurfaceVelocity, secondSurfaceVelocity, gapLength.
  void readGapFunctions(xercesc::DOMElement *element);
  void initGapFunctions(Jorvak::Element::InitStage stage, const Jorvak::InitConfigSet &config);
  void handOnGapFunctions(Jorvak::DynamicSystemSolver *sys);
  //! The line's own length, the gap length without a function.
  virtual double lineLength() const = 0;

  double height{0}, width{0}, innerRadius{0}, outerRadius{0};
  Jorvak::Function<double(double)> *surface1Velocity{nullptr}, *surface2Velocity{nullptr}, *gapLength{nullptr};

 private:
  Jorvak::Element *gapOwner;
  bool nameFunctions;
};

} // namespace JorvakHydraulics

#endif
