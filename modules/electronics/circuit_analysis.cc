// The circuit analysis: node terminals, branches between them, a spanning tree, one mesh
// per branch outside the tree, the orientation of each branch in its meshes, and the hand
// over of meshes, branches and components to the system solver. Its failures are standard
// runtime errors that name a component of the part of the circuit concerned.

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

#include "kernel/links/link.h"
#include "modules/electronics/branch_mesh.h"
#include "modules/electronics/component.h"

namespace JorvakElectronics {

namespace {

// The orientation of a component in its branch: +1 when the branch passes it from "A".
double orientationFrom(const Terminal *t) { return t->getName() == "A" ? 1 : -1; }

std::string componentName(const Terminal *t) {
  return t->getComponent() ? t->getComponent()->getName() : t->getName();
}

[[noreturn]] void fail(const std::string &what) {
  throw std::runtime_error("(ElectronicComponent::processModellList): " + what);
}

} // namespace

std::vector<Branch *> Terminal::buildBranches() {
  std::vector<Branch *> result;
  for (auto *t : connectedTerminal) {
    if (t->flag != 0 && t->flag != 2) continue;
    auto *b = new Branch("Name");
    result.push_back(b);
    b->setStartTerminal(this);
    addConnectedBranch(b);
    if (t->component == component) component->connect(b, orientationFrom(this));
    if (t->flag == 0)
      t->findEndOfBranch(this, b);
    else {
      b->setEndTerminal(t);
      t->addConnectedBranch(b);
    }
  }
  flag = 4;
  return result;
}

void Terminal::findEndOfBranch(Terminal *caller, Branch *branch) {
  // Marked first, so that a chain that returns to itself is reported, not walked forever.
  flag = 1;
  for (auto *t : connectedTerminal) {
    if (t == caller) continue;
    if (t->flag == 0)
      t->findEndOfBranch(this, branch);
    else if (t->flag == 2) {
      branch->setEndTerminal(t);
      t->addConnectedBranch(branch);
    } else
      throw std::runtime_error("Fehler wegen flag = " + std::to_string(t->flag) + "\n");
    if (t->component == component) component->connect(branch, orientationFrom(this));
  }
}

void Branch::buildTreeBranches(Branch *caller, std::vector<Branch *> &tree, unsigned int maxSize) {
  if (startTerminal->getFlag() != -1 || endTerminal->getFlag() != -1) {
    tree.push_back(this);
    startTerminal->setFlag(-1);
    endTerminal->setFlag(-1);
  }
  for (auto *x : connectedBranch)
    if (x != caller && x->flag == 0) {
      x->flag = 1;
      if (tree.size() < maxSize) x->buildTreeBranches(this, tree, maxSize);
    }
}

void Branch::buildMeshes(Terminal *caller, Branch *start, Mesh *m, bool &found) {
  if (!start) start = this;
  if (flag == 3) flag = 4;
  Terminal *far = caller == endTerminal ? startTerminal : endTerminal;
  for (auto *x : far->getConnectedBranches()) {
    if (x == this) continue;
    if (x->flag == 3)
      x->buildMeshes(far, start, m, found);
    else if (x == start)
      found = true;
    if (found) break;
  }
  // A tree branch explored in vain is free again for the rest of this search and for the
  // searches of later meshes.
  if (flag == 4) flag = 3;
  if (!found) return;
  addMesh(m);
  m->addBranch(this);
}

void ElectronicComponent::processModellList(std::vector<Jorvak::ModellingInterface *> &modellList,
                                            std::vector<Jorvak::Object *> &objectList,
                                            std::vector<Jorvak::Link *> &linkList) {
  // 1. The components leave the model list; other models keep their order.
  std::vector<ElectronicComponent *> components;
  std::vector<Jorvak::ModellingInterface *> others;
  for (auto *m : modellList) {
    if (auto *c = dynamic_cast<ElectronicComponent *>(m))
      components.push_back(c);
    else
      others.push_back(m);
  }
  modellList = others;

  // 2., 3. Terminals and node terminals.
  std::vector<Terminal *> terminals, nodes;
  for (auto *c : components) c->buildListOfTerminals(terminals);
  for (auto *t : terminals)
    if (t->isNode()) {
      t->setFlag(2);
      nodes.push_back(t);
    }

  // 4. Branches.
  std::vector<Branch *> branches;
  for (auto *n : nodes)
    for (auto *b : n->buildBranches()) {
      b->setName("Branch" + std::to_string(branches.size()));
      branches.push_back(b);
    }
  // Ownership passes to the solver only at the hand-over: until then a failure frees them.
  struct Owned {
    std::vector<Branch *> &b;
    std::vector<Mesh *> m;
    bool handedOver{false};
    ~Owned() {
      if (handedOver) return;
      for (auto *x : b) delete x;
      for (auto *x : m) delete x;
    }
  } owned{branches, {}};

  // Parts that no branch covers: a chain ending at a terminal wired to nothing, and a ring
  // of components without node terminal (a lone component wired only to itself stays on
  // the default branch, charge and current 0).
  for (auto *b : branches)
    if (!b->getEndTerminal()) {
      std::string name;
      for (auto *c : components)
        if (c->getBranch() == b) name = c->getName();
      fail("the chain of components through \"" + (name.empty() ? componentName(b->getStartTerminal()) : name) +
           "\" ends at a terminal wired to nothing; every chain must end at a node terminal");
    }
  for (auto *c : components) {
    if (c->getBranch() != defaultBranch()) continue;
    std::vector<Terminal *> own;
    c->buildListOfTerminals(own);
    for (auto *t : own)
      for (auto *w : t->getConnectedTerminals())
        if (w->getComponent() != c)
          fail("the ring of components through \"" + c->getName() +
               "\" has no node terminal (a terminal wired to two or more other components), so it has no branch");
  }

  // 5. Adjacency.
  for (size_t i = 1; i < branches.size(); ++i)
    for (size_t j = 0; j < i; ++j) {
      Branch *a = branches[i], *b = branches[j];
      if (a->getStartTerminal() == b->getStartTerminal() || a->getStartTerminal() == b->getEndTerminal() ||
          a->getEndTerminal() == b->getEndTerminal() || b->getStartTerminal() == a->getEndTerminal())
        connectBranch(a, b);
    }

  // 6. Spanning tree; every node must be reached, else the circuit falls apart into parts.
  std::vector<Branch *> tree;
  if (!branches.empty()) branches[0]->buildTreeBranches(nullptr, tree, static_cast<unsigned>(nodes.size() - 1));
  for (auto *b : branches)
    for (auto *t : {b->getStartTerminal(), b->getEndTerminal()})
      if (t->getFlag() != -1)
        fail("the circuit of \"" + componentName(t) + "\" is not connected to the circuit of \"" +
             componentName(branches[0]->getStartTerminal()) + "\"; circuits must be connected to each other");

  // 7. Link branches.
  std::vector<Branch *> linkBranches;
  for (auto *b : branches)
    if (std::find(tree.begin(), tree.end(), b) == tree.end()) linkBranches.push_back(b);
  for (auto *b : tree) b->setFlag(3);

  // 8. Meshes.
  std::vector<Mesh *> &meshes = owned.m;
  for (auto *l : linkBranches) {
    auto *m = new Mesh("Mesh" + std::to_string(meshes.size()));
    meshes.push_back(m);
    bool found = false;
    l->buildMeshes(nullptr, nullptr, m, found);
    if (!found || m->getBranches().empty())
      fail("no closed loop through the branch " + l->getName() + " was found");
  }

  // 9. Orientations: +1 where the mesh current passes a branch from its start to its end
  // terminal, the direction fixed by the first branch and followed around the loop.
  for (auto *m : meshes) {
    const auto &list = m->getBranches();
    Branch *first = list[0];
    first->setvz(1, m);
    Terminal *at = first->getEndTerminal();
    const size_t n = list.size();
    const bool forward =
        n < 2 || list[1]->getStartTerminal() == at || list[1]->getEndTerminal() == at;
    for (size_t k = 1; k < n; ++k) {
      Branch *b = list[forward ? k : n - k];
      if (b->getStartTerminal() == at) {
        b->setvz(1, m);
        at = b->getEndTerminal();
      } else if (b->getEndTerminal() == at) {
        b->setvz(-1, m);
        at = b->getStartTerminal();
      } else
        throw std::runtime_error("Error 2 in ElectronicComponent::processModellList");
    }
    if (at != first->getStartTerminal()) throw std::runtime_error("Error 2 in ElectronicComponent::processModellList");
  }

  // The mesh currents need a mass matrix of full rank: each mesh must hold inductance of
  // its own. A mesh without reports it when it is initialised, with its path.
  {
    // M = Σ over branches of L_b·v_b·v_bᵀ (v_b: the branch's orientations in its meshes),
    // then an LDLᵀ elimination without pivoting: M is positive semi-definite, and a pivot
    // that vanishes marks a mesh whose inductance is that of the meshes before it.
    std::unordered_map<const Branch *, double> inductance;
    for (auto *c : components) inductance[c->getBranch()] += c->getBranchInductance();
    std::unordered_map<const Mesh *, size_t> index;
    for (size_t k = 0; k < meshes.size(); ++k) index[meshes[k]] = k;
    const size_t n = meshes.size();
    std::vector<double> M(n * n, 0.0);
    double largest = 0;
    for (auto *b : branches) {
      const double L = inductance[b];
      const auto &ms = b->getMeshes();
      const auto &vz = b->getOrientations();
      for (size_t p = 0; p < ms.size(); ++p)
        for (size_t q = 0; q < ms.size(); ++q) M[index[ms[p]] * n + index[ms[q]]] += L * vz[p] * vz[q];
      largest = std::max(largest, std::fabs(L));
    }
    // The meshes and branches are the analysis's own: a refusal names the components the
    // user wired, those on the mesh's loop.
    std::unordered_map<const Branch *, std::string> names;
    for (auto *c : components) {
      std::string &list = names[c->getBranch()];
      list += (list.empty() ? "\"" : ", \"") + c->getName() + "\"";
    }
    for (size_t k = 0; k < n; ++k) {
      const double d = M[k * n + k];
      if (!(d > 1e-12 * largest) || largest == 0) {
        std::string loop;
        for (auto *b : meshes[k]->getBranches())
          if (!names[b].empty()) loop += (loop.empty() ? "" : ", ") + names[b];
        meshes[k]->setMissingInductance("(Mesh::init): the loop of the components " + loop + " (the mesh through the branch " +
                                        meshes[k]->getBranches().back()->getName() +
                                        ") has no inductance of its own: the mass matrix of the mesh currents is "
                                        "singular");
        continue;
      }
      for (size_t i = k + 1; i < n; ++i) {
        const double f = M[i * n + k] / d;
        if (f == 0) continue;
        for (size_t j = k; j < n; ++j) M[i * n + j] -= f * M[k * n + j];
      }
    }
  }

  // 9.3, 10, 11. Hand-over.
  for (auto *m : meshes) {
    objectList.push_back(m);
    m->setPath("[created_by_ModellingInterface_" + std::to_string(objectList.size() - 1) + "]");
  }
  for (auto *b : branches) {
    objectList.push_back(b);
    b->setPath("[created_by_ModellingInterface_" + std::to_string(objectList.size() - 1) + "]");
    for (auto *m : b->getMeshes()) b->addDependency(m);
  }
  owned.handedOver = true;
  for (auto *c : components) {
    if (auto *o = dynamic_cast<Jorvak::Object *>(c)) {
      objectList.push_back(o);
      o->setPath("[created_by_ModellingInterface_" + std::to_string(objectList.size() - 1) + "]");
      o->addDependency(c->getBranch());
    } else if (auto *l = dynamic_cast<Jorvak::Link *>(c)) {
      linkList.push_back(l);
      l->setPath("[created_by_ModellingInterface_" + std::to_string(linkList.size() - 1) + "]");
    } else
      throw std::runtime_error("Error 2 in ElectronicComponent::processModellList");
  }
}

} // namespace JorvakElectronics
