#ifndef JORVAKGUI_FLEXIBLEBODYTOOL_FINITE_ELEMENT_TYPE_H
#define JORVAKGUI_FLEXIBLEBODYTOOL_FINITE_ELEMENT_TYPE_H

// The solid element kinds of the finite element source in natural coordinates: nodes,
// shape functions and derivatives, the Gauss rule, the tables that carry integration point
// values to the nodes (least-squares fits) and the faces.
//   C3D10   quadratic tetrahedron (10 nodes, 4 points)     on ξ, η, ζ ≥ 0, ξ + η + ζ ≤ 1
//   C3D15   quadratic wedge (15 nodes, 9 points)            triangle × ζ ∈ [−1, 1]
//   C3D20   serendipity hexahedron (20 nodes, 27 points)    [−1, 1]³
//   C3D20R  the same with reduced integration (8 points)
// The extrapolation tables are the published ones (five decimals; C3D20R its four values).
// Besides the type's own rule (stiffness and stresses), massRule is exact for the mass
// integrals of straight-sided elements: on each kind's own points the consistent mass
// matrix has rank ≤ points and would be singular.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "matrix/matrices.h"

namespace JorvakGUI {

class FiniteElementType {
 public:
  enum Kind { C3D10, C3D15, C3D20, C3D20R };
  virtual ~FiniteElementType() = default;
  virtual Kind getKind() const = 0;

  // The shape function of local node i and its derivative by natural coordinate j.
  virtual double N(int i, double xi, double eta, double zeta) const = 0;
  virtual double dNdq(int i, int j, double xi, double eta, double zeta) const = 0;

  int getNumberOfNodes() const { return static_cast<int>(nodes.size()); }
  int getNumberOfIntegrationPoints() const { return static_cast<int>(points.size()); }
  int getNumberOfExtrapolationPoints() const { return extrapolationPoints; }
  const talvix::Vec3 &getNaturalCoordinates(int i) const { return nodes[i]; }
  const talvix::Vec3 &getIntegrationPoint(int k) const { return points[k]; }
  double getWeight(int k) const { return weights[k]; }
  double getExtrapolationCoefficient(int k, int j) const { return extrapolation[k][j]; }
  // The corner at end e of the node getNumberOfExtrapolationPoints() + m; 0 without such nodes.
  int getExtrapolationIndex(int m, int e) const { return m < static_cast<int>(pairs.size()) ? pairs[m][e] : 0; }
  std::vector<std::vector<int>> getFaces() const { return faces; }

  // The rule for the mass integrals.
  int getNumberOfMassPoints() const { return static_cast<int>(massPoints.size()); }
  const talvix::Vec3 &getMassPoint(int k) const { return massPoints[k]; }
  double getMassWeight(int k) const { return massWeights[k]; }

  // N and ∂N/∂q of local node a at point k of the kind's own rule and of the mass rule,
  // tabulated once (the element loops of the sources call them per point and node).
  double pointN(int k, int a) const { return pointShapes[k][a]; }
  double pointdNdq(int k, int a, int j) const { return pointDerivatives[k][3 * a + j]; }
  double massPointN(int k, int a) const { return massShapes[k][a]; }
  double massPointdNdq(int k, int a, int j) const { return massDerivatives[k][3 * a + j]; }

  // "C3D10", "C3D15", "C3D20", "C3D20R"; null for another name.
  static std::unique_ptr<FiniteElementType> create(const std::string &name);

 protected:
  std::vector<talvix::Vec3> nodes, points, massPoints;
  std::vector<double> weights, massWeights;
  int extrapolationPoints{0};
  // extrapolation[k][j]: weight of point k at extrapolation node j.
  std::vector<std::vector<double>> extrapolation;
  std::vector<std::array<int, 2>> pairs;
  std::vector<std::vector<int>> faces;

  std::vector<std::vector<double>> pointShapes, pointDerivatives, massShapes, massDerivatives;
  void tabulate();

  // The least-squares table of the extrapolation functions phi_j (j < count) at the points.
  template <class Phi> void fitExtrapolation(int count, Phi &&phi);
};

} // namespace JorvakGUI

#endif
