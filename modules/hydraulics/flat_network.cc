// The hydraulic network's part of the flat form (kernel/core/flat_form.h): rigid lines with a
// flow of their own (no dependencies, no gravity head), their line pressure losses, lines of a
// prescribed flow and elastic nodes, as an incidence list. A node's row sums −(±Q) of its
// lines in the node's order into QHyd and sets ṗ = E(p)/V·QHyd; a line's force sums the
// shares of its links in their order (Jᵀ·sign·p of a node, −J·Δp(Q) of a pressure loss) and is
// divided twice by its factor √m, as its own solve does. The sums and their order are the
// elements' own: the result is theirs bit for bit.
#include <typeinfo>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/flat_form.h"
#include "modules/hydraulics/hydraulic_environment.h"
#include "modules/hydraulics/nodes.h"
#include "modules/hydraulics/prescribed_flow_lines.h"
#include "modules/hydraulics/rigid_line_pressure_loss.h"
#include "modules/hydraulics/rigid_lines.h"

namespace JorvakHydraulics {

namespace {

const char key = 0;

class FlatNetwork : public Jorvak::FlatPart {
 public:
  explicit FlatNetwork(Jorvak::FlatForm &form) : sys(&form.getSystem()) {}

  void addLine(HLine *line, double L) { lines.push_back({line, L, {}}); }
  void addPrescribed(HLine *line, TimeFunction *f) { prescribed.push_back({line, f}); }
  // Links come after the objects, in their order: each adds its shares to the lines now.
  bool addNode(HNode *node, OilBulkModulus *E, double V) {
    const int x0 = sys->getqSize() + sys->getuSize(0);
    for (const connectedLinesStruct &c : node->getConnectedLines()) {
      Line *l = lineOf(c.line);
      if (!l) return false;
      const talvix::MatV &J = c.line->getJacobian();
      double v = 0;
      for (int k = 0; k < J.rows(); ++k) v += J(k, 0) * c.sign(k);
      l->terms.push_back({x0 + node->getxInd(), v, nullptr});
    }
    nodes.push_back({node, E, V, 0, 0, 0});
    return true;
  }
  bool addLoss(HLine *line, PressureLoss *law) {
    Line *l = lineOf(line);
    if (!l || !law) return false;
    l->terms.push_back({-1, line->getJacobian()(0, 0), law});
    return true;
  }

  bool complete(Jorvak::FlatForm &form, std::string &reason) override {
    const int u0 = sys->getqSize(), x0 = sys->getqSize() + sys->getuSize(0);
    for (Line &l : lines)
      if (!form.claim(u0 + l.line->getuInd(0), 1)) {
        reason = l.line->getPath() + ": its row of u claimed twice";
        return false;
      }
    for (Node &n : nodes) {
      if (!form.claim(x0 + n.node->getxInd(), 1)) {
        reason = n.node->getPath() + ": its row of x claimed twice";
        return false;
      }
      n.x = x0 + n.node->getxInd();
      n.first = static_cast<int>(flows.size());
      for (const auto *list : {&n.node->getConnectedLines(), &n.node->getConnected0DOFLines()})
        for (const connectedLinesStruct &c : *list) {
          Flow f{-1, -1, c.inflow};
          if (Line *l = lineOf(c.line))
            f.u = u0 + l->line->getuInd(0);
          else
            for (size_t k = 0; k < prescribed.size(); ++k)
              if (prescribed[k].line == c.line) f.prescribed = static_cast<int>(k);
          if (f.u < 0 && f.prescribed < 0) {
            reason = n.node->getPath() + " joins " + c.line->getPath() + ", a line without a flat form";
            return false;
          }
          flows.push_back(f);
        }
      n.end = static_cast<int>(flows.size());
    }
    Q.assign(prescribed.size(), 0.0);
    // The lines' rows and shares in one array each, in the lines' order.
    for (const Line &l : lines) {
      rows.push_back({u0 + l.line->getuInd(0), l.L, static_cast<int>(terms.size()), 0});
      terms.insert(terms.end(), l.terms.begin(), l.terms.end());
      rows.back().end = static_cast<int>(terms.size());
    }
    return true;
  }

