// The articulated-body recursion over the tree of GraphCompositeBodies. Spatial quantities are
// taken at each body's centre x in world axes, a motion as (ω, v at x), a force as (moment
// about x, F). A motion at a parent's centre carried to its child's (d = x_child − x_parent) is
// (ω, v + ω × d); a force at the child's carried to the parent's is (N + d × F, F): the two
// maps are each other's transpose, so the child's articulated inertia seen from its parent is
// Xᵀ·IA·X with X the map of the motions.
#include <cmath>
#include <stdexcept>
#include <string>

#include "kernel/bodies/rigid_body.h"
#include "kernel/core/graph_composite_bodies.h"

using namespace talvix;

namespace Jorvak {

namespace {

// out = Xᵀ·A·X added to out, X the map of the motions over d.
void addCarried(const double A[6][6], const double d[3], double out[6][6]) {
  // X = [E 0; −[d]× E]: column j < 3 of A·X is A's column j minus A's linear block times
  // d × e_j; columns 3..5 are A's.
  double AX[6][6];
  for (int i = 0; i < 6; ++i) {
    const double *r = A[i] + 3;  // the linear columns of row i
    // (A_lin · (−[d]× e_j)) = −A_lin·(d × e_j); d × e0 = (0, d2, −d1), d × e1 = (−d2, 0, d0),
    // d × e2 = (d1, −d0, 0).
    AX[i][0] = A[i][0] - (r[1] * d[2] - r[2] * d[1]);
    AX[i][1] = A[i][1] - (-r[0] * d[2] + r[2] * d[0]);
    AX[i][2] = A[i][2] - (r[0] * d[1] - r[1] * d[0]);
    AX[i][3] = r[0];
    AX[i][4] = r[1];
    AX[i][5] = r[2];
  }
  // Xᵀ = [E [d]×; 0 E]: row j < 3 of Xᵀ·AX is AX's row j plus (d × (AX's linear rows))_j.
  for (int j = 0; j < 6; ++j) {
    const double l0 = AX[3][j], l1 = AX[4][j], l2 = AX[5][j];
    out[0][j] += AX[0][j] + d[1] * l2 - d[2] * l1;
    out[1][j] += AX[1][j] + d[2] * l0 - d[0] * l2;
    out[2][j] += AX[2][j] + d[0] * l1 - d[1] * l0;
    out[3][j] += l0;
    out[4][j] += l1;
    out[5][j] += l2;
  }
}

double dot6(const double a[6], const double b[6]) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3] + a[4] * b[4] + a[5] * b[5];
}

} // namespace

void GraphCompositeBodies::factorArticulated() {
  formTwists();
  for (Body &b : bodies) {
    const Vec3 &x = b.body->getFrameC()->evalPosition();
    const SymMat3 &Theta = b.body->evalGlobalInertiaTensor();
    const double m = b.body->getMass();
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) b.IA[i][j] = 0;
    for (int i = 0; i < 3; ++i) {
      b.x[i] = x(i);
      for (int j = 0; j < 3; ++j) b.IA[i][j] = Theta(i, j);
      b.IA[3 + i][3 + i] = m;
    }
  }
  for (int i = static_cast<int>(bodies.size()) - 1; i >= 0; --i) {
    Body &b = bodies[i];
    // U = IA·S and the Cholesky factor of D = Sᵀ·U, row by row in the columns' D.
    for (int k = 0; k < b.count; ++k) {
      Column &c = columns[b.first + k];
      const double s[6] = {c.w[0], c.w[1], c.w[2], c.v[0], c.v[1], c.v[2]};
      for (int r = 0; r < 6; ++r) c.U[r] = dot6(b.IA[r], s);
    }
    for (int k = 0; k < b.count; ++k) {
      Column &c = columns[b.first + k];
      const double s[6] = {c.w[0], c.w[1], c.w[2], c.v[0], c.v[1], c.v[2]};
      for (int l = 0; l <= k; ++l) {
        const Column &e = columns[b.first + l];
        double sum = dot6(s, e.U);
        for (int j = 0; j < l; ++j) sum -= c.D[j] * e.D[j];
        if (l < k)
          c.D[l] = sum / e.D[l];
        else {
          if (!(sum > 0))
            throw std::runtime_error("Exception in facLL: dpotrf exited with info=" + std::to_string(b.first + k + 1));
          c.D[k] = std::sqrt(sum);
        }
      }
    }
    if (b.parent < 0) continue;
    // What the subtree passes on through its joints: IA − U·D⁻¹·Uᵀ = IA − Y·Yᵀ, Y = U·L⁻ᵀ.
    double Y[6][6];
    for (int k = 0; k < b.count; ++k) {
      const Column &c = columns[b.first + k];
      for (int r = 0; r < 6; ++r) {
        double y = c.U[r];
        for (int j = 0; j < k; ++j) y -= c.D[j] * Y[j][r];
        Y[k][r] = y / c.D[k];
      }
    }
    for (int k = 0; k < b.count; ++k)
      for (int r = 0; r < 6; ++r)
        for (int s = 0; s < 6; ++s) b.IA[r][s] -= Y[k][r] * Y[k][s];
    Body &a = bodies[b.parent];
    const double d[3] = {b.x[0] - a.x[0], b.x[1] - a.x[1], b.x[2] - a.x[2]};
    addCarried(b.IA, d, a.IA);
  }
}

