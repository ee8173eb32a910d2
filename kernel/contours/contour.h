#ifndef JORVAK_CONTOURS_CONTOUR_H
#define JORVAK_CONTOURS_CONTOUR_H

// Contour: the point, curve or surface on which contacts act, parametrised by
// zeta = (eta, xi) (curves use eta only). Every question is asked at a zeta and answered
// with a fresh value in world coordinates: position, the tangents s = d r / d eta and
// t = d r / d xi, the unit frame (n, u, v = n x u) and their derivatives, and the terms
// of the velocity of the material contour point. An answer a shape does not give is the
// located error "(Contour::<operation>): Not implemented."; there is no silent default.

#include <string>
#include <typeinfo>
#include <vector>

#include "kernel/core/admissible.h"
#include "kernel/core/element.h"
#include "kernel/export.h"
#include "matrix/matrices.h"

namespace Jorvak {

class ContactKinematics;
class ContourFrame;

class JORVAK_EXPORT Contour : public Element {
 public:
  explicit Contour(const std::string &name);
  ~Contour() override;

  // The plot group goes into the parent's group of contours.
  void createPlotGroup() override;
  // The element's settings, then the optional thickness.
  void initializeUsingXML(xercesc::DOMElement *element) override;

  // Contact kinematics for a contour of dynamic type type0 paired with one of type1, in
  // that order; a new object owned by the caller, or null for a pair without one.
  virtual ContactKinematics *findContactPairingWith(const std::type_info &type0, const std::type_info &type1) = 0;
  // A frame that can move on this contour, owned by the caller; null here.
  virtual ContourFrame *createContourFrame(const std::string &name = "P");

  virtual int gethSize(int j = 0) const { return hSize[j]; }
  virtual int gethInd(int j = 0) const { return hInd[j]; }
  virtual void sethSize(int size, int j = 0) { hSize[j] = size; }
  virtual void sethInd(int ind, int j = 0) { hInd[j] = ind; }

  virtual talvix::Vec3 evalPosition(const talvix::Vec2 &zeta);
  virtual talvix::Vec3 evalWu(const talvix::Vec2 &zeta);
  virtual talvix::Vec3 evalWv(const talvix::Vec2 &zeta);
  virtual talvix::Vec3 evalWn(const talvix::Vec2 &zeta);
  virtual talvix::Vec3 evalParDer1Wn(const talvix::Vec2 &zeta);
  virtual talvix::Vec3 evalParDer2Wn(const talvix::Vec2 &zeta);
  virtual talvix::Vec3 evalParDer1Wu(const talvix::Vec2 &zeta);
  virtual talvix::Vec3 evalParDer2Wu(const talvix::Vec2 &zeta);
  virtual talvix::Vec3 evalParDer1Wv(const talvix::Vec2 &zeta);
  virtual talvix::Vec3 evalParDer2Wv(const talvix::Vec2 &zeta);
  virtual talvix::Vec3 evalWs(const talvix::Vec2 &zeta);
  virtual talvix::Vec3 evalWt(const talvix::Vec2 &zeta);
  virtual talvix::Mat3x2 evalWN(const talvix::Vec2 &zeta);
  virtual talvix::Mat3x2 evalWR(const talvix::Vec2 &zeta);
  virtual talvix::Mat3x2 evalWU(const talvix::Vec2 &zeta);
  virtual talvix::Mat3x2 evalWV(const talvix::Vec2 &zeta);
  virtual talvix::Vec3 evalParWvCParEta(const talvix::Vec2 &zeta);
  virtual talvix::Vec3 evalParWvCParXi(const talvix::Vec2 &zeta);
  virtual talvix::Mat3x2 evalParWvCParZeta(const talvix::Vec2 &zeta);
  virtual talvix::Vec3 evalParWnPart(const talvix::Vec2 &zeta);
  virtual talvix::Vec3 evalParWuPart(const talvix::Vec2 &zeta);
  virtual talvix::Vec3 evalParWvPart(const talvix::Vec2 &zeta);
  // Contour parameters of the contour point that belongs to a world position.
  virtual talvix::Vec2 evalZeta(const talvix::Vec3 &WrPoint);
  // True where no contact can be: zeta outside the parameters the contour covers.
  virtual bool isZetaOutside(const talvix::Vec2 &zeta) { (void)zeta; return false; }

  // Raises the problem of a value given to a setter (empty: admissible) at this contour: a
  // setter refuses what the contour's XML reader refuses, in the reader's words.
  void refuseSetting(const std::string &problem) const {
    if (!problem.empty()) throwError(problem);
  }

  double getThickness() const { return thickness; }
  // At least 0, as its XML element.
  void setThickness(double t) {
    refuseSetting(settingAtLeast("thickness", t, 0));
    thickness = t;
  }
  const std::vector<double> &getEtaNodes() const { return etaNodes; }
  void setEtaNodes(const std::vector<double> &nodes) { etaNodes = nodes; }
  const std::vector<double> &getXiNodes() const { return xiNodes; }
  void setXiNodes(const std::vector<double> &nodes) { xiNodes = nodes; }

  // Constant directions the shapes return.
  static const talvix::Vec3 zero3, ex, ey, ez;

 protected:
  // The located error of an evaluation a shape does not provide.
  [[noreturn]] void notImplemented(const char *operation) const;

  int hSize[2]{0, 0};
  int hInd[2]{0, 0};
  std::vector<double> etaNodes;
  std::vector<double> xiNodes;
  double thickness{0.01};

 private:
  std::string getPathKind() const override { return "Contour"; }
};

// Columns a and b of a 3 x 2 matrix.
JORVAK_EXPORT talvix::Mat3x2 columns(const talvix::Vec3 &a, const talvix::Vec3 &b);

} // namespace Jorvak

#endif
