#ifndef JORVAK_HYDRAULICS_HNODE_H
#define JORVAK_HYDRAULICS_HNODE_H

// Hydraulic nodes: kernel links where lines meet at one pressure p (Pa), the link's single
// generalized force. QHyd is the net inflow (Σ inflow lines − Σ outflow lines, m³/s) and
// gd = −QHyd the flow balance. A single-valued node adds Jᵀ·sign·p to the generalized force
// of each of its lines with velocities (−p at a line's end, +p at its start); lines without
// velocities only count in QHyd. How p is found is the derived classes' business.

#include <memory>
#include <string>
#include <vector>

#include "kernel/core/evaluation_clock.h"
#include "kernel/links/link.h"
#include "matrix/matrices.h"
#include "modules/hydraulics/export.h"

namespace Glimra {
class Group;
class Sphere;
}

namespace JorvakHydraulics {

class HLine;
class HydraulicEnvironment;
class OilBulkModulus;

struct connectedLinesStruct {
  HLine *line{nullptr};
  talvix::VecV sign;
  bool inflow{false};
};

class JORVAK_HYDRAULICS_EXPORT HNode : public Jorvak::Link {
 public:
  explicit HNode(const std::string &name);
  ~HNode() override;

  //! A sphere of radius size at position (world, m) whose colour runs from pMin to pMax (Pa).
  virtual void enableGlimra(double size, double pMin, double pMax, const talvix::Vec3 &position);
  virtual void updateQHyd();

  void plot() override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void resetUpToDate() override;
  void calcSize() override {
    nla = 1;
    updSize = false;
  }
  void updategd() override;
  void updateh(int j = 0) override;
  void updateWRef(talvix::Mat &WParent, int j = 0) override;
  void updateVRef(talvix::Mat &VParent, int j = 0) override;
  void updatehRef(talvix::Vec &hParent, int j = 0) override;
  void updaterRef(talvix::Vec &rParent, int j = 0) override;
  void calcgdSize(int) override { gdSize = 1; }
  bool isActive() const override { return false; }
  bool gActiveChanged() override { return false; }

  //! The line ends here (sets its toNode); asks it for its size first.
  void addInFlow(HLine *line);
  //! The line starts here (sets its fromNode).
  void addOutFlow(HLine *line);

  double evalQHyd() {
    if (updQHyd) updateQHyd();
    return QHyd;
  }
  HydraulicEnvironment *getHydraulicEnvironment() const { return environment; }
  const std::vector<connectedLinesStruct> &getConnectedLines() const { return connectedLines; }
  //! The lines without velocities (prescribed flows), which only count in QHyd.
  const std::vector<connectedLinesStruct> &getConnected0DOFLines() const { return connected0DOFLines; }

 protected:
  //! For the elastic nodes at unknownStage: p0 = the environment pressure (with a warning
  //! naming the node, of the class `kind`) when none is given, and a new bulk modulus law.
  OilBulkModulus *makeBulkModulus(const char *kind, double &p0, double fracAir);
  //! For the nodes whose pressure p is a state, at each plotted row: a negative absolute pressure
  //! (a fluid under tension, mostly an initial pressure or volume out of scale) is warned of once,
  //! at its first row, with the time and the value; the run goes on with it.
  void warnIfNegativePressure(double p) {
    if (p < 0 && !negativePressureWarned) warnOfNegativePressure(p);
  }

  HydraulicEnvironment *environment{nullptr};
  std::vector<connectedLinesStruct> connectedLines, connected0DOFLines;
  std::vector<std::string> inflowPaths, outflowPaths;
  double QHyd{0};
  unsigned int nLines{0};
  Jorvak::StaleFlag updQHyd{true};
  //! Set by the mechanical nodes that draw arrows: the sphere goes into it as "Node".
  std::shared_ptr<Glimra::Group> glimraGroup;
  std::shared_ptr<Glimra::Sphere> sphere;
  talvix::Vec3 WrON;
  std::vector<double> sphereRow;

 private:
  // Jᵀ·sign of each connected line, constant once the lines' Jacobians are formed: line i's
  // entries are [JTsignFirst[i], JTsignFirst[i + 1]) of JTsign. Formed at the first updateh.
  void formJacobianSigns();
  void warnOfNegativePressure(double p);
  bool negativePressureWarned{false};
  std::vector<double> JTsign;
  std::vector<int> JTsignFirst;
};

} // namespace JorvakHydraulics

#endif
