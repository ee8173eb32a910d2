// flexiblebodytool-batch <settings.xml>: runs the flexible body tool's pipeline on a settings
// file without the wizard and prints the name of the input data file written.

#include <iostream>

#include "editor/flexiblebodytool/batch/settings_file.h"
#include "xmlhelper/dom.h"
#include "xmlhelper/program_help.h"

int main(int argc, char *argv[]) {
  const char usage[] = "Usage: flexiblebodytool-batch <settings.xml>\n";
  if (Plexary::asksForHelp(argc, argv)) {
    std::cout << usage;
    return 0;
  }
  if (argc != 2) {
    std::cerr << usage;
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
