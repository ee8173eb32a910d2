#ifndef JORVAKGUI_MAINWINDOW_RECOVERY_DIFFERENCE_H
#define JORVAKGUI_MAINWINDOW_RECOVERY_DIFFERENCE_H

// What a kept recovery changes in the file it stands for, told in a few lines, so that the
// user can tell several recoveries of one project apart before restoring one.

#include "editor/core/export.h"
#include <QString>

namespace JorvakGUI {

//! The lines of the recovery `kept` that differ from those of the file `saved`, as
//! "Changes against <saved's name>:" and one line per changed line, "  - <n>: <text>" (the
//! saved file's line n) or "  + <n>: <text>" (the recovery's), each text trimmed and cut at
//! 100 characters, at most `maxLines` of them, then "  … and <k> more changed lines". A
//! reference to a recovery copy (".<name>.autosave", ".<name>.autosave-<tag>") reads as one
//! to the file it stands for: only the user's edits show. Says "No changes against <name>."
//! when the two are equal, "<name> is not on disk: all <n> lines are new." when `saved` does
//! not exist (an untitled project), and "<saved> cannot be read: …" or "<kept> cannot be
//! read: …" when a file cannot be read. Cost: O(n) for one changed block of lines; the lines between the
//! first and the last change are compared pairwise while there are at most 250000 pairs,
//! else they are listed as removed and added.
JORVAKGUI_EXPORT QString recoveryDifference(const QString &saved, const QString &kept, int maxLines = 8);

}

#endif
