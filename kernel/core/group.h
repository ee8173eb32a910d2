#ifndef JORVAK_CORE_GROUP_H
#define JORVAK_CORE_GROUP_H

// Group: the container read from XML; the system solver is one too. At run time it is the
// container (sizes, stages, evaluation, plotting); it adds only the reading of its
// children from XML.

#include <string>

#include "kernel/core/dynamic_system.h"
#include "kernel/export.h"

namespace Jorvak {

class JORVAK_EXPORT Group : public DynamicSystem {
 public:
  explicit Group(const std::string &name = "");
  ~Group() override;
  void initializeUsingXML(xercesc::DOMElement *element) override;

 private:
  std::string getPathKind() const override { return "Group"; }
};

} // namespace Jorvak

#endif
