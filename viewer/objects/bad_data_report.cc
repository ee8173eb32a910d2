/*
 * Joins the object's full name, the complaint and, if there is a top-level group with a file name,
 * that file into one status line; the once variant guards this with a flag that the caller owns
 * and nothing here resets.
 */
#include "viewer/objects/bad_data_report.h"

#include <QString>
#include "viewer/scene/scene_context.h"
#include "viewer/scene/utils.h"
#include "visualisation/group.h"
#include "visualisation/object.h"

namespace GlimraGUI {

void reportBadData(const std::shared_ptr<Glimra::Object> &obj, const std::string &what) {
  const auto top = obj->getTopLevelGroup();
  const std::string file = top && !top->getFileName().empty() ? " (in " + top->getFileName() + ")" : "";
  // Counted among the window's dataErrors by the warning itself.
  Utils::statusBarAndWarn(QString::fromStdString(obj->getFullName() + ": " + what + file), 10000);
}

bool reportBadDataOnce(bool &reported, const std::shared_ptr<Glimra::Object> &obj, const std::string &what) {
  if (!reported)
    reportBadData(obj, what);
  reported = true;
  return false;
}

}
