/*
 * Links the generalized coordinates of rigid bodies: relative position and velocity are sums over
 * the bodies weighted by ratio, and the resulting force acts on each body and in reverse on a
 * support frame. With n bodies, the arrays P, F, M, RF, RM, h, W and V hold the support side at
 * index i and the body side at n + i. init sizes them in preInit and fills the points of
 * application in unknownStage. For j = 0 the force enters h and W through the relative Jacobians,
 * for other j through the frames. DualRigidBodyLink supplies one or two bodies and their ratios.
 */
#include "kernel/links/rigid_body_link.h"

#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/bodies/frame.h"
#include "kernel/bodies/rigid_body.h"
#include "kernel/core/namespace.h"
#include "kernel/core/system_membership.h"
#include "kernel/core/views.h"
#include "kernel/core/xml_util.h"
#include "xmlhelper/dom.h"

using namespace talvix;

namespace Jorvak {

RigidBodyLink::RigidBodyLink(const std::string &name) : MechanicalLink(name) {}

RigidBodyLink::~RigidBodyLink() = default;

void RigidBodyLink::setDynamicSystemSolver(DynamicSystemSolver *sys) {
  MechanicalLink::setDynamicSystemSolver(sys);
  // preInit creates the frames in C and hands them the solver itself, so this loop reaches only
  // frames that already exist.
  for (auto &c : C) c->setDynamicSystemSolver(sys);
}

void RigidBodyLink::initializeUsingXML(xercesc::DOMElement *element) {
  MechanicalLink::initializeUsingXML(element);
  if (auto *e = Plexary::wrapElement(element)->getFirstElementChildNamed(jorvakNamespace % "supportFrame")) {
    auto w = Plexary::wrapElement(e);
    // Only the path is kept, because the frame is looked up later, in resolveStringRef. An empty
    // path leaves the choice to code or to the default taken in preInit.
    saved_supportFrame = w->hasAttribute("ref") ? w->getAttribute("ref") : "";
  }
}

namespace {
// supportFrame may be null, as bodies can be connected before any support frame is chosen.
std::vector<UsedElement> usedBy(const std::vector<RigidBody *> &bodies, const Frame *supportFrame) {
  std::vector<UsedElement> used{{supportFrame, "frame"}};
  for (RigidBody *b : bodies) used.push_back({b, "body"});
  return used;
}
} // namespace

// Takes the candidates as arguments instead of reading the members, so that a caller can check
// them before storing them.
void RigidBodyLink::refuseOtherSystemsOf(const std::vector<RigidBody *> &bodies, const Frame *supportFrame) const {
  refuseOtherSystemsWhereGiven(*this, usedBy(bodies, supportFrame));
}

void RigidBodyLink::refuseElementsOfOtherSystems(const DynamicSystemSolver *system) const {
  refuseOtherSystems(*this, system, usedBy(body, support));
}

void RigidBodyLink::setSupportFrame(Frame *frame) {
  refuseOtherSystemsOf(body, frame);
  support = frame;
}

int RigidBodyLink::firstBodyq() const { return body[0]->getGeneralizedPositionSize(); }
int RigidBodyLink::firstBodyu() const { return body[0]->getGeneralizedVelocitySize(); }

void RigidBodyLink::calcSize() {
  // The first body stands for all of them. Positions and velocities are sized separately, so ng
  // may differ from ngd and nla.
  ng = firstBodyq();
  ngd = nla = firstBodyu();
  updSize = false;
}

// The argument is ignored here and in the four methods below: the size is the same whichever
// variant is asked for.
void RigidBodyLink::calclaSize(int) { laSize = constraintSize(); }
void RigidBodyLink::calcgSize(int) { gSize = constraintSize(); }
void RigidBodyLink::calcgdSize(int) { gdSize = constraintSize(); }
void RigidBodyLink::calccorrSize(int) { corrSize = constraintSize(); }
void RigidBodyLink::calcrFactorSize(int) { rFactorSize = constraintSize(); }

void RigidBodyLink::init(InitStage stage, const InitConfigSet &config) {
  if (stage == resolveStringRef) {
    if (!saved_supportFrame.empty()) setSupportFrame(getByPath<Frame>(saved_supportFrame));
  } else if (stage == preInit) {
    // A link built in code may reach this stage without its bodies.
    if (body.empty()) throwError("No connection given!");
    for (auto *b : body)
      if (!b) throwError("No connection given!");
    // Repeats the membership check with the solver known by now, covering bodies and support given
    // earlier in code.
    refuseElementsOfOtherSystems(dynamicSystemSolver);
    const int n = static_cast<int>(body.size());
    // The fallback needs body[0], hence its place after the checks above.
    if (!support) support = body[0]->getFrameOfReference();
    const int nu = firstBodyu();
    // Both ranges cover the same entries, since one component of the generalized force can cause a
    // force through DF and a moment through DM. Two degrees of freedom give 0..1 for both.
    iF = RangeV(0, nu - 1);
    iM = RangeV(0, nu - 1);
    // Two slots per body: with n = 2, indices 0 and 1 are the support side, 2 and 3 the bodies.
    P.assign(2 * n, nullptr);
    F.assign(2 * n, Vec3());
    M.assign(2 * n, Vec3());
    DF.assign(2 * n, Mat3xV(nu));
    DM.assign(2 * n, Mat3xV(nu));
    if (updSize) calcSize();
    RF.assign(2 * n, Mat3xV(ngd));
    RM.assign(2 * n, Mat3xV(ngd));
    if (isSetValued()) {
      g.ref(Vec(ng), RangeV(0, ng - 1));
      gd.ref(Vec(ngd), RangeV(0, ngd - 1));
      la.ref(Vec(nla), RangeV(0, nla - 1));
    }
    for (int j = 0; j < 2; ++j) {
      h[j].assign(2 * n, Vec());
      W[j].assign(2 * n, Mat());
      V[j].assign(2 * n, Mat());
    }
    // Clearing first keeps one frame per body if this stage runs again; P[i] later points into C,
    // which owns the frames.
    C.clear();
    for (int i = 0; i < n; ++i) {
      C.push_back(std::make_unique<FloatingRelativeFrame>("F" + std::to_string(i)));
      C[i]->setParent(this);
      C[i]->setDynamicSystemSolver(dynamicSystemSolver);
      C[i]->setFrameOfReference(support);
    }
  } else if (stage == unknownStage) {
    // The constraint holds constraintSize() entries, one per degree of freedom.
    if (isSetValued() && firstBodyu() != constraintSize())
      throwError("A set-valued link on generalized coordinates constrains " + std::to_string(constraintSize()) +
                 " degree(s) of freedom, but the rigid bodies have " + std::to_string(firstBodyu()) + "!");
    const int n = static_cast<int>(body.size());
    for (int i = 0; i < n; ++i) {
      P[i] = C[i].get();
      P[n + i] = body[i]->getFrameForKinematics();
      // The frame takes over the support's h sizes, so its Jacobians match the support rows bound
      // in updatehRef. They are set before the frame's own init.
      C[i]->sethSize(support->gethSize(0), 0);
      C[i]->sethSize(support->gethSize(1), 1);
      C[i]->init(stage, config);
    }
  }
  // The base comes last and finds the arrays and frames of this stage already set up.
  MechanicalLink::init(stage, config);
}

void RigidBodyLink::resetUpToDate() {
  MechanicalLink::resetUpToDate();
  // The force directions and the frames in C depend on the bodies' positions, so both expire
  // together with the base's flags.
  updFD = true;
  for (auto &c : C) c->resetUpToDate();
}

void RigidBodyLink::updatePositions(Frame *frame) {
  const int n = static_cast<int>(C.size());
  for (int i = 0; i < n; ++i)
    if (frame == C[i].get()) {
      // The frame sits at the body's point but is oriented like the support. The reaction on the
      // support thus acts at the same point as the force on the body, and the pair adds no net
      // moment.
      frame->setPosition(body[i]->getFrameForKinematics()->evalPosition());
      frame->setOrientation(support->evalOrientation());
    }
}

void RigidBodyLink::updatehRef(Vec &hParent, int j) {
  const int n = static_cast<int>(body.size());
  for (int i = 0; i < n; ++i) {
    // These are views, so what updateh adds lands directly in hParent. The support's rows are
    // bound once per body and shared by those views, which is why contributions are added and not
    // assigned.
    bindView(h[j][i], hParent, support->gethInd(j), support->gethSize(j));
    bindView(h[j][n + i], hParent, body[i]->gethInd(j), body[i]->gethSize(j));
  }
}

void RigidBodyLink::updateWRef(Mat &ref, int j) {
  const int n = static_cast<int>(body.size());
  for (int i = 0; i < n; ++i) {
    // Rows follow the h range of the support or body, columns the link's own force range from
    // laInd on.
    bindView(W[j][i], ref, support->gethInd(j), support->gethSize(j), laInd, laSize);
    bindView(W[j][n + i], ref, body[i]->gethInd(j), body[i]->gethSize(j), laInd, laSize);
  }
}

bool RigidBodyLink::appendForceRows(std::vector<std::pair<int, int>> &rows, int j) const {
  for (auto *b : body) {
    // Lists the same row blocks that updateWRef binds, with the support's block repeated for each
    // body; keep the two in step.
    rows.emplace_back(support->gethInd(j), support->gethSize(j));
    rows.emplace_back(b->gethInd(j), b->gethSize(j));
  }
  return true;
}

void RigidBodyLink::updateVRef(Mat &ref, int j) {
  const int n = static_cast<int>(body.size());
  for (int i = 0; i < n; ++i) {
    bindView(V[j][i], ref, support->gethInd(j), support->gethSize(j), laInd, laSize);
    bindView(V[j][n + i], ref, body[i]->gethInd(j), body[i]->gethSize(j), laInd, laSize);
  }
}

void RigidBodyLink::updaterRef(Vec &, int) {}

void RigidBodyLink::updateGeneralizedPositions() {
  // The sum starts from zero because the loop accumulates. Ratios {2, -1} with q = 0.5 and 0.3
  // give 2 · 0.5 - 0.3 = 0.7.
  rrel.init(0);
  for (size_t i = 0; i < body.size(); ++i) {
    const VecV &q = body[i]->evalGeneralizedPosition();
    for (int k = 0; k < rrel.size() && k < q.size(); ++k) rrel(k) += ratio[i] * q(k);
  }
  updrrel = false;
}

void RigidBodyLink::updateGeneralizedVelocities() {
  vrel.init(0);
  for (size_t i = 0; i < body.size(); ++i) {
    const VecV &u = body[i]->evalGeneralizedVelocity();
    for (int k = 0; k < vrel.size() && k < u.size(); ++k) vrel(k) += ratio[i] * u(k);
  }
  updvrel = false;
}

void RigidBodyLink::updateg() {
  const VecV &q = evalGeneralizedRelativePosition();
  for (int i = 0; i < g.size() && i < q.size(); ++i) g(i) = q(i);
}

void RigidBodyLink::updategd() {
  const VecV &v = evalGeneralizedRelativeVelocity();
  for (int i = 0; i < gd.size() && i < v.size(); ++i) gd(i) = v(i);
}

void RigidBodyLink::updatewb() {
  for (size_t i = 0; i < body.size(); ++i) {
    const VecV &j = body[i]->evaljRel();
    // Adds to wb, where updateg and updategd assign, so earlier content of wb stays in the sum.
    for (int k = 0; k < wb.size() && k < j.size(); ++k) wb(k) += ratio[i] * j(k);
  }
}

// Column c of DF[i] and DM[i] is the force and moment caused by a unit value of component c. The
// columns of evalPJT and evalPJR are turned by the orientation of the body's frame of reference,
// as A · JT and A · JR.
void RigidBodyLink::updateForceDirections() {
  for (size_t i = 0; i < body.size(); ++i) {
    const SqrMat3 &A = body[i]->getFrameOfReference()->evalOrientation();
    const Mat3xV &JT = body[i]->evalPJT();
    const Mat3xV &JR = body[i]->evalPJR();
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < JT.cols(); ++c) {
        DF[i](r, c) = A(r, 0) * JT(0, c) + A(r, 1) * JT(1, c) + A(r, 2) * JT(2, c);
        DM[i](r, c) = A(r, 0) * JR(0, c) + A(r, 1) * JR(1, c) + A(r, 2) * JR(2, c);
      }
  }
  updFD = false;
}

