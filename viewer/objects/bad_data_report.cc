#include "viewer/objects/bad_data_report.h"

#include <QString>
#include "viewer/scene/utils.h"
#include "visualisation/object.h"

namespace GlimraGUI {

void reportBadData(const std::shared_ptr<Glimra::Object> &obj, const std::string &what) {
  Utils::statusBarAndWarn(QString::fromStdString(obj->getFullName() + ": " + what), 10000);
}

bool reportBadDataOnce(bool &reported, const std::shared_ptr<Glimra::Object> &obj, const std::string &what) {
  if (!reported)
    reportBadData(obj, what);
  reported = true;
  return false;
}

}
