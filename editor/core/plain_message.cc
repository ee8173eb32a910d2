#include "editor/core/plain_message.h"
#include <QRegularExpression>

namespace JorvakGUI {

QString plainMessage(const QString &html) {
  // The link of a located error: href="<file>?xpath=<xpath>[&ecount=<n>][&line=<n>]".
  static const QRegularExpression located(
      "<span class=\"PLEXARY_ERROROUTPUT[^\"]*\"><a href=\"(.*?)\\?xpath=[^\"&]*(?:&ecount=(\\d+))?(?:&line=(\\d+))?\">"
      ".*?</a>: <span class=\"PLEXARY_MSG\">");
  static const QRegularExpression markup("</?(?:span|a|b|i|p|pre|br)\\b[^>]*>");
  QString text;
  int from = 0;
  for (auto it = located.globalMatch(html); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    text += html.mid(from, m.capturedStart() - from) + m.captured(1) + ":";
    if (!m.captured(3).isEmpty())
      text += m.captured(3) + ":";
    if (!m.captured(2).isEmpty())
      text += " [ecount=" + m.captured(2) + "]:";
    text += " ";
    from = m.capturedEnd();
  }
  text += html.mid(from);
  return text.remove(markup);
}

}