void RigidBodyLink::forcesFromDirections(std::vector<Vec3> &out, const std::vector<Mat3xV> &D, const RangeV &range) {
  const VecV &lam = evalGeneralizedForce();
  // F, M, RF and RM share these directions; whichever is evaluated first refreshes them, and the
  // flag spares the others the work.
  if (updFD) updateForceDirections();
  const int n = static_cast<int>(body.size());
  for (int i = 0; i < n; ++i) {
    // forceStart(i) picks where the entries of body i begin in the generalized force.
    const int s = range.start() + forceStart(i);
    const double ri = forceRatio(i);
    for (int r = 0; r < 3; ++r) {
      double f = 0;
      for (int c = 0; c < D[i].cols(); ++c) f += D[i](r, c) * lam(s + c);
      out[n + i](r) = ri * f;
      // The support gets the exact opposite. With a direction (0, 0, 1), a force entry of 10 and a
      // ratio of -1, the body gets -10 along z and the support +10.
      out[i](r) = -out[n + i](r);
    }
  }
}

void RigidBodyLink::updateForce() {
  forcesFromDirections(F, DF, iF);
  updF = false;
}

void RigidBodyLink::updateMoment() {
  forcesFromDirections(M, DM, iM);
  updM = false;
}

// Gives the force directions without the force itself: the same sums as in forcesFromDirections,
// kept as columns so that updateW can project them.
void RigidBodyLink::updateR() {
  if (updFD) updateForceDirections();
  const int n = static_cast<int>(body.size());
  for (int i = 0; i < n; ++i) {
    const double ri = forceRatio(i);
    const int sF = iF.start() + forceStart(i), sM = iM.start() + forceStart(i);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < DF[i].cols() && sF + c < RF[n + i].cols(); ++c) RF[n + i](r, sF + c) = ri * DF[i](r, c);
      for (int c = 0; c < DM[i].cols() && sM + c < RM[n + i].cols(); ++c) RM[n + i](r, sM + c) = ri * DM[i](r, c);
      // The whole support matrix is rebuilt as the negative of the body's, so this has to follow
      // the two loops that fill the body side.
      for (int c = 0; c < RF[n + i].cols(); ++c) RF[i](r, c) = -RF[n + i](r, c);
      for (int c = 0; c < RM[n + i].cols(); ++c) RM[i](r, c) = -RM[n + i](r, c);
    }
  }
  updRMV = false;
}

