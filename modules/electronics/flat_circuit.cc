// The circuits' part of the flat form (kernel/core/flat_form.h): meshes of a dependency graph,
// their branches and inductors, and resistors, capacitors and voltage sources between them.
// q̇ = u of each mesh; each branch sums its meshes' currents and charges with its orientations;
// each link adds J·λ·vz to the rows of its branch's meshes, in the order of the links; the
// graph's rows are then solved with its constant inductance matrix, factorised once as the
// graph factorises it (in its profile when banded, else densely). The sums, their order and the factor are the elements'
// own: the result is theirs bit for bit.
#include <typeinfo>

#include "kernel/core/cholesky.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/flat_form.h"
#include "kernel/core/graph.h"
#include "kernel/core/profile_cholesky.h"
#include "kernel/functions/constant_function.h"
#include "modules/electronics/branch_mesh.h"
#include "modules/electronics/electronic_links.h"
#include "modules/electronics/inductor.h"

namespace JorvakElectronics {

namespace {

const char key = 0;

class FlatCircuit : public Jorvak::FlatPart {
 public:
  explicit FlatCircuit(Jorvak::FlatForm &form) : sys(&form.getSystem()) {}

  void addGraph(Jorvak::Graph &g) {
    for (const GraphSolve &s : graphs)
      if (s.graph == &g) return;
    graphs.push_back({&g, 0, 0, false, {}, {}, {}});
  }
  void addMesh(Mesh *m) { meshes.push_back(m); }
  void addBranch(Branch *b) { branches.push_back({b, 0, 0}); }

  enum Kind { resistor, capacitor, source };
  // A link's λ: −R·I (resistor), −Q/C (capacitor), U(t) (source), as the links form it.
  struct Component {
    Kind kind;
    const Branch *branch;
    double vz, value;  // orientation in the branch; R, C or the constant U
    ElectronicLink::Signal *signal;  // a source's function of time; null when constant
    int branchIndex, first, end;  // its rows [first, end) in rows
    int termsFirst, termsEnd;     // its branch's meshes [termsFirst, termsEnd) in terms
  };
  bool addComponent(Kind kind, const Branch *branch, double vz, double value, ElectronicLink::Signal *signal) {
    components.push_back({kind, branch, vz, value, signal, 0, 0, 0, 0, 0});
    return true;
  }

  bool complete(Jorvak::FlatForm &form, std::string &reason) override {
    const int u0 = sys->getqSize();
    for (Mesh *m : meshes)
      if (m->getqSize() != 1 || m->getuSize(0) != 1 || !form.claim(m->getqInd(), 1) || !form.claim(u0 + m->getuInd(0), 1)) {
        reason = m->getPath() + ": its rows claimed twice";
        return false;
      }
    for (GraphSolve &s : graphs) {
      // The graph forms and factorises its kept M once; the part takes the same matrix.
      if (!s.graph->keepsMassMatrix()) {
        reason = s.graph->getPath() + ": a mass matrix that is not kept";
        return false;
      }
      s.graph->updateM();
      s.first = s.graph->getuInd(0);
      s.size = s.graph->getuSize(0);
      s.inProfile = s.graph->solvesInProfile();
      if (s.inProfile)
        s.factor.factorize(s.graph->getM());
      else {
        s.L.resize(s.size, talvix::INIT, 0.0);
        s.x.resize(s.size, talvix::INIT, 0.0);
        Jorvak::factorizeLL(s.L, s.graph->getM());
      }
    }
    for (size_t i = 0; i < branches.size(); ++i) {
      BranchSum &b = branches[i];
      b.first = static_cast<int>(terms.size());
      const talvix::Mat &J = b.branch->getJ(0);
      for (const Mesh *m : b.branch->getMeshes()) {
        const int k = m->gethSize(0) - 1;
        terms.push_back({J(0, k), m->getqInd(), u0 + m->getuInd(0)});
      }
      b.end = static_cast<int>(terms.size());
    }
    for (Component &c : components) {
      c.branchIndex = -1;
      for (size_t i = 0; i < branches.size(); ++i)
        if (branches[i].branch == c.branch) c.branchIndex = static_cast<int>(i);
      if (c.branchIndex < 0) {
        reason = "a component on a branch without a flat form";
        return false;
      }
      c.termsFirst = branches[c.branchIndex].first;
      c.termsEnd = branches[c.branchIndex].end;
      // The rows of its branch's meshes, as its view of h sees them: the branch's first row
      // plus the mesh's own column.
      c.first = static_cast<int>(rows.size());
      const talvix::Mat &J = c.branch->getJ(0);
      const int n = J.cols(), h0 = c.branch->gethInd(0);
      for (const Mesh *m : c.branch->getMeshes()) {
        const int k = m->gethSize(0) - 1;
        if (k < n) rows.push_back({h0 + k, J(0, k), static_cast<int>(&c - components.data())});
      }
      c.end = static_cast<int>(rows.size());
      if (c.signal)
        if (auto *cf = dynamic_cast<Jorvak::ConstantFunction<talvix::VecV(double)> *>(c.signal)) {
          const talvix::VecV v = (*cf)(0.0);
          if (v.size() < 1) {
            reason = "a voltage source without a value";
            return false;
          }
          c.value = v(0);
          c.signal = nullptr;
        }
    }
    for (const Row &r : rows) {
      bool inGraph = false;
      for (const GraphSolve &s : graphs) inGraph = inGraph || (r.h >= s.first && r.h < s.first + s.size);
      if (!inGraph) {
        reason = "a component acting outside the circuit's graphs";
        return false;
      }
    }
    h.assign(sys->getuSize(0), 0.0);
    for (const Mesh *m : meshes) {
      const int q = m->getqInd(), u = u0 + m->getuInd(0);
      if (!meshRows.empty() && meshRows.back().q + meshRows.back().n == q && meshRows.back().u + meshRows.back().n == u)
        meshRows.back().n++;
      else
        meshRows.push_back({q, u, 1});
    }
    sortComponents();
    return true;
  }

