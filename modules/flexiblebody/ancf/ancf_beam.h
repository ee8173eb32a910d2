#ifndef JORVAK_FLEXIBLEBODY_ANCF_ANCF_BEAM_H
#define JORVAK_FLEXIBLEBODY_ANCF_ANCF_BEAM_H

// AncfBeam<BeamElement, nodeSize>: what the planar (4 coordinates a node) and the spatial
// (6) beam in absolute nodal coordinates share: the state layout of NodeLayout, the
// element caches, the constant mass matrix assembled and factored whole once, the forces
// with located errors, straight and circular initial configurations, and the positions and
// velocities of frames at contour parameters. Errors name the concrete class.

#include <cmath>
#include <string>

#include "kernel/bodies/frame.h"
#include "kernel/core/admissible.h"
#include "modules/flexiblebody/ancf/located_errors.h"
#include "modules/flexiblebody/ancf/node_layout.h"
#include "modules/flexiblebody/flexible_body_1s.h"

namespace JorvakFlexibleBody {

namespace ancf {

inline talvix::Vec3 turned(const talvix::SqrMat3 &T, const talvix::Vec3 &x) {
  talvix::Vec3 v;
  for (int i = 0; i < 3; ++i) v(i) = T(i, 0) * x(0) + T(i, 1) * x(1) + T(i, 2) * x(2);
  return v;
}

inline talvix::SqrMat3 product(const talvix::SqrMat3 &A, const talvix::SqrMat3 &B) {
  talvix::SqrMat3 P;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) P(r, c) = A(r, 0) * B(0, c) + A(r, 1) * B(1, c) + A(r, 2) * B(2, c);
  return P;
}

} // namespace ancf

template <class BeamElement, int nodeSize>
class AncfBeam : public FlexibleBody1s {
 public:
  AncfBeam(const std::string &name, bool openStructure, const char *className_)
      : FlexibleBody1s(name, openStructure), className(className_) {}

  void setNumberElements(int N) {
    const std::string problem = Jorvak::settingIntegerAtLeast("numberOfElements", N, 1);
    if (!problem.empty()) fail("setNumberElements", problem);
    elementCount = N;
    qSize = layout().size();
    uSize[0] = uSize[1] = qSize;
    q0 <<= talvix::Vec(qSize);
    u0 <<= talvix::Vec(qSize);
    updSize = true;
  }
  int getNumberElements() const { return elementCount; }
  BeamElement &element(int k) { return *static_cast<BeamElement *>(discretization[k]); }

  // Straight from the origin at the angle alpha (open) or a circle about it run counter-
  // clockwise (closed; alpha unused), at rest; nothing once initialised.
  void initRelaxed(double alpha) {
    if (initialised) return;
    if (elementCount == 0) fail("initRelaxed", "Set number of finite elements!");
    talvix::Vec x(q0.size());
    const int N = elementCount, slope = nodeSize / 2;
    const double twoPi = 6.283185307179586, R = length / twoPi;
    for (int i = 0; i < (openStructure ? N + 1 : N); ++i) {
      const int b = nodeSize * i;
      const double phi = twoPi * i / N;
      if (openStructure) {
        x(b) = length / N * i * std::cos(alpha);
        x(b + 1) = length / N * i * std::sin(alpha);
        x(b + slope) = std::cos(alpha);
        x(b + slope + 1) = std::sin(alpha);
      } else {
        x(b) = R * std::cos(phi);
        x(b + 1) = R * std::sin(phi);
        x(b + slope) = -std::sin(phi);
        x(b + slope + 1) = std::cos(phi);
      }
    }
    setq0(x);
    setu0(talvix::Vec(x.size()));
  }

  // The element and local coordinate of the contour parameter s; an open beam refuses
  // s ≤ −l0 (before its first element).
  void BuildElement(double s, double &sLocal, int &k) {
    if (openStructure && s <= -elementLength)
      fail("BuildElement", "the contour parameter " + std::to_string(s) +
                               " lies before the beam's first element (it must exceed " +
                               std::to_string(-elementLength) + ").");
    layout().locate(s, length, elementLength, sLocal, k);
  }

  // M of every element into the body's, then the whole matrix, coupling blocks included,
  // factored once.
  void initM() {
    for (int i = 0; i < M.size(); ++i)
      for (int k = 0; k <= i; ++k) M.ej(i, k) = 0;
    for (int k = 0; k < getNumberOfElements(); ++k) {
      element(k).initM();
      GlobalMatrixContribution(k, element(k).getM(), M);
    }
    FlexibleBody::updateLLM();
  }