void RigidBodyLink::addGeneralizedForce(int i) {
  const VecV &lam = evalGeneralizedForce();
  const MatV &J = body[i]->evalJRel(0);
  // Only the body's own rows receive a force here; the support's view h[0][i] is not touched for j
  // = 0.
  Vec &hi = h[0][body.size() + i];
  const int s = forceStart(i);
  const double ri = forceRatio(i);
  for (int k = 0; k < hi.size() && k < J.cols(); ++k) {
    double f = 0;
    // The transposed relative Jacobian maps the force to the body's velocities: J(0, 0) = 2, an
    // entry of 4 and a ratio of 1 add 8 to the first row.
    for (int m = 0; m < J.rows(); ++m) f += J(m, k) * lam(s + m);
    hi(k) += ri * f;
  }
}

void RigidBodyLink::updateh(int j) {
  const int n = static_cast<int>(body.size());
  if (j == 0) {
    for (int i = 0; i < n; ++i) addGeneralizedForce(i);
    return;
  }
  for (int i = 0; i < n; ++i) {
    // Action and reaction are both projected here, the reaction at the frame in C that
    // updatePositions places at the body.
    addTransposedJacobians(h[j][i], C[i].get(), j, evalForce(i), evalMoment(i));
    addTransposedJacobians(h[j][n + i], body[i]->getFrameForKinematics(), j, evalForce(n + i), evalMoment(n + i));
  }
}