  // Each component's λ·vz first, by kind (they read z only), then the rows of h in the order of
  // the components, as the links add to them.
  bool evaluate(Phase, double t, const double *z, double *zd) override {
    const int u0 = sys->getqSize();
    for (const MeshRows &m : meshRows)
      for (int i = 0; i < m.n; ++i) zd[m.q + i] = z[m.u + i];
    double *lam = lambdas.data();
    for (const Resistor1 &r : resistors1) lam[r.slot] = (r.minusR * ((0.0 + r.J0 * z[r.u0]) * r.vz)) * r.vz;
    for (const Resistor2 &r : resistors2)
      lam[r.slot] = (r.minusR * (((0.0 + r.J0 * z[r.u0]) + r.J1 * z[r.u1]) * r.vz)) * r.vz;
    if (!others.empty() && !otherLambdas(t, z)) return false;
    for (const GraphSolve &s : graphs)
      for (int i = 0; i < s.size; ++i) h[s.first + i] = 0;
    double *hh = h.data();
    for (const Row &r : rows) hh[r.h] += r.J * lam[r.component];
    for (GraphSolve &s : graphs) {
      // ud = (h + r)/M with r = 0, solved in place.
      double *ud = zd + u0 + s.first;
      if (s.inProfile) {
        for (int i = 0; i < s.size; ++i) ud[i] = h[s.first + i] + 0.0;
        s.factor.solve(ud);
      } else {
        for (int i = 0; i < s.size; ++i) s.x.e(i) = h[s.first + i] + 0.0;
        Jorvak::solveLL(s.L, s.x);
        for (int i = 0; i < s.size; ++i) ud[i] = s.x.e(i);
      }
    }
    return true;
  }

 private:
  struct GraphSolve {
    Jorvak::Graph *graph;
    int first, size;  // its rows of u
    bool inProfile;
    Jorvak::ProfileCholesky factor;
    talvix::SymMat L;  // the dense factor, when not in the profile
    talvix::Vec x;
  };
  struct BranchSum {
    const Branch *branch;
    int first, end;  // its terms
  };
  struct Term {
    double J;
    int q, u;  // the mesh's rows of z
  };
  struct Row {
    int h;  // row of h (and u)
    double J;
    int component;  // whose λ·vz it adds
  };
  struct MeshRows {
    int q, u, n;  // q̇ = u for rows [q, q + n) from [u, u + n)
  };
  // Resistors on branches of one or two meshes: λ·vz = (−R·((0 + Σ J·u)·vz))·vz.
  struct Resistor1 {
    double minusR, vz, J0;
    int u0, slot;
  };
  struct Resistor2 {
    double minusR, vz, J0, J1;
    int u0, u1, slot;
  };

