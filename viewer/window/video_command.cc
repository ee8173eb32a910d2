/*
 * Turns a command template into argument vectors and runs them one after another as child
 * processes. The caller blocks until the last process has ended or one has failed.
 */
#include "viewer/window/video_command.h"
#include <algorithm>
#include <QProcess>
#include "matrix/atom.h"

namespace GlimraGUI {

namespace {

// The flag inWord is separate from the word's text so that an empty pair of quotes still yields an
// argument. For example, a"b c"d '' gives two words: "ab cd" and an empty one.
QStringList splitWords(const QString &text) {
  QStringList words;
  QString word;
  bool inWord = false;
  QChar quote;
  for (QChar c : text) {
    if (!quote.isNull()) {
      if (c == quote)
        quote = QChar();
      else
        word += c;
    } else if (c == '"' || c == '\'') {
      quote = c;
      inWord = true;
    } else if (c.isSpace()) {
      if (inWord)
        words << word;
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord)
    words << word;
  return words;
}

}

std::vector<QStringList> videoCommands(const QString &templ, const QString &output, long long bitsPerSecond, double fps) {
  std::vector<QStringList> commands(1);
  for (QString word : splitWords(templ)) {
    // Tested before the placeholders are replaced, so an output file named && does not split the
    // command.
    if (word == "&&") {
      commands.emplace_back();
      continue;
    }
    // Replacing after the split keeps an output path with spaces in one argument. A rate of 25
    // becomes "25.0".
    word.replace("%O", output).replace("%B", QString::number(bitsPerSecond)).replace("%F", QString::number(fps, 'f', 1));
    commands.back() << word;
  }
  // A template such as "a && && b" leaves an empty middle entry; runVideoCommands takes front() of
  // each command, which needs at least one word.
  commands.erase(std::remove_if(commands.begin(), commands.end(), [](const QStringList &c) { return c.isEmpty(); }),
                 commands.end());
  return commands;
}

bool runVideoCommands(const std::vector<QStringList> &commands, const QString &workDir) {
  for (const QStringList &command : commands) {
    QProcess process;
    process.setWorkingDirectory(workDir);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(command.front(), command.mid(1));
    // The argument -1 switches off the timeout, here and in waitForFinished below, so a long
    // encoding is not cut short.
    if (!process.waitForStarted(-1)) {
      talvix::Atom::msgStatic(talvix::Atom::Warn)
        << "Could not start '" << command.front().toStdString() << "': " << process.errorString().toStdString()
        << std::endl;
      return false;
    }
    process.waitForFinished(-1);
    // The exit code is only meaningful after a normal exit, so a crash is tested first.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
      return false;
  }
  return true;
}

}