void RigidBodyLink::updateW(int j) {
  const int n = static_cast<int>(body.size());
  if (j == 0) {
    for (int i = 0; i < n; ++i) {
      // J has a row for each force component and W a column for each, hence the swapped indices
      // below.
      const MatV &J = body[i]->evalJRel(0);
      Mat &Wi = W[0][n + i];
      for (int k = 0; k < Wi.rows() && k < J.cols(); ++k)
        for (int c = 0; c < Wi.cols() && c < J.rows(); ++c) Wi(k, c) += ratio[i] * J(c, k);
    }
    return;
  }
  for (int i = 0; i < n; ++i) {
    addTransposedJacobians(W[j][i], C[i].get(), j, evalRF(i), evalRM(i));
    addTransposedJacobians(W[j][n + i], body[i]->getFrameForKinematics(), j, evalRF(n + i), evalRM(n + i));
  }
}

// ---- DualRigidBodyLink -----------------------------------------------------------------

DualRigidBodyLink::DualRigidBodyLink(const std::string &name) : RigidBodyLink(name) {}

DualRigidBodyLink::~DualRigidBodyLink() = default;

void DualRigidBodyLink::connect(RigidBody *body0) {
  refuseOtherSystemsOf({body0}, support);
  // assign replaces an earlier connection, and the ratio of 1 makes the relative position the
  // body's own coordinate.
  body.assign(1, body0);
  ratio.assign(1, 1.0);
}

