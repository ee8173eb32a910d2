#ifndef JORVAK_CONTOURS_RIGID_CONTOUR_H
#define JORVAK_CONTOURS_RIGID_CONTOUR_H

// RigidContour: a contour fixed in a frame of reference R. A shape describes its geometry
// once in R's coordinates (the K quantities: KrPS, the tangents Ks and Kt, the unit frame
// Ku, Kv, Kn and their derivatives); the world quantities follow from R's pose, the
// velocity terms from R's angular velocity. A shape that gives only KrPS, Ks and Kt (and
// their derivatives where asked) gets every other quantity from the defaults here.

#include <memory>
#include <string>

#include "kernel/contours/contour.h"
#include "kernel/core/plot_feature.h"
#include "kernel/export.h"

namespace Glimra {
class RigidBody;
}

namespace Jorvak {

class Frame;

class JORVAK_EXPORT RigidContour : public Contour {
 public:
  explicit RigidContour(const std::string &name = "", Frame *R = nullptr);
  ~RigidContour() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  void init(InitStage stage, const InitConfigSet &config) override;
  void plot() override;

  // The table of rigid pairs' kinematics for the pair (type0, type1), or null; defined with the
  // table (kernel/contact_kinematics/contact_pairing.cc).
  ContactKinematics *findContactPairingWith(const std::type_info &type0, const std::type_info &type1) override;
  // A floating relative contour frame on R, with zero offset.
  ContourFrame *createContourFrame(const std::string &name = "P") override;

  talvix::Vec3 evalPosition(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWs(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWt(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWu(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWv(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalWn(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer1Wn(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer2Wn(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer1Wu(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer2Wu(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer1Wv(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParDer2Wv(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParWvCParEta(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParWvCParXi(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParWnPart(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParWuPart(const talvix::Vec2 &zeta) override;
  talvix::Vec3 evalParWvPart(const talvix::Vec2 &zeta) override;

  // Quantities in R's coordinates.
  virtual talvix::Vec3 evalKrPS(const talvix::Vec2 &zeta);
  virtual talvix::Vec3 evalKs(const talvix::Vec2 &zeta);
  virtual talvix::Vec3 evalKt(const talvix::Vec2 &zeta);
  virtual talvix::Vec3 evalKu(const talvix::Vec2 &zeta);
  virtual talvix::Vec3 evalKv(const talvix::Vec2 &zeta);
  virtual talvix::Vec3 evalKn(const talvix::Vec2 &zeta);
  virtual talvix::Vec3 evalParDer1Ks(const talvix::Vec2 &zeta);
  virtual talvix::Vec3 evalParDer2Ks(const talvix::Vec2 &zeta);
  virtual talvix::Vec3 evalParDer1Kt(const talvix::Vec2 &zeta);
  virtual talvix::Vec3 evalParDer2Kt(const talvix::Vec2 &zeta);
  virtual talvix::Vec3 evalParDer1Kn(const talvix::Vec2 &zeta);
  virtual talvix::Vec3 evalParDer2Kn(const talvix::Vec2 &zeta);
  virtual talvix::Vec3 evalParDer1Ku(const talvix::Vec2 &zeta);
  virtual talvix::Vec3 evalParDer2Ku(const talvix::Vec2 &zeta);
  virtual talvix::Vec3 evalParDer1Kv(const talvix::Vec2 &zeta);
  virtual talvix::Vec3 evalParDer2Kv(const talvix::Vec2 &zeta);

  Frame *getFrameOfReference() const { return R; }
  Frame *getFrame() const { return R; }
  // A frame of this system only, and on a body one of the body's frames (refused naming both
  // owners; checked again at the initialisation, where a contour given one before it was
  // added to its body or system is checked).
  void setFrameOfReference(Frame *frame);
  void setFrameOfReference(const std::string &path) { saved_frameOfReference = path; }
  const std::shared_ptr<Glimra::RigidBody> &getGlimraRigidBody() const { return glimraRigidBody; }

 protected:
  // The located error of a K quantity a shape does not provide.
  [[noreturn]] void kNotImplemented(const char *operation) const;
  // R, or a located error.
  Frame &reference() const;
  // AWR·K with K asked first, then R brought up to date.
  talvix::Vec3 toWorld(const talvix::Vec3 &K);
  // omegaR x W.
  talvix::Vec3 rotating(const talvix::Vec3 &W);
  talvix::Vec3 parDerKn(const talvix::Vec2 &zeta, bool second);
  talvix::Vec3 parDerKu(const talvix::Vec2 &zeta, bool second);

  Frame *R{nullptr};
  // Refuses frame, on a body, where it is not one of the body's.
  void refuseFrameOffItsBody(const Frame *frame) const;
  std::shared_ptr<Glimra::RigidBody> glimraRigidBody;
  // The drawing as a B when the glimra plot feature is on and the drawing is a B: what a shape
  // adjusts at its plotting stage; null otherwise.
  template <class B>
  std::shared_ptr<B> drawingToAdjust() {
    return getPlotFeature(glimra) ? std::dynamic_pointer_cast<B>(glimraRigidBody) : nullptr;
  }
  std::string saved_frameOfReference;
};

} // namespace Jorvak

#endif