  void calcSize() override {
    nq = nu = layout().size();
    numberOfNodes = nq / nodeSize;
    updSize = false;
  }
  void calcqSize() override { qSize = layout().size(); }
  void calcuSize(int j) override { uSize[j] = layout().size(); }
  // M and LLM are constant, set by initM.
  void updateM() override {}
  void updateLLM() override {}
  void updateh(int j = 0) override {
    ancf::locatedAt(*this, -1, [&] {
      try {
        FlexibleBody::updateh(j);
      } catch (const DegenerateGeometry &e) {
        // The first element whose chord has no (horizontal) direction.
        for (int k = 0; k < getNumberOfElements(); ++k) {
          const talvix::Vec &qe = qElement[k];
          if (!(std::hypot(qe(nodeSize) - qe(0), qe(nodeSize + 1) - qe(1)) > 0))
            ancf::throwLocated(*this, ancf::elementName(k), e.what());
        }
        throw;
      }
    });
  }
  void BuildElements() override {
    const auto lay = layout();
    for (int k = 0; k < getNumberOfElements(); ++k) {
      lay.gather(k, q, qElement[k]);
      lay.gather(k, u, uElement[k]);
    }
    updElements = false;
  }
  void GlobalVectorContribution(int n, const talvix::Vec &local, talvix::Vec &global) override {
    layout().addVector(n, local, global, qSize);
  }
  void GlobalMatrixContribution(int n, const talvix::Mat &local, talvix::Mat &global) override {
    layout().addMatrix(n, local, global, qSize);
  }
  void GlobalMatrixContribution(int n, const talvix::SymMat &local, talvix::SymMat &global) override {
    layout().addMatrix(n, local, global, qSize);
  }

  using FlexibleBody1s::updatePositions;
  using FlexibleBody1s::updateVelocities;
  using FlexibleBody1s::updateAccelerations;
  using FlexibleBody1s::updateJacobians;
  using FlexibleBody1s::updateGyroscopicAccelerations;
  void updatePositions(Frame1s *frame) override {
    double sLocal;
    int k;
    BuildElement(frame->getParameter(), sLocal, k);
    buildElementsIfNeeded();
    const talvix::SqrMat3 &T = R->evalOrientation();
    const talvix::Vec3 r = element(k).getPosition(qElement[k], sLocal);
    const talvix::SqrMat3 A =
        ancf::locatedAt(*this, k, [&] { return element(k).getOrientation(qElement[k], sLocal); });
    frame->setPosition(R->evalPosition() + ancf::turned(T, r));
    frame->setOrientation(ancf::product(T, A));
  }
  void updateVelocities(Frame1s *frame) override {
    double sLocal;
    int k;
    BuildElement(frame->getParameter(), sLocal, k);
    buildElementsIfNeeded();
    const talvix::SqrMat3 &T = R->evalOrientation();
    const talvix::Vec3 v = element(k).getVelocity(qElement[k], uElement[k], sLocal);
    const talvix::Vec3 om = ancf::locatedAt(
        *this, k, [&] { return element(k).getAngularVelocity(qElement[k], uElement[k], sLocal); });
    frame->setVelocity(ancf::turned(T, v));
    frame->setAngularVelocity(ancf::turned(T, om));
  }
  void updateAccelerations(Frame1s *) override { fail("updateAccelerations", "Not implemented."); }
  // Not computed: a zero here would be taken for the real value.
  void updateGyroscopicAccelerations(Frame1s *) override { fail("updateGyroscopicAccelerations", "Not implemented."); }
  void updateAccelerations(int) override { fail("updateAccelerations", "Not implemented."); }
  void updateGyroscopicAccelerations(int) override { fail("updateGyroscopicAccelerations", "Not implemented."); }

 protected:
  const char *className;
  int elementCount{0};
  double elementLength{0};
  bool initialised{false};

  ancf::NodeLayout<nodeSize> layout() const { return {elementCount, openStructure}; }
  [[noreturn]] void fail(const char *operation, const std::string &what) const {
    throwError("(" + std::string(className) + "::" + operation + "): " + what);
  }
  // The first coordinate of node index i, or an error naming the node.
  int nodeBase(int i) const {
    const int nodes = layout().size() / nodeSize;
    if (i < 0 || i >= nodes)
      throwError("(" + std::string(className) + "): node index " + std::to_string(i) +
                 " is not a node of the beam (0 … " + std::to_string(nodes - 1) + ").");
    return nodeSize * i;
  }
  // One element made by `create` for each piece of length L/N, with its caches.
  template <class Create>
  void createElements(Create create) {
    if (elementCount == 0) fail("init", "Set number of finite elements!");
    elementLength = length / elementCount;
    discretization.clear();
    qElement.clear();
    uElement.clear();
    for (int k = 0; k < elementCount; ++k) {
      qElement.emplace_back(2 * nodeSize);
      uElement.emplace_back(2 * nodeSize);
      addElement(create());
    }
  }
  // The last initialisation stage: the mass matrix is constant (the kernel neither clears
  // nor refactors it at each evaluation) and in band form (an element spans two nodes); a
  // ring's last node is coupled to node 0 through its border rows.
  void markInitialised() {
    nonConstantMassMatrix = false;
    setHalfBandwidth(2 * nodeSize - 1, openStructure ? 0 : nodeSize);
    initialised = true;
  }
};

} // namespace JorvakFlexibleBody

#endif
