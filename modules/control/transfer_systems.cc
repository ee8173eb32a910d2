/*
 * Computes the state derivatives and outputs of dynamic systems that act as signals: updatexd
 * writes xd from the input signal and the state, and updateSignal turns the state into the output
 * s. XML or the setters supply the parameters. init then finds the input at resolveStringRef and
 * validates sizes or coefficients at preInit, and the evaluations rely on that. The input is
 * another signal, pulled through evalSignal when a value is needed. An output that depends on the
 * state alone does not touch the input, so that input may itself depend on the output.
 */
#include "modules/control/transfer_systems.h"

#include "kernel/core/admissible.h"
#include "modules/control/xml_reading.h"

using namespace std;

namespace JorvakControl {

JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, LinearTransferSystem)
JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, NonlinearTransferSystem)
JORVAK_OBJECTFACTORY_REGISTERCLASS(controlNamespace, MasslessSpringDamper)

namespace {

// The optional vector child `name` as the initial state x0.
void readInitialState(xercesc::DOMElement *element, talvix::Vec &x0) {
  // x0 keeps what it held when the child is absent, so an initial state set in code survives the
  // reading.
  if (auto *e = Xml::child(element, "initialState")) {
    talvix::VecV v;
    Jorvak::readMatrixText(e, v);
    x0 <<= talvix::Vec(v);
  }
}

template <class M>
void readMatrix(xercesc::DOMElement *element, const char *name, bool required, M &m) {
  auto *e = required ? Xml::required(element, name) : Xml::child(element, name);
  // A missing optional matrix leaves m untouched; checkSizes takes an output or feedthrough matrix
  // that is still 0 x 0 as not given and fills in its default.
  if (e) Jorvak::readMatrixText(e, m);
}

string sizeText(const talvix::MatV &M) { return to_string(M.rows()) + " x " + to_string(M.cols()); }

} // namespace

void LinearTransferSystem::initializeUsingXML(xercesc::DOMElement *element) {
  Signal::initializeUsingXML(element);
  readInitialState(element, x0);
  inputSignalString = Xml::requiredRef(element, "inputSignal");
  readMatrix(element, "systemMatrix", true, A);
  readMatrix(element, "inputMatrix", true, B);
  readMatrix(element, "outputMatrix", false, C);
  readMatrix(element, "feedthroughMatrix", false, D);
}

void LinearTransferSystem::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == resolveStringRef) {
    // A reference string wins over a pointer passed to setInputSignal. With neither,
    // initialization fails here, before checkSizes asks the input for its size.
    if (!inputSignalString.empty()) inputSignal = getByPath<Signal>(inputSignalString);
    if (!inputSignal) throwError("(LinearTransferSystem::init): input signal must be given");
  } else if (stage == preInit)
    checkSizes();
  Signal::init(stage, config);
}

// Fills in the defaults first and compares afterwards, so default and given matrices pass the same
// tests.
void LinearTransferSystem::checkSizes() {
  if (A.rows() == 0) throwError(Jorvak::atLeastProblem(A.rows(), 1, "Size of system matrix must be at least 1"));
  if (A.cols() != A.rows())
    throwError("(LinearTransferSystem::init): system matrix must be square, not " + sizeText(A));
  const int n = A.rows(), m = inputSignal->getSignalSize();
  // While C is empty getSignalSize answers A.rows(); the n x n identity keeps that answer
  // unchanged.
  if (C.rows() == 0 && C.cols() == 0) {
    C <<= talvix::MatV(n, n, talvix::EYE);
    outputIsState = true;
  }
  // The zero matrix only gives the checks and the block below a proper shape. With feedthrough
  // off, updateSignal neither multiplies by it nor evaluates the input.
  if (D.rows() == 0 && D.cols() == 0) {
    D <<= talvix::MatV(C.rows(), m);
    feedthrough = false;
  }
  // Each names both sizes: the one given and the one it must match.
  auto sizes = [](int given, int expected) {
    return ": given " + std::to_string(given) + ", expected " + std::to_string(expected);
  };
  if (C.cols() != n)
    throwError("Size of system matrix must be equal to number of columns of output matrix" + sizes(n, C.cols()));
  // C.cols() equals n by the check above, so this ties the rows of B to the state size.
  if (B.rows() != C.cols())
    throwError("Number of rows of input matrix must be equal to number of columns of output matrix" +
               sizes(B.rows(), C.cols()));
  if (B.cols() != m) throwError("Number of columns of input matrix must be equal to input signal size" + sizes(B.cols(), m));
  if (D.rows() != C.rows())
    throwError("Number of rows of feedthrough matrix must be equal to number of rows of output matrix" +
               sizes(D.rows(), C.rows()));
  if (D.cols() != m)
    throwError("Number of columns of feedthrough matrix must be equal to input signal size" + sizes(D.cols(), m));
  // A, B, C, D row by row in one block: an evaluation reads one piece of memory.
  coefficients.clear();
  // With 2 states, 1 input and 1 output, A fills entries 0 to 3, B 4 and 5, C 6 and 7, and D 8.
  // updatexd and updateSignal derive their offsets from this order, so all three must change
  // together.
  for (const talvix::MatV *M : {&A, &B, &C, &D})
    for (int i = 0; i < M->rows(); ++i)
      for (int j = 0; j < M->cols(); ++j) coefficients.push_back((*M)(i, j));
}

