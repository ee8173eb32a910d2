#ifndef JORVAK_ELECTRONICS_COMPONENT_H
#define JORVAK_ELECTRONICS_COMPONENT_H

// Electric circuits in models built in code. Components (resistor, capacitor, voltage
// source, diode, switch: links; inductor: an object) have the terminals "A" and "B", wired
// to other components' terminals with connectTerminal, and are added to a container with
// addModel. When the system solver is initialised, the circuit analysis (processModellList)
// cuts the circuit into branches between node terminals, builds a spanning tree and one mesh
// per branch outside it: the mesh currents are the state, and each component reads its
// charge and current from its branch, with its orientation vz in it.

#include <string>
#include <vector>

#include "kernel/core/evaluation_clock.h"
#include "kernel/core/modelling_interface.h"
#include "kernel/core/plot_feature.h"
#include "modules/electronics/export.h"

namespace JorvakElectronics {

class Branch;
class ElectronicComponent;

//! One connection point of a component; its parent is the component's element.
class JORVAK_ELECTRONICS_EXPORT Terminal : public Jorvak::Element {
 public:
  explicit Terminal(const std::string &name);
  ~Terminal() override;

  void addConnectedTerminal(Terminal *t) { connectedTerminal.push_back(t); }
  void addConnectedBranch(Branch *b) { connectedBranch.push_back(b); }
  const std::vector<Terminal *> &getConnectedTerminals() const { return connectedTerminal; }
  const std::vector<Branch *> &getConnectedBranches() const { return connectedBranch; }
  //! Wired to more than two terminals (its own component's other one counted).
  bool isNode() const { return connectedTerminal.size() > 2; }
  int getFlag() const { return flag; }
  void setFlag(int f) { flag = f; }
  ElectronicComponent *getComponent() const { return component; }
  void setComponent(ElectronicComponent *c) { component = c; }

  //! On a node terminal: the branches that start here.
  std::vector<Branch *> buildBranches();
  //! Continues the walk of branch from the calling terminal along the chain.
  void findEndOfBranch(Terminal *caller, Branch *branch);

 private:
  std::vector<Terminal *> connectedTerminal;
  std::vector<Branch *> connectedBranch;
  ElectronicComponent *component{nullptr};
  // Search state: 0 not visited, 1 passed by a branch walk, 2 node waiting for its
  // branches, 4 node whose branches are built, -1 node reached by the spanning tree.
  int flag{0};
};

//! Wires two terminals to each other (no check: wiring twice lists each twice).
JORVAK_ELECTRONICS_EXPORT void connectTerminal(Terminal *a, Terminal *b);

class JORVAK_ELECTRONICS_EXPORT ElectronicComponent : public Jorvak::ModellingInterface {
 public:
  ElectronicComponent();
  ~ElectronicComponent() override;

  void addTerminal(const std::string &name);
  void addTerminal(Terminal *t);
  Terminal *getTerminal(const std::string &name, bool check = true);
  void buildListOfTerminals(std::vector<Terminal *> &list) const {
    list.insert(list.end(), terminal.begin(), terminal.end());
  }
  void connect(Branch *b, double vz_) {
    branch = b;
    vz = vz_;
  }
  Branch *getBranch() const { return branch; }
  double getOrientation() const { return vz; }

  void processModellList(std::vector<Jorvak::ModellingInterface *> &modellList, std::vector<Jorvak::Object *> &objectList,
                         std::vector<Jorvak::Link *> &linkList) override;

  virtual void updateCharge();
  virtual void updateCurrent();
  //! What the component adds to the inductance of its branch (only inductors do).
  virtual double getBranchInductance() const { return 0; }
  double evalCharge() {
    if (updQ) updateCharge();
    return Q;
  }
  double evalCurrent() {
    if (updI) updateCurrent();
    return I;
  }

 protected:
  //! The kernel element of the concrete component (the terminals' parent).
  virtual Jorvak::Element *element() = 0;

  std::vector<Terminal *> terminal;
  Branch *branch;
  double vz{0};
  double Q{0}, I{0};
  Jorvak::StaleFlag updQ, updI;  // stale by the evaluation clock or resetUpToDate
};

//! Plot features of the components' columns "Charge", "Current" and "Voltage" (switched in
//! code with setPlotFeature, under plotRecursive).
extern JORVAK_ELECTRONICS_EXPORT const Jorvak::PlotFeatureEnum charge;
extern JORVAK_ELECTRONICS_EXPORT const Jorvak::PlotFeatureEnum current;
extern JORVAK_ELECTRONICS_EXPORT const Jorvak::PlotFeatureEnum voltage;

//! The branch of every component that the analysis has not connected: no meshes, so charge
//! and current 0.
JORVAK_ELECTRONICS_EXPORT Branch *defaultBranch();

} // namespace JorvakElectronics

#endif