void DualRigidBodyLink::connect(RigidBody *body1, RigidBody *body2) {
  refuseOtherSystemsOf({body1, body2}, support);
  body = {body1, body2};
  // Relative quantities are second body minus first: q = 0.2 and 0.5 give 0.3, and swapping the
  // bodies gives -0.3. body and ratio must keep equal length, as the sums index both.
  ratio = {-1.0, 1.0};
}

void DualRigidBodyLink::initializeUsingXML(xercesc::DOMElement *element) {
  RigidBodyLink::initializeUsingXML(element);
  auto w = Plexary::wrapElement(getRequiredChild(element, jorvakNamespace % "connect"));
  auto attr = [&w](const char *name) { return w->hasAttribute(name) ? w->getAttribute(name) : std::string(); };
  saved_ref = attr("ref");
  // A ref takes precedence, and ref1 and ref2 are then not read. If none is given, init refuses
  // the link unless bodies were connected in code.
  if (saved_ref.empty()) {
    saved_ref1 = attr("ref1");
    saved_ref2 = attr("ref2");
    // One of the pair alone names one body by the attribute of two.
    if (saved_ref1.empty() != saved_ref2.empty()) {
      const std::string given = saved_ref1.empty() ? "ref2" : "ref1";
      throw Plexary::DOMEvalException("connect names " + given + " only: a one-body link takes ref, not " + given +
                                        "; a two-body link takes ref1 and ref2",
                                      w.get());
    }
  }
}

void DualRigidBodyLink::init(InitStage stage, const InitConfigSet &config) {
  if (stage == resolveStringRef) {
    if (!saved_ref.empty())
      connect(getByPath<RigidBody>(saved_ref));
    else if (!saved_ref1.empty() && !saved_ref2.empty()) {
      auto *b2 = getByPath<RigidBody>(saved_ref2);
      connect(getByPath<RigidBody>(saved_ref1), b2);
      // Against itself the relative velocity is zero: the link would never act.
      if (body[0] == body[1]) refuseConnectionToItself(*this, *body[0], "body", "bodies");
    }
    // Checked once the references are resolved, so bodies connected in code pass as well.
    if (body.empty() || !body[0]) throwError("No connection given!");
  } else if (stage == unknownStage && body.size() >= 2 &&
             body[0]->getGeneralizedVelocitySize() != body[1]->getGeneralizedVelocitySize())
    throwError("rigid bodies must have the same dof!");
  // Runs after the bodies are connected, because the base sizes everything by body[0].
  RigidBodyLink::init(stage, config);
}

} // namespace Jorvak
