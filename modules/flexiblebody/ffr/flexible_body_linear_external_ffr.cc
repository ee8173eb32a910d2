// The linear external FFR body: the reading of the finite-element files, the set-up of the
// shape integrals, the kinematics of its frames and nodes and its equations of motion.
#include "modules/flexiblebody/ffr/flexible_body_linear_external_ffr.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "kernel/numerics/epsroot.h"
#include "matrix/matrix_writer.h"
#include "kernel/utils/glimra_settings.h"
#include "modules/flexiblebody/ffr/small_products.h"
#include "modules/flexiblebody/node_frame.h"
#include "modules/flexiblebody/not_implemented.h"

using namespace std;
using namespace talvix;

namespace JorvakFlexibleBody {

// ---------------------------------------------------------------------------------------
// The lumped node.

FiniteElementLinearExternalLumpedNode::FiniteElementLinearExternalLumpedNode(const double &mass_, const Vec3 &u0_,
                                                                             Mat3xV phi_)
    : mass(mass_), u0(u0_), phi(std::move(phi_)) {}

FiniteElementLinearExternalLumpedNode::~FiniteElementLinearExternalLumpedNode() = default;

namespace {

// The noreturn attribute is what lets the getters below, which return references, end without a
// return statement. The call inside is qualified because this function hides the one of the same
// name in the enclosing namespace, and that one is the target here.
[[noreturn]] void notImplemented(const char *operation) {
  JorvakFlexibleBody::notImplemented(string("FiniteElementLinearExternalLumpedNode::") + operation);
}

} // namespace

const SymMat &FiniteElementLinearExternalLumpedNode::getM() const { notImplemented("getM"); }
const Vec &FiniteElementLinearExternalLumpedNode::geth() const { notImplemented("geth"); }
const SqrMat &FiniteElementLinearExternalLumpedNode::getdhdq() const { notImplemented("getdhdq"); }
const SqrMat &FiniteElementLinearExternalLumpedNode::getdhdu() const { notImplemented("getdhdu"); }
int FiniteElementLinearExternalLumpedNode::getqSize() const { notImplemented("getqSize"); }
int FiniteElementLinearExternalLumpedNode::getuSize() const { notImplemented("getuSize"); }
void FiniteElementLinearExternalLumpedNode::computeM(const Vec &) { notImplemented("computeM"); }
void FiniteElementLinearExternalLumpedNode::computeh(const Vec &, const Vec &) { notImplemented("computeh"); }
void FiniteElementLinearExternalLumpedNode::computedhdz(const Vec &, const Vec &) { notImplemented("computedhdz"); }
double FiniteElementLinearExternalLumpedNode::computeKineticEnergy(const Vec &, const Vec &) {
  notImplemented("computeKineticEnergy");
}
double FiniteElementLinearExternalLumpedNode::computeGravitationalEnergy(const Vec &) {
  notImplemented("computeGravitationalEnergy");
}
double FiniteElementLinearExternalLumpedNode::computeElasticEnergy(const Vec &) {
  notImplemented("computeElasticEnergy");
}

// ---------------------------------------------------------------------------------------
// Reading.

FlexibleBodyLinearExternalFFR::FlexibleBodyLinearExternalFFR(const string &name) : FlexibleBodyContinuum<Vec>(name) {
  // This frame carries the floating frame of reference. The overloads that take a Frame pointer
  // compute its pose, velocity and Jacobians from the first six coordinates alone. Body::addFrame
  // is named explicitly, since enableFramePlot adds node-bound frames through
  // NodeBasedBody::addFrame instead.
  ffrFrame = new Jorvak::Frame("FFR");
  Body::addFrame(ffrFrame);
}

FlexibleBodyLinearExternalFFR::~FlexibleBodyLinearExternalFFR() = default;

namespace {

// A text file read line by line; its errors name the file and the line.
class LineReader {
 public:
  // The stream is opened from the member and not from the parameter, which has been moved from by
  // then. This works because file is declared before in, and members are initialised in the order
  // of their declaration.
  explicit LineReader(string file_) : file(std::move(file_)), in(file) {
    if (!in) throw runtime_error("Can not open file " + file + ".");
  }
  bool next() {
    // Counted before the read, so fail() names the line just read, starting at 1.
    ++line;
    return static_cast<bool>(getline(in, text));
  }
  [[noreturn]] void fail(const string &what) const {
    throw runtime_error(file + ":" + to_string(line) + ": " + what);
  }
  // The finite numbers of the line (white space or, with commas, comma separated).
  vector<double> numbers(bool commas = false) const {
    // Works on a copy, so that replacing the commas leaves the stored line as it was read.
    string t = text;
    if (commas)
      for (char &c : t)
        if (c == ',') c = ' ';
    istringstream s(t);
    vector<double> v;
    string token;
    while (s >> token) {
      size_t used = 0;
      double x = 0;
      try {
        // stod stops quietly at the first character it cannot use, so the number of characters it
        // consumed is compared with the token length: "1.5x" consumes 3 of 4 and is refused. A
        // token without any number, or one out of range, throws, and used = 0 then leads to the
        // same refusal.
        x = stod(token, &used);
      } catch (const exception &) {
        used = 0;
      }
      if (used != token.size()) fail("'" + token + "' is not a number.");
      // stod also accepts texts such as "nan" and "inf", which would otherwise spread through the
      // mass and stiffness sums.
      if (!std::isfinite(x)) fail("'" + token + "' is not a finite number.");
      v.push_back(x);
    }
    return v;
  }
  const string file;
  int line{0};

