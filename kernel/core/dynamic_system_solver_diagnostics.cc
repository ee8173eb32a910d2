// Diagnostics of the set-valued links: their status codes for the integrators and the dump
// of the matrices of the contact problem.
#include <fstream>

#include "kernel/core/dynamic_system_solver.h"
#include "matrix/matrix_writer.h"

using namespace talvix;
using namespace std;

namespace Jorvak {

namespace {
// v gets at least n entries; from then on the links write their codes straight into it.
void bindStatus(VecInt &v, int n, const VecInt &current, DynamicSystemSolver &sys,
                void (DynamicSystem::*rebind)(VecInt &)) {
  if (v.size() < n) v <<= VecInt(n, INIT, 0);
  if (current() != v() || current.size() != n) (sys.*rebind)(v);
}
} // namespace

void DynamicSystemSolver::getLinkStatus(VecInt &v) {
  bindStatus(v, LinkStatusSize, LinkStatus, *this, &DynamicSystem::updateLinkStatusRef);
  updateLinkStatus();
}

void DynamicSystemSolver::getLinkStatusReg(VecInt &v) {
  bindStatus(v, LinkStatusRegSize, LinkStatusReg, *this, &DynamicSystem::updateLinkStatusRegRef);
  updateLinkStatusReg();
}

void DynamicSystemSolver::dropContactMatrices() {
  const char *const fileName = "dump_matrices.asc";
  msg(Info) << "dropping contact matrices to file <" << fileName << ">" << endl;
  ofstream out(fileName, ios::trunc);
  if (!out) {
    msg(Warn) << "The contact matrices cannot be written: the file '" << fileName << "' cannot be opened." << endl;
    return;
  }
  const auto section = [&out](const char *title, const auto &quantity, int lineEnds) {
    out << title << endl << quantity;
    for (int i = 0; i < lineEnds; ++i) out << endl;
  };
  section("constraint functions g", evalg(), 3);
  section("mass matrix M", evalM(), 2);
  section("generalized force vector h", evalh(0), 2);
  section("generalized force directions W", evalW(0), 2);
  section("generalized force directions V", evalV(0), 2);
  section("mass action matrix G", evalG(), 2);
  section("vector wb", evalwb(), 3);
  section("constraint velocities gp", evalgd(), 2);
  section("non-holonomic part in gp; bc", bc, 2);
  section("non-holonomic part in gp; bi", bi, 2);
  section("Lagrange multipliers la", la, 2);
  section("Lagrange multipliers La", La, 2);
  out.close();
  if (!out) msg(Warn) << "The contact matrices could not be written completely to the file '" << fileName << "'." << endl;
}

} // namespace Jorvak
