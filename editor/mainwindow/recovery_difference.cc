#include "editor/mainwindow/recovery_difference.h"
#include <algorithm>
#include <cstddef>
#include <vector>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace JorvakGUI {

namespace {

// The lines of the file, references to recovery copies read as references to their files;
// false with `error` set when it cannot be read.
bool readLines(const QString &path, QStringList &lines, QString &error) {
  static const QRegularExpression copy("\\.([^\"'<>/\\s]+)\\.autosave(?:-[0-9]+)?(?=[\"'<\\s]|$)");
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    error = path + " cannot be read: " + f.errorString() + ".";
    return false;
  }
  QString text = QString::fromUtf8(f.readAll());
  text.replace(copy, "\\1");
  lines = text.split('\n');
  if (!lines.isEmpty() && lines.back().isEmpty())
    lines.removeLast();
  return true;
}

struct Change {
    char sign; // '-' a line of the saved file, '+' one of the recovery
    int line;  // from 1, in its own file
    QString text;
};

// The changes that turn saved[from, savedEnd) into kept[from, keptEnd): a longest common
// subsequence of the lines when the table is small, else every line removed and added.
void changesBetween(const QStringList &saved, const QStringList &kept, int from, int savedEnd, int keptEnd,
                    std::vector<Change> &changes) {
  const int n = savedEnd - from, m = keptEnd - from;
  auto removed = [&](int i) { changes.push_back({'-', i + 1, saved[i]}); };
  auto added = [&](int j) { changes.push_back({'+', j + 1, kept[j]}); };
  if (static_cast<long long>(n) * m > 250000) {
    for (int i = from; i < savedEnd; ++i)
      removed(i);
    for (int j = from; j < keptEnd; ++j)
      added(j);
    return;
  }
  // common[i][j]: the longest common subsequence of the tails from i and j.
  const std::size_t width = static_cast<std::size_t>(m) + 1;
  std::vector<int> common((static_cast<std::size_t>(n) + 1) * width, 0);
  auto at = [&](int i, int j) -> int & { return common[static_cast<std::size_t>(i) * width + static_cast<std::size_t>(j)]; };
  for (int i = n - 1; i >= 0; --i)
    for (int j = m - 1; j >= 0; --j)
      at(i, j) = saved[from + i] == kept[from + j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
  int i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && saved[from + i] == kept[from + j]) {
      ++i;
      ++j;
    } else if (i < n && (j == m || at(i + 1, j) >= at(i, j + 1)))
      removed(from + i++); // a replaced line reads as removed, then added
    else
      added(from + j++);
  }
}

QString shown(const QString &line) {
  const QString text = line.trimmed();
  return text.size() > 100 ? text.left(100) + QString::fromUtf8("…") : text;
}

}

QString recoveryDifference(const QString &saved, const QString &kept, int maxLines) {
  QStringList before, after;
  QString error;
  const QString name = QFileInfo(saved).fileName();
  // An untitled project's recovery, or one of a file deleted since: all of it is new.
  if (!QFileInfo::exists(saved))
    return readLines(kept, after, error) ? name + " is not on disk: all " + QString::number(after.size()) +
                                             " lines are new."
                                         : error;
  if (!readLines(saved, before, error) || !readLines(kept, after, error))
    return error;
  int first = 0;
  const int common = static_cast<int>(std::min(before.size(), after.size()));
  while (first < common && before[first] == after[first])
    ++first;
  int savedEnd = static_cast<int>(before.size()), keptEnd = static_cast<int>(after.size());
  while (savedEnd > first && keptEnd > first && before[savedEnd - 1] == after[keptEnd - 1]) {
    --savedEnd;
    --keptEnd;
  }
  if (savedEnd == first && keptEnd == first)
    return "No changes against " + name + ".";
  std::vector<Change> changes;
  changesBetween(before, after, first, savedEnd, keptEnd, changes);
  QString text = "Changes against " + name + ":";
  const std::size_t told = std::min(changes.size(), static_cast<std::size_t>(std::max(maxLines, 0)));
  for (std::size_t k = 0; k < told; ++k)
    text += QString("\n  %1 %2: %3").arg(QChar(changes[k].sign)).arg(changes[k].line).arg(shown(changes[k].text));
  if (told < changes.size())
    text += QString::fromUtf8("\n  … and %1 more changed lines").arg(changes.size() - told);
  return text;
}

}