void LinearTransferSystem::updatexd() {
  const talvix::VecV &u = inputSignal->evalSignal();
  const int n = A.rows(), m = B.cols();
  const double *a = coefficients.data(), *b = a + n * n;
  for (int i = 0; i < n; ++i) {
    double v = 0;
    for (int j = 0; j < n; ++j) v += a[i * n + j] * x(j);
    for (int j = 0; j < m; ++j) v += b[i * m + j] * u(j);
    xd(i) = v;
  }
}

void LinearTransferSystem::updateSignal() {
  const int p = C.rows(), n = C.cols(), m = D.cols();
  // Skips A (n * n entries) and B (n * m entries); D follows the p * n entries of C.
  const double *c = coefficients.data() + n * n + n * m, *d = c + p * n;
  if (outputIsState)
    for (int i = 0; i < p; ++i) s(i) = x(i);
  else
    for (int i = 0; i < p; ++i) {
      double v = 0;
      for (int j = 0; j < n; ++j) v += c[i * n + j] * x(j);
      s(i) = v;
    }
  // Must follow the loops above: they assign s(i), while this one adds to it and would otherwise
  // build on an earlier output.
  if (feedthrough) {
    const talvix::VecV &u = inputSignal->evalSignal();
    for (int i = 0; i < p; ++i)
      for (int j = 0; j < m; ++j) s(i) += d[i * m + j] * u(j);
  }
  upds = false;
}

// Both functions are owned here; deleting a null H does nothing for a system without an output
// function.
NonlinearTransferSystem::~NonlinearTransferSystem() {
  delete F;
  delete H;
}

void NonlinearTransferSystem::setSystemFunction(VectorFunction *f) { adopt(F, f, "SystemFunction"); }
void NonlinearTransferSystem::setOutputFunction(VectorFunction *f) { adopt(H, f, "OutputFunction"); }

void NonlinearTransferSystem::initializeUsingXML(xercesc::DOMElement *element) {
  Signal::initializeUsingXML(element);
  readInitialState(element, x0);
  inputSignalString = Xml::requiredRef(element, "inputSignal");
  setSystemFunction(Xml::createRequired<VectorFunction>(element, "systemFunction"));
  setOutputFunction(Xml::createOptional<VectorFunction>(element, "outputFunction"));
}

int NonlinearTransferSystem::getSignalSize() const {
  // Without H the output is the state, and checkSizes ensures that F's first argument is as long
  // as the state. Before F is set the size is 0.
  if (H) return H->getRetSize().first;
  return F ? F->getArg1Size() : 0;
}

void NonlinearTransferSystem::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == resolveStringRef) {
    if (!inputSignalString.empty()) inputSignal = getByPath<Signal>(inputSignalString);
    if (!inputSignal) throwError("(NonlinearTransferSystem::init): input signal must be given");
    // checkSizes and the sizing of xCopy dereference F without a test, so a missing one is refused
    // at this stage. H may stay null.
    if (!F) throwError("(NonlinearTransferSystem::init): system function must be given");
  } else if (stage == preInit)
    checkSizes();
  else if (stage == unknownStage)
    xCopy <<= talvix::VecV(F->getRetSize().first);
  Signal::init(stage, config);
  // F and H receive each stage after the signal itself, so checkSizes needs their argument and
  // return sizes before they have seen preInit.
  initOwned(F, stage, config);
  initOwned(H, stage, config);
}

void NonlinearTransferSystem::checkSizes() {
  const int n = F->getRetSize().first, m = inputSignal->getSignalSize();
  if (n == 0) throwError(Jorvak::atLeastProblem(n, 1, "Size of system function must be at least 1"));
  if (F->getArg1Size() != n) throwError("Size of first argument of system function must be equal to size of system function");
  if (F->getArg2Size() != m) throwError("Size of second argument of system function must be equal to input signal size");
  // H's return size is compared with nothing, because it defines the signal size.
  if (H && H->getArg1Size() != n) throwError("Size of first argument of output function must be equal to size of system function");
  if (H && H->getArg2Size() != m) throwError("Size of second argument of output function must be equal to input signal size");
}

