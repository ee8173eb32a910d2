/*
 * Builds the reference elements C3D10, C3D15, C3D20 and C3D20R: nodes, shape functions,
 * integration rules, faces and the weights that carry values from integration points to nodes.
 * FiniteElementType::create picks the class, whose constructor fills nodes and points before the
 * extrapolation table, because the table is computed from them. After construction tabulate()
 * evaluates N and dNdq at both point sets and stores the results. Nodes, shape functions and
 * tables share one node numbering, corners first, so reordering one of them breaks the others.
 */
#include <cmath>
#include <stdexcept>

#include "editor/flexiblebodytool/core/finite_element_type.h"
#include "matrix/linear_algebra.h"

namespace JorvakGUI {

namespace {

talvix::Vec3 v3(double a, double b, double c) {
  talvix::Vec3 v;
  v(0) = a;
  v(1) = b;
  v(2) = c;
  return v;
}

const double g6 = std::sqrt(0.6);

// 1-D Gauss–Legendre rules on [−1, 1].
void gauss(int n, std::vector<double> &x, std::vector<double> &w) {
  // Any n other than 3 gets the four-point rule. A rule with n points is exact up to degree 2n −
  // 1, here 5 or 7.
  if (n == 3) {
    x = {-g6, 0, g6};
    w = {5. / 9, 8. / 9, 5. / 9};
  } else {
    const double a = std::sqrt(3. / 7 - 2. / 7 * std::sqrt(6. / 5)), b = std::sqrt(3. / 7 + 2. / 7 * std::sqrt(6. / 5));
    const double wa = (18 + std::sqrt(30.)) / 36, wb = (18 - std::sqrt(30.)) / 36;
    x = {-b, -a, a, b};
    w = {wb, wa, wa, wb};
  }
}

// Collapsed (Duffy) Gauss products: exact on the reference simplex for polynomials of the
// degree the 1-D rules carry after the collapse.
// A polynomial of degree 4 becomes one of degree 6 in u (4 points), 5 in v and 4 in s
// (3 points each).
void tetrahedronRule(std::vector<talvix::Vec3> &p, std::vector<double> &w) {
  std::vector<double> x4, c4, x3, c3;
  gauss(4, x4, c4);
  gauss(3, x3, c3);
  for (size_t i = 0; i < x4.size(); ++i)
    for (size_t j = 0; j < x3.size(); ++j)
      for (size_t k = 0; k < x3.size(); ++k) {
        // Shifts the abscissae from [−1, 1] to [0, 1]; the next line squeezes the cube into the
        // tetrahedron. The centre u = v = s = 0.5 lands at (0.5, 0.25, 0.125).
        const double u = (x4[i] + 1) / 2, v = (x3[j] + 1) / 2, s = (x3[k] + 1) / 2;
        p.push_back(v3(u, v * (1 - u), s * (1 - u) * (1 - v)));
        // Jacobian of the collapse, (1 − u)²(1 − v), times 1/8 for halving three intervals. The 36
        // weights add up to 1/6, the tetrahedron's volume.
        w.push_back(c4[i] * c3[j] * c3[k] / 8 * (1 - u) * (1 - u) * (1 - v));
      }
}
// Collapses a square onto the triangle and stacks three layers of it along z. z keeps its range
// [−1, 1], so just two halvings enter (the 1/4); the 27 weights add up to 1, area 1/2 times height
// 2.
void wedgeRule(std::vector<talvix::Vec3> &p, std::vector<double> &w) {
  std::vector<double> x, c, z, cz;
  gauss(3, x, c);
  gauss(3, z, cz);
  for (size_t m = 0; m < z.size(); ++m)
    for (size_t i = 0; i < x.size(); ++i)
      for (size_t j = 0; j < x.size(); ++j) {
        const double u = (x[i] + 1) / 2, v = (x[j] + 1) / 2;
        p.push_back(v3(u, v * (1 - u), z[m]));
        w.push_back(c[i] * c[j] / 4 * (1 - u) * cz[m]);
      }
}
void cubeRule(int n, std::vector<talvix::Vec3> &p, std::vector<double> &w) {
  std::vector<double> x, c;
  if (n == 2) {
    const double h = std::sqrt(1. / 3);
    x = {-h, h};
    c = {1, 1};
  } else
    gauss(3, x, c);
  // Point 9m + 3l + n (or 4m + 2l + n): ξ runs fastest.
  for (size_t m = 0; m < x.size(); ++m)
    for (size_t l = 0; l < x.size(); ++l)
      for (size_t k = 0; k < x.size(); ++k) {
        p.push_back(v3(x[k], x[l], x[m]));
        w.push_back(c[k] * c[l] * c[m]);
      }
}

// Ten-node tetrahedron: corners 0–3, then a node in the middle of each edge. The four-point rule
// is exact to degree 2, while a product of two of these shape functions has degree 4, hence the
// separate, larger mass rule.
class Tetrahedron10 : public FiniteElementType {
 public:
  Tetrahedron10() {
    nodes = {v3(0, 0, 0), v3(1, 0, 0), v3(0, 1, 0), v3(0, 0, 1), v3(.5, 0, 0), v3(.5, .5, 0), v3(0, .5, 0), v3(0, 0, .5), v3(.5, 0, .5), v3(0, .5, .5)};
    const double a = 0.138196601125011, b = 0.585410196624968;
    points = {v3(a, a, a), v3(b, a, a), v3(a, b, a), v3(a, a, b)};
    weights.assign(4, 0.041666666666667);
    tetrahedronRule(massPoints, massWeights);
    extrapolationPoints = 4;
    // Four linear functions at four points, so the fit is exact up to rounding. A corner takes
    // 1.92705 times the value at its nearest point and −0.30902 times each of the other three:
    // 1.92705 − 3 · 0.30902 = 0.99999.
    fitExtrapolation(4, [](int j, const talvix::Vec3 &q) {
      const double t[4] = {1 - q(0) - q(1) - q(2), q(0), q(1), q(2)};
      return t[j];
    });
    // Pair m names the corners between which node 4 + m lies: node 5 at (0.5, 0.5, 0) is midway
    // between 1 and 2. The order must follow the edge nodes above.
    pairs = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
    // Corners run counter-clockwise seen from outside, so the right-hand normal points outwards:
    // 1, 2, 3 gives (1, 1, 1).
    faces = {{1, 2, 3}, {0, 1, 3}, {2, 0, 3}, {2, 1, 0}};
  }
  Kind getKind() const override { return C3D10; }
  double N(int i, double x, double y, double z) const override {
    const double L = 1 - x - y - z;
    switch (i) {
    case 0: return L * (2 * L - 1);
    case 1: return x * (2 * x - 1);
    case 2: return y * (2 * y - 1);
    case 3: return z * (2 * z - 1);
    case 4: return 4 * x * L;
    case 5: return 4 * x * y;
    case 6: return 4 * y * L;
    case 7: return 4 * z * L;
    case 8: return 4 * x * z;
    default: return 4 * y * z;
    }
  }
  double dNdq(int i, int j, double x, double y, double z) const override {
    const double L = 1 - x - y - z;
    const double q[3] = {x, y, z};
    switch (i) {
    case 0: return -(4 * L - 1);
    case 1: case 2: case 3: return j == i - 1 ? 4 * q[j] - 1 : 0;
    case 4: return j == 0 ? 4 * (L - x) : -4 * x;  // 4ξL
    case 5: return j == 0 ? 4 * y : j == 1 ? 4 * x : 0;
    case 6: return j == 1 ? 4 * (L - y) : -4 * y;  // 4ηL
    case 7: return j == 2 ? 4 * (L - z) : -4 * z;  // 4ζL
    case 8: return j == 0 ? 4 * z : j == 2 ? 4 * x : 0;
    default: return j == 1 ? 4 * z : j == 2 ? 4 * y : 0;
    }
  }
};

// Fifteen-node wedge: corners 0–2 at ζ = −1 and 3–5 at ζ = 1, triangle edge nodes 6–8 and 9–11,
// then 12–14 halfway up the vertical edges. N and dNdq rely on this grouping.
class Wedge15 : public FiniteElementType {
 public:
  Wedge15() {
    nodes = {v3(0, 0, -1), v3(1, 0, -1), v3(0, 1, -1), v3(0, 0, 1), v3(1, 0, 1), v3(0, 1, 1), v3(.5, 0, -1), v3(.5, .5, -1),
             v3(0, .5, -1), v3(.5, 0, 1), v3(.5, .5, 1), v3(0, .5, 1), v3(0, 0, 0), v3(1, 0, 0), v3(0, 1, 0)};
    const double tri[3][2] = {{1. / 6, 1. / 6}, {2. / 3, 1. / 6}, {1. / 6, 2. / 3}};
    const double zs[3] = {-g6, 0, g6}, wz[3] = {5. / 54, 8. / 54, 5. / 54};
    for (int m = 0; m < 3; ++m)
      for (int t = 0; t < 3; ++t) {
        points.push_back(v3(tri[t][0], tri[t][1], zs[m]));
        weights.push_back(wz[m]);
      }
    wedgeRule(massPoints, massWeights);
    extrapolationPoints = 6;
    // Six functions at nine points make this a least-squares fit. For j = 4 the function is ξ(1 +
    // ζ)/2, which is 1 at corner 4 and 0 at the other corners.
    fitExtrapolation(6, [](int j, const talvix::Vec3 &q) {
      const double t[3] = {1 - q(0) - q(1), q(0), q(1)};
      return t[j % 3] * (j < 3 ? 1 - q(2) : 1 + q(2)) / 2;
    });
    pairs = {{0, 1}, {1, 2}, {2, 0}, {3, 4}, {4, 5}, {5, 3}, {0, 3}, {1, 4}, {2, 5}};
    faces = {{0, 1, 4, 3}, {0, 3, 5, 2}, {2, 5, 4, 1}, {0, 2, 1}, {3, 4, 5}};
  }
  Kind getKind() const override { return C3D15; }
  // Corner t-coordinates: L for nodes 0, 3; ξ for 1, 4; η for 2, 5.
  static double tri(int k, double x, double y) { return k == 0 ? 1 - x - y : k == 1 ? x : y; }
  static double dtri(int k, int j) { return k == 0 ? -1 : (k == 1) == (j == 0) ? 1 : 0; }
  double N(int i, double x, double y, double z) const override {
    const double L = 1 - x - y;
    if (i < 6) {
      const double t = tri(i % 3, x, y), s = i < 3 ? -1 : 1;
      // The second term takes away half the function of the node halfway up the vertical edge.
      // Without it corner 0 would be 0.5 at node 12 (t = 1, ζ = 0); with it the value is 0.5 · (1
      // − 1) = 0.
      return 0.5 * (t * (2 * t - 1) * (1 + s * z) - t * (1 - z * z));
    }
    switch (i) {
    case 6: return 2 * x * L * (1 - z);
    case 7: return 2 * x * y * (1 - z);
    case 8: return 2 * y * L * (1 - z);
    case 9: return 2 * x * L * (1 + z);
    case 10: return 2 * x * y * (1 + z);
    case 11: return 2 * y * L * (1 + z);
    case 12: return L * (1 - z * z);
    case 13: return x * (1 - z * z);
    default: return y * (1 - z * z);
    }
  }
  double dNdq(int i, int j, double x, double y, double z) const override {
    const double L = 1 - x - y;
    if (i < 6) {
      const int k = i % 3;
      const double t = tri(k, x, y), s = i < 3 ? -1 : 1;
      if (j == 2) return 0.5 * (t * (2 * t - 1) * s + 2 * t * z);
      const double dt = j == 0 ? (k == 0 ? -1 : k == 1 ? 1 : 0) : (k == 0 ? -1 : k == 2 ? 1 : 0);
      return 0.5 * dt * ((4 * t - 1) * (1 + s * z) - (1 - z * z));
    }
    // Products p·q·f(ζ) of two triangle coordinates (or one) and a ζ factor.
    const double dLx = -1, dLy = -1;
    switch (i) {
    case 6: case 9: {
      const double f = i == 6 ? 1 - z : 1 + z;
      if (j == 0) return 2 * (L + x * dLx) * f;
      if (j == 1) return 2 * x * dLy * f;
      return 2 * x * L * (i == 6 ? -1 : 1);
    }
    case 7: case 10: {
      const double f = i == 7 ? 1 - z : 1 + z;
      if (j == 0) return 2 * y * f;
      if (j == 1) return 2 * x * f;
      return 2 * x * y * (i == 7 ? -1 : 1);
    }
    case 8: case 11: {
      const double f = i == 8 ? 1 - z : 1 + z;
      if (j == 0) return 2 * y * dLx * f;
      if (j == 1) return 2 * (L + y * dLy) * f;
      return 2 * y * L * (i == 8 ? -1 : 1);
    }
    case 12: return j == 2 ? -2 * z * L : -(1 - z * z);
    case 13: return j == 2 ? -2 * z * x : j == 0 ? 1 - z * z : 0;
    default: return j == 2 ? -2 * z * y : j == 1 ? 1 - z * z : 0;
    }
  }
};

// Twenty-node hexahedron. The flag lowers the rule in points from 27 to 8 points and replaces the
// direct fit for 20 nodes by a corner table plus pairs; nodes, shape functions and mass rule stay
// the same.
class Hexahedron20 : public FiniteElementType {
 public:
  explicit Hexahedron20(bool reduced) : reduced(reduced) {
    const int c[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    for (auto &p : c) nodes.push_back(v3(p[0], p[1], p[2]));
    const int m[12][3] = {{0, -1, -1}, {1, 0, -1}, {0, 1, -1}, {-1, 0, -1}, {0, -1, 1}, {1, 0, 1},
                          {0, 1, 1},   {-1, 0, 1}, {-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    for (auto &p : m) nodes.push_back(v3(p[0], p[1], p[2]));
    cubeRule(reduced ? 2 : 3, points, weights);
    cubeRule(3, massPoints, massWeights);
    faces = {{3, 2, 1, 0}, {4, 5, 6, 7}, {1, 2, 6, 5}, {2, 3, 7, 6}, {4, 7, 3, 0}, {0, 1, 5, 4}};
    if (reduced) {
      extrapolationPoints = 8;
      // The inverse of the trilinear corner functions at the points, by the number d of
      // coordinates in which the signs of point and corner differ, as published.
      const double byDifference[4] = {2.549, -0.683, 0.183, -0.04904};
      extrapolation.assign(8, std::vector<double>(8));
      for (int k = 0; k < 8; ++k)
        for (int j = 0; j < 8; ++j) {
          // Signs are compared because points and corners are numbered differently: point 2 at (−,
          // +, −) belongs to corner 3, where d = 0. A corner has 1, 3, 3 and 1 points with d = 0
          // to 3, so its weights add up to 2.549 − 2.049 + 0.549 − 0.04904 = 0.99996.
          int d = 0;
          for (int c = 0; c < 3; ++c) d += (points[k](c) > 0) != (nodes[j](c) > 0);
          extrapolation[k][j] = byDifference[d];
        }
      pairs = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    } else {
      extrapolationPoints = 20;
      // A least-squares fit again, 20 functions at 27 points. N reads the node coordinates, so
      // nodes must be filled before this call.
      fitExtrapolation(20, [this](int j, const talvix::Vec3 &q) { return N(j, q(0), q(1), q(2)); });
    }
  }
  Kind getKind() const override { return reduced ? C3D20R : C3D20; }
  double N(int i, double x, double y, double z) const override {
    const double a = nodes[i](0), b = nodes[i](1), c = nodes[i](2);
    // At the node itself the product is 8 and the last factor 3 − 2 = 1; at the middle of an edge
    // that meets there the last factor is 0.
    if (i < 8) return (1 + a * x) * (1 + b * y) * (1 + c * z) * (a * x + b * y + c * z - 2) / 8;
    if (a == 0) return (1 - x * x) * (1 + b * y) * (1 + c * z) / 4;
    if (b == 0) return (1 + a * x) * (1 - y * y) * (1 + c * z) / 4;
    return (1 + a * x) * (1 + b * y) * (1 - z * z) / 4;
  }
  double dNdq(int i, int j, double x, double y, double z) const override {
    const double n[3] = {nodes[i](0), nodes[i](1), nodes[i](2)}, q[3] = {x, y, z};
    double f[3], df[3];
    if (i < 8) {
      for (int k = 0; k < 3; ++k) {
        f[k] = 1 + n[k] * q[k];
        df[k] = n[k];
      }
      const double s = n[0] * x + n[1] * y + n[2] * z - 2;
      // Skips factor j instead of dividing by f[j], which is 0 on the face opposite the node.
      double prod = 1;
      for (int k = 0; k < 3; ++k)
        if (k != j) prod *= f[k];
      return (df[j] * prod * s + f[0] * f[1] * f[2] * n[j]) / 8;
    }
    for (int k = 0; k < 3; ++k) {
      // The axis on which the edge node sits at 0 gets the quadratic factor 1 − q², the other two
      // stay linear.
      f[k] = n[k] == 0 ? 1 - q[k] * q[k] : 1 + n[k] * q[k];
      df[k] = n[k] == 0 ? -2 * q[k] : n[k];
    }
    double prod = df[j];
    for (int k = 0; k < 3; ++k)
      if (k != j) prod *= f[k];
    return prod / 4;
  }

 private:
  bool reduced;
};

} // namespace

// Least-squares weights that turn values at the points into values at the first count nodes;
// extrapolation[k][j] is the share of point k in node j. This works because φ_j is 1 at node j and
// 0 at the other fitted nodes, so its coefficient is the nodal value. The functions must be
// independent on the points, or AᵀA cannot be solved.
template <class Phi> void FiniteElementType::fitExtrapolation(int count, Phi &&phi) {
  // c(k, j) = ((AᵀA)⁻¹Aᵀ)(j, k) with A(k, j) = φ_j at point k.
  const int np = getNumberOfIntegrationPoints();
  talvix::SymMat AtA(count);
  talvix::Mat At(count, np);
  for (int j = 0; j < count; ++j)
    for (int k = 0; k < np; ++k) At(j, k) = phi(j, points[k]);
  for (int i = 0; i < count; ++i)
    for (int j = 0; j <= i; ++j) {
      double v = 0;
      for (int k = 0; k < np; ++k) v += At(i, k) * At(j, k);
      AtA(i, j) = v;
    }
  const talvix::Mat C = talvix::slvLL(AtA, At);
  // The tables are used as published: rounded to five decimals (their columns sum to 1
  // within 1e-4).
  extrapolation.assign(np, std::vector<double>(count));
  for (int k = 0; k < np; ++k)
    for (int j = 0; j < count; ++j) extrapolation[k][j] = std::round(C(j, k) * 1e5) / 1e5;
}

void FiniteElementType::tabulate() {
  auto fill = [this](const std::vector<talvix::Vec3> &at, std::vector<std::vector<double>> &values,
                     std::vector<std::vector<double>> &derivatives) {
    const int n = getNumberOfNodes();
    values.assign(at.size(), std::vector<double>(n));
    derivatives.assign(at.size(), std::vector<double>(3 * n));
    for (size_t k = 0; k < at.size(); ++k)
      for (int a = 0; a < n; ++a) {
        values[k][a] = N(a, at[k](0), at[k](1), at[k](2));
        // The three derivatives of a node lie side by side: the one by η of node 4 is entry 3 · 4
        // + 1 = 13.
        for (int j = 0; j < 3; ++j) derivatives[k][3 * a + j] = dNdq(a, j, at[k](0), at[k](1), at[k](2));
      }
  };
  fill(points, pointShapes, pointDerivatives);
  fill(massPoints, massShapes, massDerivatives);
}

// Names must match exactly; another one, such as "C3D8", yields a null pointer, which the caller
// has to test for.
std::unique_ptr<FiniteElementType> FiniteElementType::create(const std::string &name) {
  std::unique_ptr<FiniteElementType> type;
  if (name == "C3D10") type = std::make_unique<Tetrahedron10>();
  else if (name == "C3D15") type = std::make_unique<Wedge15>();
  else if (name == "C3D20") type = std::make_unique<Hexahedron20>(false);
  else if (name == "C3D20R") type = std::make_unique<Hexahedron20>(true);
  // Needs the finished element, since N and dNdq are overrides of the derived class that may read
  // its nodes.
  if (type) type->tabulate();
  return type;
}

} // namespace JorvakGUI
