#include "modules/flexiblebody/rods/flexible_body_1s_cosserat.h"

namespace JorvakFlexibleBody {

FlexibleBody1sCosserat::FlexibleBody1sCosserat(const std::string &name, bool openStructure_)
    : FlexibleBody1s(name, openStructure_), angle(std::make_shared<Cardan>()) {}

FlexibleBody1sCosserat::~FlexibleBody1sCosserat() { deleteRotationalElements(); }

int FlexibleBody1sCosserat::getNumberOfElementDOF() const {
  throwError("(FlexibleBody1sCosserat::getNumberOfElementDOF): Not implemented!");
}

void FlexibleBody1sCosserat::requireElements(int n) const {
  if (n < 1) throwError("A rod needs at least one element, not " + std::to_string(n) + ".");
}

void FlexibleBody1sCosserat::deleteRotationalElements() {
  for (auto *e : rotationDiscretization) delete e;
  rotationDiscretization.clear();
  qRotationElement.clear();
  uRotationElement.clear();
}

void FlexibleBody1sCosserat::updateh(int j) {
  FlexibleBody::updateh(j);
  buildElementsIfNeeded();
  const int n = getNumberOfRotationalElements();
  for (int i = 0; i < n; ++i) rotationDiscretization[i]->computeh(qRotationElement[i], uRotationElement[i]);
  for (int i = 0; i < n; ++i) GlobalVectorContributionRotation(i, rotationDiscretization[i]->geth(), h[j]);
}

} // namespace JorvakFlexibleBody