 private:
  ifstream in;
  string text;
};

} // namespace

// The order of the four files matters. u0.dat fixes the number of nodes n, and the masses, the
// mode rows and the node numbers of the stiffness entries are checked against it. The full mode
// and stiffness matrices are only stored here; init reduces them to the nf modes in use.
void FlexibleBodyLinearExternalFFR::readFEMData(const string &directory, bool millimetreTonneUnits, bool verbose) {
  msg(Info) << "Reading FEM-Data" << endl;
  // One factor serves three quantities: lengths are divided by it (mm to m), while masses (t to
  // kg) and stiffnesses (N/mm to N/m) are multiplied by it. So 250 mm becomes 0.25 m and 0.002 t
  // becomes 2 kg. The mode shapes are stored unscaled.
  const double f = millimetreTonneUnits ? 1000 : 1;
  try {
    {
      LineReader r(directory + "/u0.dat");
      // Emptied first, so that a second reading replaces the nodes and does not append to them.
      u0.clear();
      while (r.next()) {
        const vector<double> v = r.numbers();
        if (v.size() > 3) r.fail("a node has three coordinates, not " + to_string(v.size()) + ".");
        Vec3 x;
        for (size_t a = 0; a < v.size(); ++a) x(static_cast<int>(a)) = v[a] / f;
        u0.push_back(x);
      }
      numOfElements = static_cast<int>(u0.size());
      msg(Info) << "The number of nodes is " << numOfElements << endl;
      if (verbose) {
        msg(Info) << "... with the following initial positions" << endl;
        for (int i = 0; i < numOfElements; ++i) msg(Info) << i << ". " << u0[i] << endl;
      }
    }
    const int n = numOfElements;
    {
      LineReader r(directory + "/mij.dat");
      vector<double> m;
      // The masses are taken in reading order whatever the line breaks, so one per line and all on
      // one line are both accepted. Only the total count must equal the number of nodes.
      while (r.next())
        for (double x : r.numbers()) m.push_back(x * f);
      if (static_cast<int>(m.size()) != n)
        throw runtime_error(r.file + ": " + to_string(m.size()) + " masses for " + to_string(n) + " nodes.");
      mij <<= Vec(n);
      double total = 0;
      for (int i = 0; i < n; ++i) {
        mij(i) = m[i];
        total += m[i];
      }
      msg(Info) << "The total mass is " << total << " [kg]" << endl;
      if (verbose) msg(Info) << "The lumped masses are: " << mij << endl;
    }
    {
      LineReader r(directory + "/modeShapeMatrix.dat");
      vector<vector<double>> rows;
      while (r.next()) {
        vector<double> v = r.numbers();
        // The first line fixes the number of modes, and every later line must have as many values.
        // Row 3·i + a belongs to node i and direction a, both counted from 0.
        if (rows.empty()) modesInFile = static_cast<int>(v.size());
        if (static_cast<int>(v.size()) != modesInFile)
          r.fail(to_string(v.size()) + " values; the first line has " + to_string(modesInFile) + ".");
        // Tested before the row is stored, so the error names the first surplus line. Too few
        // lines can only be noticed after the loop, and that error names the file alone.
        if (static_cast<int>(rows.size()) == 3 * n) r.fail("more than 3·" + to_string(n) + " lines.");
        rows.push_back(std::move(v));
      }
      if (static_cast<int>(rows.size()) != 3 * n)
        throw runtime_error(r.file + ": " + to_string(rows.size()) + " lines; 3·" + to_string(n) +
                            " (one per node and direction) are needed.");
      phi_full <<= Mat(3 * n, modesInFile);
      for (int i = 0; i < 3 * n; ++i)
        for (int j = 0; j < modesInFile; ++j) phi_full(i, j) = rows[i][j];
    }
    {
      LineReader r(directory + "/stiffnessMatrix.dat");
      // The file may list only some of the entries. Those it does not mention keep the value the
      // matrix was constructed with.
      K_full <<= SymMat(3 * n);
      while (r.next()) {
        const vector<double> v = r.numbers(true);
        if (v.empty()) continue;
        if (v.size() < 5) r.fail("an entry is 'rowNode, rowDof, colNode, colDof, value'.");
        for (int k = 0; k < 4; ++k) {
          // Positions 0 and 2 hold node numbers from 1 to n, positions 1 and 3 hold directions
          // from 1 to 3. Comparing with floor refuses a value such as 1.5, which the cast to int
          // below would silently truncate.
          const int limit = k % 2 == 0 ? n : 3;
          if (v[k] != std::floor(v[k]) || v[k] < 1 || v[k] > limit)
            r.fail(string(k % 2 == 0 ? "node number " : "degree of freedom ") + "out of 1 … " + to_string(limit) + ".");
        }
        // Turns the 1-based pair into a 0-based index: 3·(node − 1) + (dof − 1) = 3·node + dof −
        // 4. Node 2 with direction 3 gives 6 + 3 − 4 = 5, the last row of the second node.
        const int row = static_cast<int>(3 * v[0] + v[1] - 4), col = static_cast<int>(3 * v[2] + v[3] - 4);
        // The storage is symmetric, so an entry given for one triangle also serves the mirrored
        // place. Entries are assigned and not summed: a repeated pair keeps its last value.
        K_full(row, col) = v[4] * f;
      }
    }
  } catch (const runtime_error &e) {
    // Errors raised while reading, with their file and line, are passed on through throwError
    // under the name of this method.
    throwError(string("(FlexibleBodyLinearExternalFFR::readFEMData): ") + e.what());
  }
  // The file just read may hold fewer modes than nf, so calcSize has to run again before a size is
  // used.
  updSize = true;
}

void FlexibleBodyLinearExternalFFR::enableFramePlot(double size, const vector<int> &nodes) {
  // An empty list stands for every node, which needs numOfElements; call this after readFEMData in
  // that case. Node numbers start at 1, as in nodeNumbers.
  vector<int> list = nodes;
  if (list.empty())
    for (int i = 1; i <= numOfElements; ++i) list.push_back(i);
  for (int k : list) {
    auto *frame = new NodeFrame("RefFrame" + to_string(k), k);
    NodeBasedBody::addFrame(frame);
    Jorvak::GlimraFrame settings(size, 1, Vec3({-1, 1, 1}), 0, 0, 0);
    frame->setGlimraFrame(settings.createGlimra());
  }
}

// ---------------------------------------------------------------------------------------
// Set-up.

void FlexibleBodyLinearExternalFFR::calcSize() {
  // Fewer modes in the file than asked: all of them, decided before any size is taken.
  if (nf > modesInFile) {
    // phi is later filled from the first nf columns of phi_full, so nf must not exceed the columns
    // that were read. With nf = 10 and 4 modes in the file, nf becomes 4 and the body has 10
    // coordinates.
    msg(Warn) << "only able to use nf=" << modesInFile << " modes" << endl;
    nf = modesInFile;
  }
  nq = nu = nf + 6;
  numberOfNodes = numOfElements;
  updSize = false;
}

void FlexibleBodyLinearExternalFFR::calcqSize() {
  if (updSize) calcSize();
  qSize = nf + 6;
}

void FlexibleBodyLinearExternalFFR::calcuSize(int j) {
  if (updSize) calcSize();
  uSize[j] = nf + 6;
}

void FlexibleBodyLinearExternalFFR::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == preInit) {
    if (updSize) calcSize();
    qSize = uSize[0] = uSize[1] = nf + 6;
    // Node numbers are the 0-based element index plus 1. Methods that take a node number go
    // through nodeMap to the index, and those that take an index go through nodeNumbers to the
    // number, so the two must not be mixed.
    vector<int> numbers(numOfElements);
    for (int i = 0; i < numOfElements; ++i) numbers[i] = i + 1;
    nodeNumbers = numbers;
  } else if (stage == unknownStage) {
    // The steps of this stage depend on each other: phi is cut to nf columns first, the lumped
    // nodes are built from phi, the shape integrals sum over those nodes, and initM reads the
    // integrals.
    const int n = numOfElements;
    phi <<= Mat(3 * n, nf);
    for (int i = 0; i < 3 * n; ++i)
      for (int j = 0; j < nf; ++j) phi(i, j) = phi_full(i, j);
    I_ThetaF_bar <<= Mat(3, nf);
    // K_gen has the size of the whole coordinate vector, but only its elastic block is filled with
    // Φᵀ·K·Φ. The rows of the six rigid-body coordinates stay zero, so a rigid motion produces no
    // elastic force or energy.
    K_gen <<= SymMat(nf + 6);
    for (int a = 0; a < nf; ++a)
      for (int b = 0; b <= a; ++b) {
        double s = 0;
        for (int i = 0; i < 3 * n; ++i) {
          // Skips the inner loop over 3n columns when its factor is zero, which changes no result
          // but saves time for sparse mode shapes.
          if (phi(i, a) == 0) continue;
          for (int k = 0; k < 3 * n; ++k) s += phi(i, a) * K_full(i, k) * phi(k, b);
        }
        K_gen(6 + a, 6 + b) = s;
      }
    // The nodes are held by raw pointers. Deleting the old ones before rebuilding keeps a repeated
    // pass from leaking them and from counting every mass twice.
    for (auto *e : discretization) delete e;
    discretization.clear();
    for (int i = 0; i < n; ++i) {
      Mat3xV block(nf);
      for (int a = 0; a < 3; ++a)
        for (int j = 0; j < nf; ++j) block(a, j) = phi(3 * i + a, j);
      addElement(new FiniteElementLinearExternalLumpedNode(mij(i), u0[i], std::move(block)));
    }
    computeShapeIntegrals();
    initM();
    // Before the state is bound (no q yet) A, G and Qv wait for their first use.
    Qv <<= Vec(nf + 6);
    updAG = updQv = true;
    // updateAGbarGbardot and updateQv index q and u up to nf + 5, so they run here only once q has
    // its full size. Otherwise the two flags just set make the first user compute the values.
    if (q.size() == nf + 6) {
      updateAGbarGbardot();
      initQv();
    }
  }
  FlexibleBodyContinuum<Vec>::init(stage, config);
}

