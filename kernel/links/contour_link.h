#ifndef JORVAK_LINKS_CONTOUR_LINK_H
#define JORVAK_LINKS_CONTOUR_LINK_H

// A mechanical link between two contours. Each contour gives the link one contour frame
// ("P0" on the first, "P1" on the second) at which the force acts; the force directions
// are the axes of "P0" (normal first, then the tangents), and the force on "P1" is
// DF·lambda(iF) with the opposite reaction on "P0". The frames are placed by the derived
// class (the contact kinematics of a contact).

#include <string>

#include "kernel/links/mechanical_link.h"

namespace Jorvak {

class Contour;
class ContourFrame;

class JORVAK_EXPORT ContourLink : public MechanicalLink {
 public:
  explicit ContourLink(const std::string &name = "");
  ~ContourLink() override;

  void init(InitStage stage, const InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void resetUpToDate() override;

  void updateWRef(talvix::Mat &ref, int j = 0) override;
  void updateVRef(talvix::Mat &ref, int j = 0) override;
  bool appendForceRows(std::vector<std::pair<int, int>> &rows, int j) const override;
  void updatehRef(talvix::Vec &hParent, int j = 0) override;
  void updaterRef(talvix::Vec &ref, int j = 0) override;
  virtual void updatedhdqRef(talvix::Mat &ref, int j = 0);
  virtual void updatedhduRef(talvix::SqrMat &ref, int j = 0);
  virtual void updatedhdtRef(talvix::Vec &ref, int j = 0);

  void updateForce() override;
  void updateMoment() override;
  void updateForceDirections() override;

  //! Contours of another system than the link's, or of two systems, are refused (naming both).
  void connect(Contour *contour0, Contour *contour1);
  //! Refuses contours of a system other than `system` (the link's, or the one it is added to).
  void refuseElementsOfOtherSystems(const DynamicSystemSolver *system) const;
  Contour *getContour(int i) const { return contour[i]; }
  ContourFrame *getContourFrame(int i) const { return cFrame[i]; }
  // Paths of the contours as read from XML (resolved at resolveStringRef).
  void setContourReferences(const std::string &ref1, const std::string &ref2) {
    saved_ref1 = ref1;
    saved_ref2 = ref2;
  }

  const talvix::Mat3xV &evalGlobalForceDirection() {
    if (updDF) updateForceDirections();
    return DF;
  }
  const talvix::Mat3xV &evalGlobalMomentDirection() {
    if (updDF) updateForceDirections();
    return DM;
  }

 protected:
  // h[j][i] += sign·(JTᵀ·f + JRᵀ·m) with the Jacobians of contour frame i (form j).
  void addToh(int j, int i, const talvix::Vec3 &f, const talvix::Vec3 *m, double sign);
  // Column c of W (or V) block i of form j += sign·(JTᵀ·f + JRᵀ·m) with frame i's Jacobians.
  void addToColumn(talvix::Mat &block, int j, int i, int c, const talvix::Vec3 *f, const talvix::Vec3 *m,
                   double sign);

  talvix::Mat3xV DF, DM;
  Contour *contour[2]{nullptr, nullptr};
  ContourFrame *cFrame[2]{nullptr, nullptr};
  bool updDF{true};
  std::string saved_ref1, saved_ref2;
  std::vector<talvix::Vec> dhdt;
};

} // namespace Jorvak

#endif
