#ifndef GLIMRAGUI_VIDEO_COMMAND_H
#define GLIMRAGUI_VIDEO_COMMAND_H

// The video encoding of a frame sequence: the user's command template is split into words
// (quotes keep a word together and are removed), the word "&&" separates commands, and the
// placeholders %O (output file), %B (bit rate in bit/s) and %F (frames per second, one
// decimal) are replaced inside the words. Every command runs as an argument vector, without a
// shell, in the directory of the frame files; file names are never parsed as command text.

#include <QString>
#include <QStringList>
#include <vector>
#include "viewer/scene/export.h"

namespace GlimraGUI {

//! The commands of the template, each a program and its arguments, placeholders replaced.
//! An unterminated quote runs to the end of the template; empty commands are dropped.
GLIMRAGUI_EXPORT std::vector<QStringList> videoCommands(const QString &templ, const QString &output, long long bitsPerSecond,
                                                        double fps);

//! Runs the commands in turn in workDir until one fails; their output goes to the console.
//! False when a program does not start (a Warn line "Could not start '<program>': <reason>")
//! or exits with a status other than 0. The process's own working directory is not changed.
GLIMRAGUI_EXPORT bool runVideoCommands(const std::vector<QStringList> &commands, const QString &workDir);

}

#endif
