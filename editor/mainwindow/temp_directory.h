#ifndef JORVAKGUI_MAINWINDOW_TEMP_DIRECTORY_H
#define JORVAKGUI_MAINWINDOW_TEMP_DIRECTORY_H

// The editor instance's own temporary directory, in which its simulations run.

#include "editor/core/export.h"
#include <vector>
#include <boost/filesystem/path.hpp>

namespace JorvakGUI {

//! Creates "jorvakgui_hhhh-hhhh-hhhh-hhhh" (random hexadecimal digits) in `base`, or when
//! `base` is empty in /dev/shm when that is a directory, else in the system's temporary
//! directory. Like mkdtemp: made with mode 0700 in one step and never an existing directory
//! (another name is drawn then). Its file ".owner" names this process (id and start time).
//! Throws std::runtime_error naming the path and the reason.
JORVAKGUI_EXPORT boost::filesystem::path makeUniqueTempDirectory(const boost::filesystem::path &base = {});

//! Removes the shared-memory blocks of the series files of a run directory (their names begin
//! with the directory's). Only for a directory nobody uses any more: a block a process still
//! reads or writes is gone for the next one to attach. False when no block name can be made
//! for the directory.
JORVAKGUI_EXPORT bool removeSharedMemoryOfRunDirectory(const boost::filesystem::path &dir);

//! Removes from `base` (as makeUniqueTempDirectory chooses it) the run directories of this
//! user whose owner process has ended (a killed or crashed editor), with the shared-memory
//! blocks of their series files. A directory without its owner file is left alone. Returns
//! the directories removed.
JORVAKGUI_EXPORT std::vector<boost::filesystem::path> removeAbandonedRunDirectories(const boost::filesystem::path &base = {});

}

#endif
