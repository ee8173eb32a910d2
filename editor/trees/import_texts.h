#ifndef JORVAKGUI_TREES_IMPORT_TEXTS_H
#define JORVAKGUI_TREES_IMPORT_TEXTS_H

// The texts of the containers' action that imports or references a model element from a file.

namespace JorvakGUI {

constexpr const char importElementText[] = "Import/Reference model-element from file...";
constexpr const char importElementToolTip[] =
  "Import an model-element from a file or use the XML 'Embed' functionality to reference a external model-element file.";
constexpr const char importElementTitle[] = "Import/Reference Model-Element";

}

#endif