void FlexibleBodyLinearExternalFFR::computeShapeIntegrals() {
  // All integrals are reset because the loop over the nodes only adds to them.
  I_1 = Vec3();
  I_kl = SymMat3();
  S_bar <<= Mat(3, nf);
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      S_kl_bar[a][b] <<= Mat(nf, nf);
      I_kl_bar[a][b] <<= RowVec(nf);
    }
  for (int k = 0; k < numOfElements; ++k) {
    const auto &e = node(k);
    const double m = e.mass;
    for (int a = 0; a < 3; ++a) {
      I_1(a) += m * e.u0(a);
      // Symmetric matrix: only the entries with b ≤ a are summed, since adding both (a, b) and (b,
      // a) into shared storage would double the products.
      for (int b = 0; b <= a; ++b) I_kl(a, b) += m * e.u0(a) * e.u0(b);
      for (int c = 0; c < nf; ++c) S_bar(a, c) += m * e.phi(a, c);
      for (int b = 0; b < 3; ++b)
        for (int r = 0; r < nf; ++r) {
          // The first index belongs to the undeformed position and the second to the mode shape,
          // so [a][b] and [b][a] differ in general. updateM uses both orders.
          I_kl_bar[a][b](r) += m * e.u0(a) * e.phi(b, r);
          for (int c = 0; c < nf; ++c) S_kl_bar[a][b](r, c) += m * e.phi(a, r) * e.phi(b, c);
        }
    }
  }
}