void GraphCompositeBodies::solveArticulated(double *x) {
  const int n = static_cast<int>(bodies.size());
  // z = D⁻¹·z over a body's own columns, z in place (forward and back substitution).
  const auto solveD = [this](const Body &b, double *z) {
    for (int k = 0; k < b.count; ++k) {
      const Column &c = columns[b.first + k];
      double s = z[k];
      for (int j = 0; j < k; ++j) s -= c.D[j] * z[j];
      z[k] = s / c.D[k];
    }
    for (int k = b.count - 1; k >= 0; --k) {
      double s = z[k];
      for (int j = k + 1; j < b.count; ++j) s -= columns[b.first + j].D[k] * z[j];
      z[k] = s / columns[b.first + k].D[k];
    }
  };
  for (Body &b : bodies)
    for (int r = 0; r < 6; ++r) b.f[r] = 0;
  // Leaves to roots: x becomes u = τ − Sᵀ·f, and the parent takes f + U·D⁻¹·u.
  for (int i = n - 1; i >= 0; --i) {
    Body &b = bodies[i];
    double z[6];
    for (int k = 0; k < b.count; ++k) {
      const Column &c = columns[b.first + k];
      double &u = x[b.first + k];
      u -= c.w[0] * b.f[0] + c.w[1] * b.f[1] + c.w[2] * b.f[2] + c.v[0] * b.f[3] + c.v[1] * b.f[4] + c.v[2] * b.f[5];
      z[k] = u;
    }
    if (b.parent < 0) continue;
    solveD(b, z);
    double f[6];
    for (int r = 0; r < 6; ++r) {
      f[r] = b.f[r];
      for (int k = 0; k < b.count; ++k) f[r] += columns[b.first + k].U[r] * z[k];
    }
    Body &a = bodies[b.parent];
    const double d[3] = {b.x[0] - a.x[0], b.x[1] - a.x[1], b.x[2] - a.x[2]};
    a.f[0] += f[0] + d[1] * f[5] - d[2] * f[4];
    a.f[1] += f[1] + d[2] * f[3] - d[0] * f[5];
    a.f[2] += f[2] + d[0] * f[4] - d[1] * f[3];
    a.f[3] += f[3];
    a.f[4] += f[4];
    a.f[5] += f[5];
  }
  // Roots to leaves: the parent's acceleration carried to the body, the body's own u̇ =
  // D⁻¹·(u − Uᵀ·a), and a += S·u̇.
  for (int i = 0; i < n; ++i) {
    Body &b = bodies[i];
    if (b.parent < 0)
      for (int r = 0; r < 6; ++r) b.a[r] = 0;
    else {
      const Body &p = bodies[b.parent];
      const double d[3] = {b.x[0] - p.x[0], b.x[1] - p.x[1], b.x[2] - p.x[2]};
      for (int r = 0; r < 3; ++r) b.a[r] = p.a[r];
      b.a[3] = p.a[3] + p.a[1] * d[2] - p.a[2] * d[1];
      b.a[4] = p.a[4] + p.a[2] * d[0] - p.a[0] * d[2];
      b.a[5] = p.a[5] + p.a[0] * d[1] - p.a[1] * d[0];
    }
    double *z = x + b.first;
    for (int k = 0; k < b.count; ++k) z[k] -= dot6(columns[b.first + k].U, b.a);
    solveD(b, z);
    for (int k = 0; k < b.count; ++k) {
      const Column &c = columns[b.first + k];
      for (int r = 0; r < 3; ++r) {
        b.a[r] += c.w[r] * z[k];
        b.a[3 + r] += c.v[r] * z[k];
      }
    }
  }
}

// Per evaluation the dense path fills M's triangle from the composite inertias, factors it
// (n³/6) and solves with it, about 36 operations an entry of the triangle besides the factor;
// the recursion's factor and solve cost about 600 a body and 400 a column, whatever the depth
// (measured on chains: the two meet at about 40 rods).
bool GraphCompositeBodies::pays() const {
  const double n = static_cast<double>(columns.size());
  return n * n * n / 6 + 36 * n * (n + 1) / 2 > 600. * static_cast<double>(bodies.size()) + 400 * n;
}

} // namespace Jorvak