  // The kinds apart: resistors of one or two meshes, a constant source's λ·vz once, the
  // others (capacitors, sources of time, wider branches) evaluated as they come.
  void sortComponents() {
    lambdas.assign(components.size(), 0.0);
    for (size_t k = 0; k < components.size(); ++k) {
      const Component &c = components[k];
      const int slot = static_cast<int>(k), n = c.termsEnd - c.termsFirst;
      const Term *e = terms.data() + c.termsFirst;
      if (c.kind == resistor && n == 1)
        resistors1.push_back({-c.value, c.vz, e[0].J, e[0].u, slot});
      else if (c.kind == resistor && n == 2)
        resistors2.push_back({-c.value, c.vz, e[0].J, e[1].J, e[0].u, e[1].u, slot});
      else if (c.kind == source && !c.signal)
        lambdas[k] = c.value * c.vz;
      else
        others.push_back(slot);
    }
  }
  // λ·vz of the other components; false when a source's function gives no value.
  __attribute__((noinline)) bool otherLambdas(double t, const double *z) {
    const Term *term = terms.data();
    // The current (or charge) of a component's branch: 0 + Σ J·u (J·q) over its meshes.
    auto branchSum = [&](const Component &c, bool ofCharge) {
      double s = 0;
      for (const Term *e = term + c.termsFirst, *end = term + c.termsEnd; e != end; ++e) s += e->J * z[ofCharge ? e->q : e->u];
      return s;
    };
    for (int k : others) {
      const Component &c = components[k];
      double lambda;
      if (c.kind == resistor)
        lambda = -c.value * (branchSum(c, false) * c.vz);
      else if (c.kind == capacitor)
        lambda = -(branchSum(c, true) * c.vz) / c.value;
      else {
        const talvix::VecV v = (*c.signal)(t);
        if (v.size() < 1) return false;  // the element path names the source
        lambda = v(0);
      }
      lambdas[k] = lambda * c.vz;
    }
    return true;
  }

  Jorvak::DynamicSystemSolver *sys;
  std::vector<GraphSolve> graphs;
  std::vector<Mesh *> meshes;
  std::vector<BranchSum> branches;
  std::vector<Component> components;
  std::vector<Term> terms;
  std::vector<Row> rows;
  std::vector<MeshRows> meshRows;
  std::vector<double> h;
  std::vector<double> lambdas;  // λ·vz by component
  std::vector<Resistor1> resistors1;
  std::vector<Resistor2> resistors2;
  std::vector<int> others;
};

} // namespace

bool Mesh::addToFlatFormInGraph(Jorvak::FlatForm &form, Jorvak::Graph &graph) {
  if (typeid(*this) != typeid(Mesh)) return false;
  auto &part = form.part<FlatCircuit>(&key);
  part.addGraph(graph);
  part.addMesh(this);
  return true;
}

bool Branch::addToFlatFormInGraph(Jorvak::FlatForm &form, Jorvak::Graph &graph) {
  if (typeid(*this) != typeid(Branch)) return false;
  auto &part = form.part<FlatCircuit>(&key);
  part.addGraph(graph);
  part.addBranch(this);
  return true;
}

// Its inductance is in the graph's matrix, which the part factorises.
bool Inductor::addToFlatFormInGraph(Jorvak::FlatForm &form, Jorvak::Graph &graph) {
  if (typeid(*this) != typeid(Inductor)) return false;
  form.part<FlatCircuit>(&key).addGraph(graph);
  return true;
}

bool Resistor::addToFlatForm(Jorvak::FlatForm &form) {
  if (typeid(*this) != typeid(Resistor) || !branch) return false;
  return form.part<FlatCircuit>(&key).addComponent(FlatCircuit::resistor, branch, vz, R, nullptr);
}

bool Capacitor::addToFlatForm(Jorvak::FlatForm &form) {
  if (typeid(*this) != typeid(Capacitor) || !branch) return false;
  return form.part<FlatCircuit>(&key).addComponent(FlatCircuit::capacitor, branch, vz, C, nullptr);
}

bool VoltageSource::addToFlatForm(Jorvak::FlatForm &form) {
  if (typeid(*this) != typeid(VoltageSource) || !branch || !voltageSignal) return false;
  return form.part<FlatCircuit>(&key).addComponent(FlatCircuit::source, branch, vz, 0, voltageSignal);
}

} // namespace JorvakElectronics
