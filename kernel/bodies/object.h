#ifndef JORVAK_BODIES_OBJECT_H
#define JORVAK_BODIES_OBJECT_H

// Object: an element with generalized positions q and velocities u. It contributes its
// block to M ud = h + r and qd = T u; all these quantities are views on the system
// solver's storage, bound by the container in the last initialisation stage.

#include <string>

#include "kernel/core/element.h"
#include "kernel/core/evaluation_clock.h"
#include "kernel/export.h"
#include "matrix/matrices.h"

namespace H5 {
class GroupBase;
}

namespace Jorvak {

class JORVAK_EXPORT Object : public Element {
 public:
  explicit Object(const std::string &name);
  ~Object() override;
  // The plot group goes into the container's group of this kind.
  void createPlotGroup() override;
  void init(InitStage stage, const InitConfigSet &config) override;
  void plot() override;

  // The object's own numbers of positions and velocities, nq and nu.
  virtual void calcSize() {}
  int getGeneralizedPositionSize() {
    if (updSize) calcSize();
    return nq;
  }
  int getGeneralizedVelocitySize() {
    if (updSize) calcSize();
    return nu;
  }

  // Sizes and indices. j is the velocity set: 0 equations of motion, 1 inverse kinetics.
  virtual void calcqSize() {}
  virtual void calcuSize(int j = 0) { (void)j; }
  virtual void setqInd(int ind) { qInd = ind; }
  virtual void setuInd(int ind, int j = 0) { uInd[j] = ind; }
  virtual void sethSize(int size, int j = 0) { hSize[j] = size; }
  virtual void sethInd(int ind, int j = 0) { hInd[j] = ind; }
  int getqSize() const { return qSize; }
  int getuSize(int j = 0) const { return uSize[j]; }
  int gethSize(int j = 0) const { return hSize[j]; }
  int getqInd() const { return qInd; }
  int getuInd(int j = 0) const { return uInd[j]; }
  int gethInd(int j = 0) const { return hInd[j]; }
  void setqSize(int size) { qSize = size; }
  void setuSize(int size, int j = 0) { uSize[j] = size; }
  int getzSize() const { return qSize + uSize[0]; }
  bool hasNonCostantMassMatrix() const { return nonConstantMassMatrix; }

  // Updates called by the system-wide updates of the container.
  virtual void updateT() {}
  virtual void updateh(int j = 0) { (void)j; }
  virtual void updateM() {}
  // The half-bandwidth p of the object's mass matrix when it is zero outside its lower band
  // (0 <= i - j <= p): the container then clears only that band before updateM. -1: full.
  virtual int getMassMatrixHalfBandwidth() const { return -1; }
  // With a half-bandwidth: the number of last rows that are full besides the band (a ring's
  // last node coupled to its first); the container clears them too.
  virtual int getMassMatrixBorderRows() const { return 0; }
  // Derivatives of h with respect to q, u and t, for those who can give them.
  virtual void updatedhdz();
  virtual void updateLLM();
  // Raises the object's error for a mass matrix that the Cholesky factorisation refused
  // (cause: the factorisation's message), naming the time.
  [[noreturn]] void throwMassMatrixNotPositiveDefinite(const std::exception &cause) const;
  // What the modeller is told instead, where the object knows its coordinates to have
  // reached a position at which they cannot describe its motion (empty: it knows none).
  virtual std::string singularPositionOfCoordinates() const { return {}; }
  virtual void updateqd();
  virtual void updateud();
  virtual void updatedq();
  virtual void updatedu();
  virtual void setUpInverseKinetics() {}

  // Copies of q, u, qd and ud of sizes nq, nu, nq, nu, kept for plotting.
  virtual void updateGeneralizedPositions();
  virtual void updateGeneralizedVelocities();
  virtual void updateGeneralizedAccelerations();
  virtual void updateDerivativeOfGeneralizedPositions();
  const talvix::VecV &evalGeneralizedPosition() {
    if (updq) updateGeneralizedPositions();
    return qRel;
  }
  const talvix::VecV &evalGeneralizedVelocity() {
    if (updu) updateGeneralizedVelocities();
    return uRel;
  }
  const talvix::VecV &evalDerivativeOfGeneralizedPosition() {
    if (updqd) updateDerivativeOfGeneralizedPositions();
    return qdRel;
  }
  const talvix::VecV &evalGeneralizedAcceleration() {
    if (updud) updateGeneralizedAccelerations();
    return udRel;
  }
  const talvix::VecV &getGeneralizedPosition(bool check = true) const { (void)check; return qRel; }
  const talvix::VecV &getGeneralizedVelocity(bool check = true) const { (void)check; return uRel; }
  const talvix::VecV &getDerivativeOfGeneralizedPosition(bool check = true) const { (void)check; return qdRel; }
  const talvix::VecV &getGeneralizedAcceleration(bool check = true) const { (void)check; return udRel; }

