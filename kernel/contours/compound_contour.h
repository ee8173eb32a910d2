#ifndef JORVAK_CONTOURS_COMPOUND_CONTOUR_H
#define JORVAK_CONTOURS_COMPOUND_CONTOUR_H

// A compound contour: rigid contours on child frames fixed relative to the compound's frame of
// reference, owned and initialised by the compound, offered as an ordered list to the contact
// kinematics. The cuboid (8 corner points, 6 outward plates, 12 edges) and the room (6 inward
// plates) build their children from three lengths. Edge: a straight edge's length and
// thickness for the edge contact kinematics.

#include <memory>
#include <vector>

#include "kernel/contours/rigid_contour.h"

namespace Glimra {
class Group;
}

namespace Jorvak {

class FixedRelativeFrame;

class JORVAK_EXPORT CompoundContour : public RigidContour {
 public:
  explicit CompoundContour(const std::string &name = "", Frame *R = nullptr);
  ~CompoundContour() override;

  void plot() override;
  void init(InitStage stage, const InitConfigSet &config) override;
  H5::GroupBase *getContoursPlotGroup() override { return plotGroup; }
  std::shared_ptr<Glimra::Group> getGlimraGrp() override { return glimraGroup; }
  std::shared_ptr<Glimra::Group> getContoursGlimraGrp() override { return getGlimraGrp(); }
  void resetUpToDate() override;

  // Both take ownership and become the parent.
  void addContour(RigidContour *c);
  void addFrame(FixedRelativeFrame *f);
  unsigned int getNumberOfElements() const { return static_cast<unsigned int>(element.size()); }
  RigidContour *getContour(int i) const { return element[i]; }
  RigidContour *getContourElement(int i) const { return element[i]; }

  std::shared_ptr<Glimra::Group> glimraGroup;

 protected:
  std::vector<RigidContour *> element;
  std::vector<FixedRelativeFrame *> frame;
};

class JORVAK_EXPORT Cuboid : public CompoundContour {
 public:
  explicit Cuboid(const std::string &name = "", const talvix::Vec3 &length = talvix::Vec3({1, 1, 1}),
                  Frame *R = nullptr);
  ~Cuboid() override;

  void init(InitStage stage, const InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;

  void setLength(const talvix::Vec3 &l) { length = l; }
  void setLength(double lx, double ly, double lz) { length = talvix::Vec3({lx, ly, lz}); }
  const talvix::Vec3 &getLength() const { return length; }

 private:
  talvix::Vec3 length;
};

class JORVAK_EXPORT Room : public CompoundContour {
 public:
  explicit Room(const std::string &name = "", const talvix::Vec3 &L = talvix::Vec3({1, 1, 1}), Frame *R = nullptr);
  ~Room() override;

  void init(InitStage stage, const InitConfigSet &config) override;

  // l along x, h along z, d along y.
  void setLength(const talvix::Vec3 &L) { setLength(L(0), L(1), L(2)); }
  void setLength(double a, double b, double c) { l = a; h = b; d = c; }

 private:
  double l, h, d;
};

class JORVAK_EXPORT Edge : public RigidContour {
 public:
  explicit Edge(const std::string &name = "", Frame *R = nullptr);
  ~Edge() override;

  double getLength() const { return length; }
  void setLength(double l) { length = l; }

 private:
  double length{1.0};
};

} // namespace Jorvak

#endif