void FlexibleBodyLinearExternalFFR::initM() {
  totalMass = 0;
  for (int k = 0; k < numOfElements; ++k) totalMass += node(k).mass;
  // M_FF is the sum of m·Φᵀ·Φ over the nodes, the trace over the three directions of S_kl_bar. It
  // does not depend on q, so it is formed once and only added in updateM.
  M_FF <<= SymMat(nf);
  for (int r = 0; r < nf; ++r)
    for (int c = 0; c <= r; ++c) M_FF(r, c) = S_kl_bar[0][0](r, c) + S_kl_bar[1][1](r, c) + S_kl_bar[2][2](r, c);
}

void FlexibleBodyLinearExternalFFR::initQv() {
  Qv <<= Vec(nf + 6);
  updateQv();
}

void FlexibleBodyLinearExternalFFR::resetUpToDate() {
  FlexibleBodyContinuum<Vec>::resetUpToDate();
  // Everything derived from q and u counts as stale from here on. A, G_bar and G_bar_Dot share one
  // flag and Qv has its own, since h may need Qv while the kinematics need only the first.
  updAG = updQv = true;
}

// ---------------------------------------------------------------------------------------
// Kinematics.

namespace {

using namespace SmallProducts;

SqrMat3 times(const SqrMat3 &A, const SqrMat3 &B) {
  SqrMat3 C(NONINIT);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) C(i, j) = A(i, 0) * B(0, j) + A(i, 1) * B(1, j) + A(i, 2) * B(2, j);
  return C;
}

} // namespace

