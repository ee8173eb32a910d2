#include "editor/dialogs/results/run_table.h"
#include "editor/widgets/basic_widgets.h"
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

namespace JorvakGUI {

void RunTable::clear() {
  names.clear();
  labels.clear();
  numbers.clear();
}

RunTable readRunTable(const boost::filesystem::path &file) {
  RunTable table;
  QFile f(QString::fromStdString(file.string()));
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
    return table;
  QTextStream in(&f);
  static const QRegularExpression blanks("\\s+");
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.trimmed().isEmpty())
      continue;
    const int close = line.lastIndexOf(']');
    const QString name = close < 0 ? line + "]" : line.left(close + 1);
    const QStringList rest = close < 0 ? QStringList() : line.mid(close + 1).split(blanks, Qt::SkipEmptyParts);
    table.names.push_back(name);
    table.labels.push_back(rest.size() > 0 ? rest[0] : QString());
    table.numbers.push_back(rest.size() > 1 ? parseInt32(rest[1]).value_or(0) : 0);
  }
  return table;
}

}