void NonlinearTransferSystem::updatexd() {
  const talvix::VecV &u = inputSignal->evalSignal();
  // x is bound to the system's state vector, so its values are copied into a vector of the type
  // the functions take; its storage is reused at each evaluation.
  for (int i = 0; i < xCopy.size(); ++i) xCopy(i) = x(i);
  const talvix::VecV r = (*F)(xCopy, u);
  // preInit checked only the declared size. The loop below runs over xd, so it would read past a
  // shorter result or drop the tail of a longer one.
  if (r.size() != xd.size())
    throwError("(NonlinearTransferSystem::updatexd): the system function " + F->getPath() + " returned " +
               to_string(r.size()) + " values for a state of size " + to_string(xd.size()));
  for (int i = 0; i < xd.size(); ++i) xd(i) = r(i);
}

void NonlinearTransferSystem::updateSignal() {
  if (H) {
    // Only this branch evaluates the input, in step with getDirectInputs, which names it only when
    // H exists.
    const talvix::VecV &u = inputSignal->evalSignal();
    for (int i = 0; i < xCopy.size(); ++i) xCopy(i) = x(i);
    talvix::VecV r = (*H)(xCopy, u);
    if (r.size() != s.size())
      throwError("(NonlinearTransferSystem::updateSignal): the output function " + H->getPath() + " returned " +
                 to_string(r.size()) + " values for a signal of size " + to_string(s.size()));
    s <<= std::move(r);
  } else
    for (int i = 0; i < s.size(); ++i) s(i) = x(i);
  upds = false;
}

void MasslessSpringDamper::initializeUsingXML(xercesc::DOMElement *element) {
  Signal::initializeUsingXML(element);
  inputSignalString = Xml::requiredRef(element, "inputSignal");
  // A stiffness of 0 is allowed and leaves the position without a restoring force.
  c = Jorvak::readAtLeast(Xml::required(element, "springStiffness"), 0);
  F0 = Xml::requiredValue<double>(element, "basicSpringForce");
  dPos = Xml::requiredAbove(element, "dampingCoefficient", 0);
  // Goes through the setter because that also raises dNegGiven; without the child the flag stays
  // false and init copies dPos.
  if (Xml::child(element, "negativeDampingCoefficient"))
    setNegativeDampingCoefficient(Xml::requiredAbove(element, "negativeDampingCoefficient", 0));
  // Friction forces are magnitudes; the stops bound one range.
  Xml::optionalAtLeast(element, "frictionForce", 0, FricPos);
  Xml::optionalAtLeast(element, "negativeFrictionForce", 0, FricNeg);
  Xml::optionalValue(element, "minimalPositionValue", xMin);
  Xml::optionalValue(element, "maximalPositionValue", xMax);
  Jorvak::requireOrdered(Xml::child(element, "minimalPositionValue"), xMin, Xml::child(element, "maximalPositionValue"),
                         xMax);
}

void MasslessSpringDamper::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == resolveStringRef) {
    if (!inputSignalString.empty()) inputSignal = getByPath<Signal>(inputSignalString);
    if (!inputSignal) throwError("(MasslessSpringDamper::init): input signal must be given");
  } else if (stage == preInit) {
    // Either coefficient divides the force; set in code, they are checked here.
    Jorvak::requireSettingAbove(*this, "dampingCoefficient", dPos, 0);
    // Copied here so that the order of the setter calls does not matter, and before the next
    // check, which would refuse the initial 0.
    if (!dNegGiven) dNeg = dPos;
    Jorvak::requireSettingAbove(*this, "negativeDampingCoefficient", dNeg, 0);
    // updatexd reads component 0 only, so further components would go unnoticed.
    if (inputSignal->getSignalSize() != 1)
      throwError("(MasslessSpringDamper::init): input signal must be scalar, not of size " +
                 to_string(inputSignal->getSignalSize()));
  }
  Signal::init(stage, config);
}

// The sign of the net force F picks the direction. Friction can use up F but not reverse the
// motion: F = 5, FricPos = 2 and dPos = 10 give a rate of 0.3, while F = 1 gives 0. Likewise F =
// -5, FricNeg = 2 and dNeg = 10 give -0.3.
void MasslessSpringDamper::updatexd() {
  const double F = inputSignal->evalSignal()(0) + F0 - c * x(0);
  // A stop blocks only motion further outwards: below xMin a negative F gives 0, while a positive
  // one can still bring the position back. Exactly at the limit motion is still allowed, so an
  // integration step may end slightly beyond it.
  if (F < 0)
    xd(0) = x(0) < xMin ? 0 : std::min(0., F + FricNeg) / dNeg;
  else
    xd(0) = x(0) > xMax ? 0 : std::max(0., F - FricPos) / dPos;
}

void MasslessSpringDamper::updateSignal() {
  // The force enters the derivative only, so it may depend on this position without an algebraic
  // loop.
  s(0) = x(0);
  upds = false;
}

} // namespace JorvakControl
