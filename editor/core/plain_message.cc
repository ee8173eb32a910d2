#include "editor/core/plain_message.h"
#include <QRegularExpression>

namespace JorvakGUI {

namespace {

// The character references of the echo view's HTML, in one pass: "&amp;lt;" stays "&lt;".
QString decodeEntities(const QString &text) {
  static const QRegularExpression reference("&(?:(lt|gt|amp|quot|apos)|#([0-9]{1,7})|#[xX]([0-9a-fA-F]{1,6}));");
  QString plain;
  int from = 0;
  for (auto it = reference.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    plain += text.mid(from, m.capturedStart() - from);
    from = m.capturedEnd();
    const QString name = m.captured(1);
    uint code = 0;
    if (name == "lt")
      code = '<';
    else if (name == "gt")
      code = '>';
    else if (name == "amp")
      code = '&';
    else if (name == "quot")
      code = '"';
    else if (name == "apos")
      code = '\'';
    else
      code = m.captured(2).isEmpty() ? m.captured(3).toUInt(nullptr, 16) : m.captured(2).toUInt();
    // A reference to no character stays as it was written.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      plain += m.captured(0);
    else
      plain += QString::fromUcs4(&code, 1);
  }
  return plain + text.mid(from);
}

}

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
  // The markup goes first: an escaped "&lt;b&gt;" is text, not a tag.
  return decodeEntities(text.remove(markup));
}

}
