#ifndef JORVAK_FLEXIBLEBODY_FFR_FLEXIBLE_FFR_BODY_H
#define JORVAK_FLEXIBLEBODY_FFR_FLEXIBLE_FFR_BODY_H

// FlexibleFfrBody: the floating-frame-of-reference body whose reduced model data stand in
// its XML element. Lists come as child elements ("ele", or "row" of entries) or as one
// matrix cut into blocks of rows. The structural damping is a given matrix, proportional
// (α·Me + β·K) or modal (one ratio per mode: the linear model is first transformed into
// the modal coordinates of K·v = λ·Me·v); it is set up at preInit.

#include <memory>
#include <string>

#include "modules/flexiblebody/ffr/generic_flexible_ffr_body.h"

namespace Glimra {
class FlexibleBody;
}

namespace JorvakFlexibleBody {

class JORVAK_FLEXIBLEBODY_EXPORT FlexibleFfrBody : public GenericFlexibleFfrBody {
 public:
  explicit FlexibleFfrBody(const std::string &name = "") : GenericFlexibleFfrBody(name) {}
  ~FlexibleFfrBody() override;

  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;

  void setProportionalDamping(const talvix::Vec2 &d) { proportionalDamping = d; }
  void setModalDamping(const talvix::VecV &d) { modalDamping <<= d; }
  void setGlimraFlexibleBody(const std::shared_ptr<Glimra::FlexibleBody> &body);

 protected:
  void setUpDamping();
  void transformToModalCoordinates();

  talvix::Vec2 proportionalDamping;
  talvix::VecV modalDamping;
};

} // namespace JorvakFlexibleBody

#endif
