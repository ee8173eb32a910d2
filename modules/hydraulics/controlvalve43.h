#ifndef JORVAK_HYDRAULICS_CONTROLVALVE43_H
#define JORVAK_HYDRAULICS_CONTROLVALVE43_H

// A 4/3 directional control valve: four closable rigid lines P→A, P→B, A→T, B→T between the
// rigid nodes nP, nA, nB, nT, whose relative openings relAlpha(c(x)) (c clamps to [0, 1])
// follow one spool position s(t): x = s (PA), 1 − s (PB), 1 − s + offset (AT), s + offset
// (BT). s = 1 opens P→A and B→T, s = 0 P→B and A→T. The valve builds its children itself;
// a model gives the geometry, the two functions and the outside lines at its ports. On
// request it writes its characteristic curves to a file named after it in the working
// directory (the name must then be a plain file name).

#include <memory>
#include <string>

#include "kernel/core/function.h"
#include "kernel/core/group.h"
#include "modules/hydraulics/export.h"

namespace JorvakHydraulics {

class ClosableRigidLine;
class HLine;
class RigidNode;

using ScalarFunction = Jorvak::Function<double(double)>;

class Controlvalve43;

//! relAlpha(clamp(factor·position(t) + offset, 0, 1)); shares both functions with its valve,
//! which it tells of an opening outside [0, 1].
class JORVAK_HYDRAULICS_EXPORT ControlvalveAreaFunction : public ScalarFunction {
 public:
  ControlvalveAreaFunction(const std::string &name, double factor, double offset,
                           std::shared_ptr<ScalarFunction> position, std::shared_ptr<ScalarFunction> relAlpha,
                           Controlvalve43 *valve = nullptr);
  ~ControlvalveAreaFunction() override;
  double operator()(const double &t) override;
  //! The clamped spool coordinate at t that relAlpha is evaluated at.
  double argument(double t);

 private:
  double factor, offset;
  std::shared_ptr<ScalarFunction> position, relAlpha;
  Controlvalve43 *valve;
  std::string label;  // its name as made: the line it is given to renames it
};

class JORVAK_HYDRAULICS_EXPORT Controlvalve43 : public Jorvak::Group {
 public:
  explicit Controlvalve43(const std::string &name = "");
  ~Controlvalve43() override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) override;

  void setLength(double l);
  void setDiameter(double d);
  void setMinimalRelativeAlpha(double a);
  void setSetValued(bool b);
  //! α of P→A and P→B, αBack of A→T and B→T (αBack < epsroot: α); both within [0, 1].
  void setAlpha(double alpha, double alphaBack = 0);
  void setOffset(double o) { offset = o; }
  //! The functions (parent the valve, named "PARealtvieAlpha" and "Position").
  void setRelativeAlphaFunction(ScalarFunction *f);
  void setPositionFunction(ScalarFunction *f);
  void setPInflow(HLine *line);
  void setAOutflow(HLine *line);
  void setBOutflow(HLine *line);
  void setTOutflow(HLine *line);
  void setPrintRelativeAlphaCharacteristikCurve(bool b) { printCurve = b; }

  ClosableRigidLine *getLinePA() const { return linePA; }
  ClosableRigidLine *getLinePB() const { return linePB; }
  ClosableRigidLine *getLineAT() const { return lineAT; }
  ClosableRigidLine *getLineBT() const { return lineBT; }
  //! The area functions PA, PB, AT, BT (from resolveStringRef on, else null).
  ControlvalveAreaFunction *getAreaFunction(int i) const { return area[i]; }
  //! The spool position outside [0, 1] (clamped by the lines) and a relative opening (relAlpha's
  //! value, used as given) outside [0, 1] are each warned of once per valve, at their first
  //! occurrence: more than the full stroke or opening, or a negative one, is rarely meant.
  void warnIfOutOfRange(const std::string &line, double position, double opening, double t) {
    if (!(position >= 0 && position <= 1 && opening >= 0 && opening <= 1)) warnOfRange(line, position, opening, t);
  }

 private:
  void writeCharacteristicCurves();
  void warnOfRange(const std::string &line, double position, double opening, double t);
  bool positionWarned{false}, openingWarned{false};

  ClosableRigidLine *linePA, *linePB, *lineAT, *lineBT;
  RigidNode *nP, *nA, *nB, *nT;
  double offset{0};
  std::shared_ptr<ScalarFunction> relAlpha, position;
  ControlvalveAreaFunction *area[4]{nullptr, nullptr, nullptr, nullptr};
  std::string refP, refA, refB, refT;
  bool printCurve{false};
};

} // namespace JorvakHydraulics

#endif
