/*
 * Models a vertical column of balls as a Siconos system with one coordinate per ball. The
 * constructor links the balls through unilateral gaps and gives the system to one time-stepping
 * simulation. Stepping advances that simulation, and heights are read through the ball pointers
 * kept beside it.
 */
#include "siconos_models.h"

#include <vector>

#include <SiconosKernel.hpp>

namespace jorvak_bench {

struct SiconosBalls::Model {
  std::vector<SP::LagrangianLinearTIDS> balls;
  SP::TimeStepping sim;
};

namespace {

// A gap H·q + b ≥ 0 with Newton impacts.
SP::Interaction gap(const SP::NewtonImpactNSL &law, std::vector<double> H, double b) {
  auto Hm = std::make_shared<SimpleMatrix>(1, static_cast<unsigned>(H.size()));
  for (unsigned j = 0; j < H.size(); ++j) (*Hm)(0, j) = H[j];
  auto bv = std::make_shared<SiconosVector>(1);
  (*bv)(0) = b;
  return std::make_shared<Interaction>(law, std::make_shared<LagrangianLinearTIR>(Hm, bv));
}

} // namespace

SiconosBalls::SiconosBalls(int n, double r, double y0, double e, double h) : model(std::make_unique<Model>()) {
  auto nsds = std::make_shared<NonSmoothDynamicalSystem>(0, 1e9);
  for (int i = 0; i < n; ++i) {
    // With r = 0.1 and y0 = 0 the centres start at 0.1, 0.3, 0.5, so every gap is zero.
    auto q0 = std::make_shared<SiconosVector>(1);
    (*q0)(0) = y0 + r + 2 * r * i;
    auto M = std::make_shared<SimpleMatrix>(1, 1);
    (*M)(0, 0) = 1;
    auto ball = std::make_shared<LagrangianLinearTIDS>(q0, std::make_shared<SiconosVector>(1), M);
    auto f = std::make_shared<SiconosVector>(1);
    (*f)(0) = -9.81;
    ball->setFExtPtr(f);
    nsds->insertDynamicalSystem(ball);
    model->balls.push_back(ball);
  }
  auto law = std::make_shared<NewtonImpactNSL>(e);
  // Ball 0 is used unconditionally, so n must be at least 1.
  nsds->link(gap(law, {1}, -r), model->balls[0]);
  // The row's signs follow the link order, lower ball first: centres 0.1 and 0.3 give -0.1 + 0.3 -
  // 0.2 = 0.
  for (int i = 1; i < n; ++i) nsds->link(gap(law, {-1, 1}, -2 * r), model->balls[i - 1], model->balls[i]);
  model->sim = std::make_shared<TimeStepping>(nsds, std::make_shared<TimeDiscretisation>(0, h),
                                              std::make_shared<MoreauJeanOSI>(0.5), std::make_shared<LCP>());
}

// Defaulted here because unique_ptr needs the complete Model to delete it.
SiconosBalls::~SiconosBalls() = default;

void SiconosBalls::step() {
  model->sim->computeOneStep();
  // Makes the computed end state the start of the next step.
  model->sim->nextStep();
}

double SiconosBalls::time() const { return model->sim->startingTime(); }

double SiconosBalls::y(int i) const { return model->balls[i]->q()->getValue(0); }

} // namespace jorvak_bench
