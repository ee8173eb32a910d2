/*
 * Lets a circuit component own its terminals and read its charge and current from the branch it is
 * connected to. A component starts on a shared dummy branch and stays there until connect gives it
 * a real one with its orientation vz. Values are pulled on demand: a stale component first
 * refreshes a stale branch, then stores the branch's value times vz.
 */
#include "modules/electronics/component.h"

#include <stdexcept>

#include "kernel/core/owned.h"
#include "modules/electronics/branch_mesh.h"

namespace JorvakElectronics {

const Jorvak::PlotFeatureEnum charge;
const Jorvak::PlotFeatureEnum current;
const Jorvak::PlotFeatureEnum voltage;

// One static instance serves all components, so comparing a component's branch with this pointer
// tells whether the analysis has connected it.
Branch *defaultBranch() {
  static Branch dummy("Dummy");
  return &dummy;
}

Terminal::Terminal(const std::string &name) : Element(name) {}
Terminal::~Terminal() = default;

void connectTerminal(Terminal *a, Terminal *b) {
  a->addConnectedTerminal(b);
  b->addConnectedTerminal(a);
}

ElectronicComponent::ElectronicComponent() : branch(defaultBranch()) {}

ElectronicComponent::~ElectronicComponent() {
  for (auto *t : terminal) delete t;
}

void ElectronicComponent::addTerminal(const std::string &name) {
  if (name.empty()) throw std::runtime_error("A empty object name is not allowed!");
  addTerminal(new Terminal(name));
}

void ElectronicComponent::addTerminal(Terminal *t) {
  // Refused before anything changes: the caller keeps the terminal.
  Jorvak::refuseNull(element(), t, "terminal");
  if (t->getName().empty()) throw std::runtime_error("A empty object name is not allowed!");
  if (getTerminal(t->getName(), false))
    msg(Error) << "The Component " << getName() << " can only comprise one Object by the name " << t->getName() << "!"
               << std::endl;
  // One terminal of two components, or twice of one, would be deleted twice.
  Jorvak::installAppended(terminal, t, element(), nullptr, "terminal");
  t->setComponent(this);
}

Terminal *ElectronicComponent::getTerminal(const std::string &name, bool check) {
  for (auto *t : terminal)
    if (t->getName() == name) return t;
  if (check) msg(Error) << "The Component " << getName() << " comprises no terminal " << name << "!" << std::endl;
  return nullptr;
}

// The orientation turns the branch's value into the component's own direction: with vz = -1, a
// branch charge of 2 reads as -2 here.
void ElectronicComponent::updateCharge() {
  if (branch->isChargeStale()) branch->updateCharge();
  Q = branch->getCharge() * vz;
  updQ = false;
}

void ElectronicComponent::updateCurrent() {
  if (branch->isCurrentStale()) branch->updateCurrent();
  I = branch->getCurrent() * vz;
  updI = false;
}

} // namespace JorvakElectronics