// A is the product of the rotations about x by α, y by β and z by γ, and takes body axes to the
// axes of R. G_bar turns the angle rates into the angular velocity in body axes. Its determinant
// is cos β, so at β = ±90° the first and third rotation axes coincide and the angles no longer
// describe every rotation rate.
void FlexibleBodyLinearExternalFFR::updateAGbarGbardot() {
  const double ca = cos(q(3)), sa = sin(q(3)), cb = cos(q(4)), sb = sin(q(4)), cg = cos(q(5)), sg = sin(q(5));
  const double bd = u(4), gd = u(5);
  A(0, 0) = cb * cg;
  A(0, 1) = -cb * sg;
  A(0, 2) = sb;
  A(1, 0) = ca * sg + sa * sb * cg;
  A(1, 1) = ca * cg - sa * sb * sg;
  A(1, 2) = -sa * cb;
  A(2, 0) = sa * sg - ca * sb * cg;
  A(2, 1) = sa * cg + ca * sb * sg;
  A(2, 2) = ca * cb;
  // Reset to zero because only the entries that differ from zero are assigned below; the same
  // holds for G_bar_Dot.
  G_bar = SqrMat3();
  G_bar(0, 0) = cb * cg;
  G_bar(0, 1) = sg;
  G_bar(1, 0) = -cb * sg;
  G_bar(1, 1) = cg;
  G_bar(2, 0) = sb;
  G_bar(2, 2) = 1;
  // The time derivative of G_bar by the chain rule. The rate of α does not appear because G_bar
  // depends on β and γ only.
  G_bar_Dot = SqrMat3();
  G_bar_Dot(0, 0) = -sb * cg * bd - cb * sg * gd;
  G_bar_Dot(0, 1) = cg * gd;
  G_bar_Dot(1, 0) = sb * sg * bd - cb * cg * gd;
  G_bar_Dot(1, 1) = -sg * gd;
  G_bar_Dot(2, 0) = cb * bd;
  if (msgAct(Debug))
    msg(Debug) << "cosbeta" << cb << "\n\n"
               << "cosgamma" << cg << "\n\n"
               << "A" << A << "\n\n"
               << "G_bar" << G_bar << "\n\n"
               << "G_bar_Dot" << G_bar_Dot << "\n\n"
               << flush;
  updAG = false;
}

void FlexibleBodyLinearExternalFFR::requireFixedFrameOfReference() {
  // The velocity formulas below contain no term from a motion of R, so a moving R would give wrong
  // results without notice. The tolerance epsroot keeps rounding noise from raising the error.
  const Vec3 &v = R->evalVelocity();
  if (std::sqrt(v(0) * v(0) + v(1) * v(1) + v(2) * v(2)) > Jorvak::epsroot)
    throwError("Only absolute description of FFR-bodies possible (right now)!");
}

void FlexibleBodyLinearExternalFFR::updatePositions(Jorvak::Frame *frame) {
  requireFixedFrameOfReference();
  if (updAG) updateAGbarGbardot();
  const SqrMat3 &AR = R->evalOrientation();
  frame->setOrientation(times(AR, A));
  frame->setPosition(R->evalPosition() + times(AR, Vec3({q(0), q(1), q(2)})));
}

void FlexibleBodyLinearExternalFFR::updateVelocities(Jorvak::Frame *frame) {
  requireFixedFrameOfReference();
  if (updAG) updateAGbarGbardot();
  const SqrMat3 &AR = R->evalOrientation();
  frame->setVelocity(times(AR, Vec3({u(0), u(1), u(2)})));
  // G_bar times the angle rates is the angular velocity in body axes. A takes it to the axes of R
  // and AR to the world.
  frame->setAngularVelocity(times(times(AR, A), times(G_bar, Vec3({u(3), u(4), u(5)}))));
}

void FlexibleBodyLinearExternalFFR::updateJacobians(Jorvak::Frame *frame, int) {
  if (updAG) updateAGbarGbardot();
  const SqrMat3 &AR = R->evalOrientation();
  const SqrMat3 AG = times(times(AR, A), G_bar);
  Mat3xV &JP = frame->getJacobianOfTranslation(0, false);
  Mat3xV &JR = frame->getJacobianOfRotation(0, false);
  // Columns not written below must be zero: those of coordinates before this body's own, and the
  // elastic ones, since the floating frame follows the rigid coordinates only.
  for (int k = 0; k < JP.cols(); ++k)
    for (int a = 0; a < 3; ++a) JP(a, k) = JR(a, k) = 0;
  // The body's own nf + 6 columns are the last ones. With 20 columns and nf = 4 they start at
  // column 10.
  const int off = JP.cols() - (nf + 6);
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      JP(a, off + b) = AR(a, b);
      JR(a, off + 3 + b) = AG(a, b);
    }
}

void FlexibleBodyLinearExternalFFR::updateAccelerations(Jorvak::Frame *) {
  notImplemented(*this, "FlexibleBodyLinearExternalFFR::updateAccelerations(", "!");
}

void FlexibleBodyLinearExternalFFR::updateGyroscopicAccelerations(Jorvak::Frame *) {
  notImplemented(*this, "FlexibleBodyLinearExternalFFR::updateGyroscopicAccelerations(", "!");
}

void FlexibleBodyLinearExternalFFR::updateAccelerations(int) {
  notImplemented(*this, "FlexibleBodyLinearExternalFFR::updateAccelerations");
}