  bool evaluate(Phase, double t, const double *z, double *zd) override {
    for (size_t k = 0; k < prescribed.size(); ++k) Q[k] = (*prescribed[k].f)(t);
    const double *QP = Q.data();
    const Flow *flow = flows.data();
    for (const Node &n : nodes) {
      double QHyd = 0;
      for (const Flow *f = flow + n.first, *e = flow + n.end; f != e; ++f) {
        const double QIn = f->u >= 0 ? z[f->u] : QP[f->prescribed];
        QHyd -= f->inflow ? -QIn : QIn;
      }
      zd[n.x] = (*n.E)(z[n.x]) / n.V * QHyd;
    }
    const Term *term = terms.data();
    for (const LineRow &l : rows) {
      // h = 0 − J·0 (no gravity head) = 0, then each link's share; ud = (h + r)/√m/√m, r = 0.
      double h = 0;
      for (const Term *s = term + l.begin, *e = term + l.end; s != e; ++s)
        if (s->loss)
          h -= s->v * (*s->loss)(z[l.u]);
        else
          h += s->v * z[s->x];
      zd[l.u] = ((h + 0.0) / l.L) / l.L;
    }
    return true;
  }

 private:
  // A link's share of a line's force: a node's pressure (its row x of z, v = Jᵀ·sign) or a
  // pressure loss of the line's flow (v = J).
  struct Term {
    int x;
    double v;
    PressureLoss *loss;
  };
  struct Line {
    HLine *line;
    double L;  // the factor of its 1 x 1 mass matrix
    std::vector<Term> terms;
  };
  // A line as the evaluation reads it: its row of z, its factor, its shares [begin, end).
  struct LineRow {
    int u;
    double L;
    int begin, end;
  };
  struct Prescribed {
    HLine *line;
    TimeFunction *f;
  };
  struct Flow {
    int u, prescribed;  // row of z of the line's flow, or its prescribed flow
    bool inflow;
  };
  struct Node {
    HNode *node;
    OilBulkModulus *E;
    double V;
    int x, first, end;  // its row of z; its flows [first, end)
  };

  Line *lineOf(const HLine *line) {
    for (Line &l : lines)
      if (l.line == line) return &l;
    return nullptr;
  }

  Jorvak::DynamicSystemSolver *sys;
  std::vector<Line> lines;
  std::vector<Prescribed> prescribed;
  std::vector<Node> nodes;
  std::vector<Flow> flows;
  std::vector<LineRow> rows;
  std::vector<Term> terms;
  std::vector<double> Q;
};

} // namespace

bool RigidLine::addToFlatForm(Jorvak::FlatForm &form) {
  if (typeid(*this) != typeid(RigidLine) || frameOfReference || !getDependencies().empty() ||
      getuSize(0) != 1 || getqSize() != 0 || hasNonCostantMassMatrix() || getLLM().size() != 1)
    return false;
  form.part<FlatNetwork>(&key).addLine(this, getLLM().ej(0, 0));
  return true;
}

bool ConstrainedLine::addToFlatForm(Jorvak::FlatForm &form) {
  if (typeid(*this) != typeid(ConstrainedLine) || !QFunction) return false;
  form.part<FlatNetwork>(&key).addPrescribed(this, QFunction);
  return true;
}

bool ElasticNode::addToFlatForm(Jorvak::FlatForm &form) {
  if (typeid(*this) != typeid(ElasticNode) || !bulkModulus || getxSize() != 1) return false;
  return form.part<FlatNetwork>(&key).addNode(this, bulkModulus, V);
}

// The line pressure loss of a line that is open and single-valued: h −= J·Δp(Q).
bool RigidLinePressureLoss::addToFlatForm(Jorvak::FlatForm &form) {
  if (typeid(*this) != typeid(RigidLinePressureLoss) || unilateral || bilateral || active || !linePressureLoss ||
      closablePressureLoss || leakagePressureLoss || unidirectionalPressureLoss)
    return false;
  return form.part<FlatNetwork>(&key).addLoss(line, linePressureLoss);
}

} // namespace JorvakHydraulics
