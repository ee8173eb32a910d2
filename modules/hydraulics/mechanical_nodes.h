#ifndef JORVAK_HYDRAULICS_MECHANICAL_NODES_H
#define JORVAK_HYDRAULICS_MECHANICAL_NODES_H

// Mechanical nodes: hydraulic nodes bounded in part by areas on moving frames (a piston face,
// a vane). The areas sweep the flow QMec (positive when the node grows, areas moving along
// their normals, which point from the fluid into the body), the node integrates its volume
// V̇ = QMec, and the pressure pushes each area's frame with p·area·n_W.

#include "kernel/core/function.h"
#include "modules/hydraulics/hnode.h"

namespace Glimra {
class Arrow;
}

namespace Jorvak {
class Frame;
}

namespace JorvakHydraulics {

class OilBulkModulus;

struct connectedTransFrameStruct {
  Jorvak::Frame *frame{nullptr};
  talvix::Vec3 normal;
  double area{0};
  bool considerVolumeChange{true};
};

struct connectedRotFrameStruct {
  Jorvak::Frame *frame{nullptr};
  talvix::Vec3 normal;
  Jorvak::Frame *frameOfRotationCenter{nullptr};
  double area{0};
  bool considerVolumeChange{true};
};

class JORVAK_HYDRAULICS_EXPORT HNodeMec : public HNode {
 public:
  explicit HNodeMec(const std::string &name);
  ~HNodeMec() override;

  virtual void updateQMec();

  void plot() override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void resetUpToDate() override;
  void updategd() override;
  void updater(int = 0) override {}
  void updateh(int j = 0) override;
  void updatexd() override;
  void calcxSize() override { xSize = 1; }
  void updateWRef(talvix::Mat &WParent, int j = 0) override;
  void updateVRef(talvix::Mat &VParent, int j = 0) override;
  void updatehRef(talvix::Vec &hParent, int j = 0) override;
  void updaterRef(talvix::Vec &rParent, int j = 0) override;
  void calclaSize(int j) override { laSize = j == 5 ? 0 : 1; }
  void calccorrSize(int j) override { corrSize = j == 1 || j == 2 ? 0 : 1; }

  //! Appends an area (normal normalised; a zero normal is refused) and returns its index.
  unsigned int addTransMecArea(Jorvak::Frame *frame, const talvix::Vec3 &normal, double area,
                               bool considerVolumeChange = true);
  unsigned int addRotMecArea(Jorvak::Frame *frame, const talvix::Vec3 &normal, double area,
                             Jorvak::Frame *frameOfRotationCenter, bool considerVolumeChange = true);
  void setInitialVolume(double V) { V0 = V; }
  //! An arrow of the pressure force on each area, n_W·size·p·1e-5 long, when the node has a
  //! sphere; a size ≤ 0 draws none.
  void enableGlimraArrows(double size) { arrowSize = size > 0 ? size : 0; }

  double evalQMec() {
    if (updQMec) updateQMec();
    return QMec;
  }

 protected:
  void initArrows();
  //! The world normal of an area on frame.
  static talvix::Vec3 worldNormal(Jorvak::Frame *frame, const talvix::Vec3 &normal);
  //! f(entry, frame, normal, area) for the translatorial, then the rotatorial areas.
  template <class F>
  void forEachArea(F f) {
    unsigned int e = nLines;
    for (const auto &a : connectedTransFrames) f(e++, a.frame, a.normal, a.area);
    for (const auto &a : connectedRotFrames) f(e++, a.frame, a.normal, a.area);
  }

  std::vector<connectedTransFrameStruct> connectedTransFrames;
  std::vector<connectedRotFrameStruct> connectedRotFrames;
  double QMecTrans{0}, QMecRot{0}, QMec{0}, V0{0}, arrowSize{0};
  std::vector<std::shared_ptr<Glimra::Arrow>> arrows;
  std::vector<double> arrowRow;
  unsigned int nTrans{0}, nRot{0};
  bool updQMec{true};

 private:
  struct AreaPaths {
    std::string frame, center;
    talvix::Vec3 normal;
    double area;
    bool considerVolumeChange;
    xercesc::DOMElement *element;
  };
  std::vector<AreaPaths> transPaths, rotPaths;
};

class JORVAK_HYDRAULICS_EXPORT ConstrainedNodeMec : public HNodeMec {
 public:
  explicit ConstrainedNodeMec(const std::string &name = "");
  ~ConstrainedNodeMec() override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  bool isSingleValued() const override { return true; }
  void updateGeneralizedForces() override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) override;
  void setpFunction(Jorvak::Function<double(double)> *f);

 protected:
  Jorvak::Function<double(double)> *pFunction{nullptr};
};

class JORVAK_HYDRAULICS_EXPORT EnvironmentNodeMec : public HNodeMec {
 public:
  explicit EnvironmentNodeMec(const std::string &name = "");
  ~EnvironmentNodeMec() override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  bool isSingleValued() const override { return true; }
};

//! States x = (V, p): V̇ = QMec, ṗ = E(p)/V·(QHyd − QMec).
class JORVAK_HYDRAULICS_EXPORT ElasticNodeMec : public HNodeMec {
 public:
  explicit ElasticNodeMec(const std::string &name = "");
  ~ElasticNodeMec() override;
  void plot() override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void updatexd() override;
  void calcxSize() override { xSize = 2; }
  bool isSingleValued() const override { return true; }
  void updateGeneralizedForces() override;
  void setFracAir(double f) { fracAir = f; }
  void setp0(double p) { p0 = p; }

 protected:
  double fracAir{0}, p0{0};
  OilBulkModulus *bulkModulus{nullptr};
};

} // namespace JorvakHydraulics

#endif