void FlexibleBodyLinearExternalFFR::updateGyroscopicAccelerations(int) {
  notImplemented(*this, "FlexibleBodyLinearExternalFFR::updateGyroscopicAccelerations");
}

void FlexibleBodyLinearExternalFFR::GlobalVectorContribution(int, const Vec &, Vec &) {
  notImplemented(*this, "FlexibleBodyLinearExternalFFR::GlobalVectorContribution(", "!");
}

void FlexibleBodyLinearExternalFFR::GlobalMatrixContribution(int, const Mat &, Mat &) {
  notImplemented(*this, "FlexibleBodyLinearExternalFFR::GlobalMatrixContribution(", "!");
}

void FlexibleBodyLinearExternalFFR::GlobalMatrixContribution(int, const SymMat &, SymMat &) {
  notImplemented(*this, "FlexibleBodyLinearExternalFFR::GlobalMatrixContribution(", "!");
}

double FlexibleBodyLinearExternalFFR::getLength() const {
  notImplemented(*this, "FlexibleBodyLinearExternalFFR::getLength(", "!");
}

Vec3 FlexibleBodyLinearExternalFFR::getModeShapeVector(int nodeNumber, int mode) const {
  const auto &e = node(nodeMap[nodeNumber]);
  return Vec3({e.phi(0, mode), e.phi(1, mode), e.phi(2, mode)});
}

// The position in body axes, u0 + Φ·q_f. With u0 = (1, 0, 0), one mode (0, 0, 1) at this node and
// q(6) = 0.01 it gives (1, 0, 0.01).
Vec3 FlexibleBodyLinearExternalFFR::evalLocalPosition(int nodeNumber) {
  const auto &e = node(nodeMap[nodeNumber]);
  Vec3 r = e.u0;
  for (int c = 0; c < nf; ++c)
    for (int a = 0; a < 3; ++a) r(a) += e.phi(a, c) * q(6 + c);
  return r;
}

// Takes the 0-based index i, and both matrices must have nf + 6 columns. Every entry is assigned,
// so they need not be cleared beforehand. The results are in the axes of R; the callers multiply
// by its orientation.
void FlexibleBodyLinearExternalFFR::nodeJacobians(int i, Mat3xV &JP, Mat3xV &JR) {
  if (updAG) updateAGbarGbardot();
  const auto &e = node(i);
  const Vec3 ub = evalLocalPosition(nodeNumbers[i]);
  // −A·ũ·G, column by column: A·(G_c × ū) with G_c column c of G.
  for (int c = 0; c < 3; ++c) {
    const Vec3 g({G_bar(0, c), G_bar(1, c), G_bar(2, c)});
    const Vec3 col = times(A, cross(g, ub));
    const Vec3 rot = times(A, g);
    for (int a = 0; a < 3; ++a) {
      JP(a, c) = a == c ? 1 : 0;
      JR(a, c) = 0;
      JP(a, 3 + c) = col(a);
      JR(a, 3 + c) = rot(a);
    }
  }
  for (int c = 0; c < nf; ++c) {
    const Vec3 col = times(A, Vec3({e.phi(0, c), e.phi(1, c), e.phi(2, c)}));
    for (int a = 0; a < 3; ++a) {
      JP(a, 6 + c) = col(a);
      // A lumped node has no rotational mode shape, so the elastic coordinates do not turn it. For
      // the same reason every node gets the orientation of the floating frame in updatePositions.
      JR(a, 6 + c) = 0;
    }
  }
}

void FlexibleBodyLinearExternalFFR::updatePositions(int i) {
  if (updAG) updateAGbarGbardot();
  const SqrMat3 &AR = R->evalOrientation();
  const Vec3 x = times(A, evalLocalPosition(nodeNumbers[i]));
  nodalPositions[i] = R->evalPosition() + times(AR, Vec3({q(0) + x(0), q(1) + x(1), q(2) + x(2)}));
  nodalOrientations[i] = times(AR, A);
  // The displacement is the elastic part Φ·q_f alone, in body axes, without u0 and without the
  // rigid motion.
  Vec3 d;
  const auto &e = node(i);
  for (int c = 0; c < nf; ++c)
    for (int a = 0; a < 3; ++a) d(a) += e.phi(a, c) * q(6 + c);
  nodalDisplacements[i] = d;
  updNodalPos[i] = false;
}

void FlexibleBodyLinearExternalFFR::updateVelocities(int i) {
  // The velocities are formed as J·u from the same nodal Jacobians that updateJacobians publishes,
  // so the two cannot drift apart when one is changed.
  Mat3xV JP(nf + 6), JR(nf + 6);
  nodeJacobians(i, JP, JR);
  Vec3 v, w;
  for (int k = 0; k < nf + 6; ++k)
    for (int a = 0; a < 3; ++a) {
      v(a) += JP(a, k) * u(k);
      w(a) += JR(a, k) * u(k);
    }
  const SqrMat3 &AR = R->evalOrientation();
  nodalVelocities[i] = times(AR, v);
  nodalAngularVelocities[i] = times(AR, w);
  updNodalVel[i] = false;
}

