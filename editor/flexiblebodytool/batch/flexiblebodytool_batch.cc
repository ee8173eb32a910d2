// flexiblebodytool-batch <settings.xml>: runs the flexible body tool's pipeline on a settings
// file without the wizard and prints the name of the input data file written.

#include <iostream>

#include "editor/flexiblebodytool/batch/settings_file.h"
#include "xmlhelper/dom.h"

int main(int argc, char *argv[]) {
  if (argc != 2) {
    std::cerr << "Usage: flexiblebodytool-batch <settings.xml>\n";
    return 2;
  }
  try {
    const JorvakGUI::PipelineInput in = JorvakGUI::readSettingsFile(argv[1]);
    JorvakGUI::FlexibleBodyToolCore core;
    core.setWarningCallback([](const std::string &w) { std::cerr << "Warning: " << w << "\n"; });
    std::cout << core.run(in) << "\n";
    return 0;
  } catch (const std::exception &e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
}
