#ifndef JORVAKGUI_MAINWINDOW_TEMP_DIRECTORY_H
#define JORVAKGUI_MAINWINDOW_TEMP_DIRECTORY_H

// The editor instance's own temporary directory, in which its simulations run.

#include "editor/core/export.h"
#include <boost/filesystem/path.hpp>

namespace JorvakGUI {

//! Creates "jorvakgui_hhhh-hhhh-hhhh-hhhh" (random hexadecimal digits) in `base`, or when
//! `base` is empty in /dev/shm when that is a directory, else in the system's temporary
//! directory. Like mkdtemp: made with mode 0700 in one step and never an existing directory
//! (another name is drawn then). Throws std::runtime_error naming the path and the reason.
JORVAKGUI_EXPORT boost::filesystem::path makeUniqueTempDirectory(const boost::filesystem::path &base = {});

}

#endif