void FlexibleBodyLinearExternalFFR::updateJacobians(int i, int j) {
  Mat3xV JP(nf + 6), JR(nf + 6);
  nodeJacobians(i, JP, JR);
  const SqrMat3 &AR = R->evalOrientation();
  Mat3xV &P = nodalJacobiansOfTranslation[j][i];
  Mat3xV &Q = nodalJacobiansOfRotation[j][i];
  // Only the last nf + 6 columns are written, because the body's own coordinates stand at the end;
  // the columns before them are left alone.
  const int off = P.cols() - (nf + 6);
  for (int k = 0; k < nf + 6; ++k)
    for (int a = 0; a < 3; ++a) {
      P(a, off + k) = AR(a, 0) * JP(0, k) + AR(a, 1) * JP(1, k) + AR(a, 2) * JP(2, k);
      Q(a, off + k) = AR(a, 0) * JR(0, k) + AR(a, 1) * JR(1, k) + AR(a, 2) * JR(2, k);
    }
  updNodalJac[j][i] = false;
}

// ---------------------------------------------------------------------------------------
// Equations of motion.

void FlexibleBodyLinearExternalFFR::updateM() {
  if (updAG) updateAGbarGbardot();
  const int off = M.size() - (nf + 6);
  // c = I_1 + S̄·qf and the second moments J_ab of the deformed body.
  Vec3 c = I_1;
  for (int a = 0; a < 3; ++a)
    for (int k = 0; k < nf; ++k) c(a) += S_bar(a, k) * q(6 + k);
  double J[3][3];
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b <= a; ++b) {
      // The second moment of the deformed body, Σ m·ū_a·ū_b with ū = u0 + Φ·q_f, multiplied out
      // into a constant, a linear and a quadratic part in q_f. This replaces a loop over all nodes
      // by sums over the modes.
      double s = I_kl(a, b);
      for (int k = 0; k < nf; ++k) {
        s += (I_kl_bar[a][b](k) + I_kl_bar[b][a](k)) * q(6 + k);
        for (int l = 0; l < nf; ++l) s += q(6 + k) * S_kl_bar[a][b](k, l) * q(6 + l);
      }
      J[a][b] = J[b][a] = s;
    }
  // The inertia tensor from the second moments: each diagonal entry sums the two other axes, the
  // off-diagonal ones change sign. A mass of 2 at (1, 0, 0) has J[0][0] = 2 and gives the diagonal
  // (0, 2, 2).
  I_ThetaTheta_bar(0, 0) = J[1][1] + J[2][2];
  I_ThetaTheta_bar(1, 1) = J[2][2] + J[0][0];
  I_ThetaTheta_bar(2, 2) = J[0][0] + J[1][1];
  I_ThetaTheta_bar(1, 0) = -J[1][0];
  I_ThetaTheta_bar(2, 0) = -J[2][0];
  I_ThetaTheta_bar(2, 1) = -J[2][1];
  // M_RΘ = −A·c̃·G: column b is A·(G_b × c)... = −A·(c × G_b).
  for (int b = 0; b < 3; ++b) {
    const Vec3 g({G_bar(0, b), G_bar(1, b), G_bar(2, b)});
    const Vec3 col = times(A, cross(g, c));
    // M is added to, and in each block only places with row ≥ column are written; in symmetric
    // storage, adding the mirrored entry too would double it. With A and G_bar equal to the
    // identity and c = (1, 0, 0), the third angle (b = 2) gives (0, 0, 1) × (1, 0, 0) = (0, 1, 0),
    // so it couples with the y translation.
    for (int a = 0; a < 3; ++a) M(off + 3 + b, off + a) += col(a);
  }
  for (int a = 0; a < 3; ++a) M(off + a, off + a) += totalMass;
  // M_ΘΘ = Gᵀ·I·G.
  SqrMat3 IG;
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b)
      for (int k = 0; k < 3; ++k) IG(a, b) += I_ThetaTheta_bar(a, k) * G_bar(k, b);
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b <= a; ++b) {
      double s = 0;
      for (int k = 0; k < 3; ++k) s += G_bar(k, a) * IG(k, b);
      M(off + 3 + a, off + 3 + b) += s;
    }
  // Ī_ΘF row a = (Ī[b][c] − Ī[c][b]) + qfᵀ·(S̄[b][c] − S̄[c][b]), (a, b, c) cyclic.
  for (int a = 0; a < 3; ++a) {
    const int b = (a + 1) % 3, cc = (a + 2) % 3;
    for (int k = 0; k < nf; ++k) {
      double s = I_kl_bar[b][cc](k) - I_kl_bar[cc][b](k);
      for (int l = 0; l < nf; ++l) s += q(6 + l) * (S_kl_bar[b][cc](l, k) - S_kl_bar[cc][b](l, k));
      I_ThetaF_bar(a, k) = s;
    }
  }
  for (int k = 0; k < nf; ++k) {
    for (int a = 0; a < 3; ++a) {
      double rf = 0, tf = 0;
      for (int b = 0; b < 3; ++b) {
        rf += A(a, b) * S_bar(b, k);
        tf += G_bar(b, a) * I_ThetaF_bar(b, k);
      }
      M(off + 6 + k, off + a) += rf;
      M(off + 6 + k, off + 3 + a) += tf;
    }
    for (int l = 0; l <= k; ++l) M(off + 6 + k, off + 6 + l) += M_FF(k, l);
  }
}

