#ifndef JORVAK_FLEXIBLEBODY_FFR_EXTERNAL_FLEXIBLE_FFR_BODY_H
#define JORVAK_FLEXIBLEBODY_FFR_EXTERNAL_FLEXIBLE_FFR_BODY_H

// ExternalFlexibleFfrBody: the floating-frame-of-reference body whose reduced model data
// come from a flexible-body input data file (HDF5, data sets at the root named "mass",
// "stiffness matrix", ...), read once at resolveStringRef. The XML names the file and the
// visualisation settings; the drawing's index list comes from the file too.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "modules/flexiblebody/ffr/generic_flexible_ffr_body.h"

namespace JorvakFlexibleBody {

class GlimraExternalFlexibleFfrBody;

// The position of the first entry equal to name (exact comparison), none without one.
std::optional<size_t> findChild(const std::vector<std::string> &names,
                                                           const std::string &name);

class JORVAK_FLEXIBLEBODY_EXPORT ExternalFlexibleFfrBody : public GenericFlexibleFfrBody {
 public:
  explicit ExternalFlexibleFfrBody(const std::string &name = "");
  ~ExternalFlexibleFfrBody() override;

  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;

  void setInputDataFileName(const std::string &file) { inputDataFileName = file; }
  // Reads the model data from the input data file.
  void importData();

 protected:
  std::string inputDataFileName;
  std::shared_ptr<GlimraExternalFlexibleFfrBody> visualisationSettings;
  std::vector<int> glimraIndices;
};

} // namespace JorvakFlexibleBody

#endif