  // View binding on the system solver's vectors and matrices.
  virtual void updateqRef(talvix::Vec &ref);
  virtual void updateqdRef(talvix::Vec &ref);
  virtual void updatedqRef(talvix::Vec &ref);
  virtual void updateuRef(talvix::Vec &ref);
  virtual void updateuallRef(talvix::Vec &ref);
  virtual void updateudRef(talvix::Vec &ref);
  virtual void updateduRef(talvix::Vec &ref);
  virtual void updateudallRef(talvix::Vec &ref);
  virtual void updatehRef(talvix::Vec &ref, int j = 0);
  virtual void updaterRef(talvix::Vec &ref, int j = 0);
  virtual void updaterdtRef(talvix::Vec &ref);
  virtual void updateTRef(talvix::Mat &ref);
  virtual void updateMRef(talvix::SymMat &ref);
  virtual void updateLLMRef(talvix::SymMat &ref);
  virtual void updatedhdqRef(talvix::Mat &ref, int j = 0);
  virtual void updatedhduRef(talvix::SqrMat &ref, int j = 0);
  virtual void updatedhdtRef(talvix::Vec &ref, int j = 0);

  // Initial state and the state file.
  virtual void initz();
  virtual void writez(H5::GroupBase *group);
  virtual void readz0(H5::GroupBase *group);
  void setq0(const talvix::Vec &q0_) { q0 <<= q0_; }
  void setu0(const talvix::Vec &u0_) { u0 <<= u0_; }
  const talvix::Vec &getq0() const { return q0; }
  const talvix::Vec &getu0() const { return u0; }
  // Copies into the views; the sizes must agree.
  void setq(const talvix::Vec &v) { q = v; }
  void setu(const talvix::Vec &v) { u = v; }

  void resetUpToDate() override { updq = updu = updqd = updud = true; }

  // Lazy accessors: ask the system solver to update the system-wide quantity first.
  const talvix::Mat &evalT();
  const talvix::Vec &evalh(int j = 0);
  const talvix::Vec &evalr(int j = 0);
  const talvix::Vec &evalrdt();
  const talvix::SymMat &evalM();
  const talvix::SymMat &evalLLM();
  const talvix::Vec &evalqd();
  const talvix::Vec &evalud();
  const talvix::Vec &evaludall();

  // Plain accessors: the views without any update.
  const talvix::Vec &getq() const { return q; }
  talvix::Vec &getq() { return q; }
  const talvix::Vec &getu() const { return u; }
  talvix::Vec &getu() { return u; }
  const talvix::Vec &getqd() const { return qd; }
  const talvix::Vec &getud() const { return ud; }
  const talvix::Vec &getudall() const { return udall; }
  const talvix::Vec &geth(int j = 0, bool check = true) const {
    (void)check;
    return h[j];
  }
  const talvix::Vec &getr(int j = 0) const { return r[j]; }
  const talvix::Mat &getT() const { return T; }
  const talvix::SymMat &getM(bool check = true) const {
    (void)check;
    return M;
  }
  talvix::SymMat &getM(bool check = true) {
    (void)check;
    return M;
  }
  const talvix::SymMat &getLLM() const { return LLM; }

 protected:
  // The parts of the plot row (bits of plotRowParts), in column order.
  enum RowPart : unsigned { rowq, rowu, rowqd, rowud };

  int qSize{0};
  int uSize[2]{0, 0};
  int hSize[2]{0, 0};
  int qInd{0};
  int uInd[2]{0, 0};
  int hInd[2]{0, 0};

  talvix::Vec q, qd, dq;
  talvix::Vec u, ud, du;
  talvix::Vec uall, udall;
  talvix::Vec h[2], r[2];
  talvix::Vec rdt;
  talvix::Mat T;
  talvix::SymMat M, LLM;
  talvix::Mat dhdq;
  talvix::SqrMat dhdu;
  talvix::Vec dhdt;
  talvix::Vec q0, u0;  // initial values; "given" when they have elements
  int nq{0}, nu{0};
  talvix::VecV qRel, uRel, qdRel, udRel;
  bool updSize{true};

  StaleFlag updq, updu, updqd, updud;  // stale by the evaluation clock or resetUpToDate
  bool nonConstantMassMatrix{true};

 private:
  std::string getPathKind() const override { return "Object"; }
};

} // namespace Jorvak

#endif