// The velocity-dependent forces of Lagrange's equations for the lumped masses:
// Qv = −Σ m·Jᵀ·(J̇·u), J the node's Jacobian in the frame of reference, with
// J̇·u = A·(ω̄ × (ω̄ × ū) + 2·ω̄ × Φ·u_f + (Ġ·θ̇) × ū), ω̄ = G·θ̇.
void FlexibleBodyLinearExternalFFR::updateQv() {
  if (updAG) updateAGbarGbardot();
  const Vec3 th({u(3), u(4), u(5)});
  // om is ω̄ and dom is Ġ·θ̇, the part of the angular acceleration that remains when the second
  // derivatives of the angles are zero.
  const Vec3 om = times(G_bar, th), dom = times(G_bar_Dot, th);
  for (int i = 0; i < nf + 6; ++i) Qv(i) = 0;
  Vec3 QT, QR;
  for (int k = 0; k < numOfElements; ++k) {
    const auto &e = node(k);
    Vec3 ub = e.u0, Phiu;
    for (int c = 0; c < nf; ++c)
      for (int a = 0; a < 3; ++a) {
        ub(a) += e.phi(a, c) * q(6 + c);
        Phiu(a) += e.phi(a, c) * u(6 + c);
      }
    // Centrifugal, Coriolis and Ġ terms in body axes. For ω̄ = (0, 0, 2), ū = (0.5, 0, 0) and no
    // elastic motion b = (−2, 0, 0); a mass of 3 then adds (6, 0, 0) to QT, pointing away from the
    // axis.
    const Vec3 b = cross(om, cross(om, ub)) + cross(om, Phiu) * 2.0 + cross(dom, ub);
    // Jᵀ in body axes: translation A·b, rotation Gᵀ·(ū × b), modes Φᵀ·b.
    QT = QT - b * e.mass;
    QR = QR - cross(ub, b) * e.mass;
    for (int c = 0; c < nf; ++c) Qv(6 + c) -= e.mass * (e.phi(0, c) * b(0) + e.phi(1, c) * b(1) + e.phi(2, c) * b(2));
  }
  // The sum over the nodes is kept in body axes and turned once at the end, which spares a
  // rotation for each node.
  const Vec3 t = times(A, QT);
  for (int a = 0; a < 3; ++a) {
    Qv(a) = t(a);
    Qv(3 + a) = G_bar(0, a) * QR(0) + G_bar(1, a) * QR(1) + G_bar(2, a) * QR(2);
  }
  updQv = false;
}

void FlexibleBodyLinearExternalFFR::updateh(int j) {
  // Qv depends on q and u but not on j, so it is computed once and reused until resetUpToDate
  // marks it stale.
  if (updQv) updateQv();
  // Added: the links of the body's groups have added their forces already.
  const int off = h[j].size() - (nf + 6);
  for (int r = 0; r < nf + 6; ++r) {
    double s = Qv(r);
    for (int k = 0; k < nf + 6; ++k) s -= K_gen(r, k) * q(k);
    h[j](off + r) += s;
  }
  // Checked after the addition, so a value that is not finite is caught whether it came from this
  // body or from the forces added earlier.
  requireFinite(h[j], "generalized force vector h");
}

double FlexibleBodyLinearExternalFFR::computeKineticEnergy() {
  const SymMat &MM = evalM();
  // Only the trailing nf + 6 block of the mass matrix goes with the u of this body. K_gen below is
  // already of that size and needs no offset.
  const int off = MM.size() - (nf + 6);
  double T = 0;
  for (int r = 0; r < nf + 6; ++r)
    for (int k = 0; k < nf + 6; ++k) T += u(r) * MM(off + r, off + k) * u(k);
  return 0.5 * T;
}

double FlexibleBodyLinearExternalFFR::computePotentialEnergy() {
  double V = 0;
  for (int r = 0; r < nf + 6; ++r)
    for (int k = 0; k < nf + 6; ++k) V += q(r) * K_gen(r, k) * q(k);
  return 0.5 * V;
}

} // namespace JorvakFlexibleBody
