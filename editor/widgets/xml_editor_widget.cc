/*
 * Moves an element between the DOM and a page of text: reading fills the page with indented XML,
 * and writing parses the page and swaps the result in for the given node. Checking parses into a
 * scratch document instead, so it leaves the model alone. getEditError builds on that check and
 * reads the position back out of the message to mark the line. strToVec stands apart and only
 * splits vector text.
 */
#include "editor/widgets/xml_editor_widget.h"
#include "editor/widgets/values/highlighters.h"
#include "editor/widgets/xml_text.h"
#include <algorithm>
#include <stdexcept>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextEdit>
#include <xercesc/dom/DOMDocument.hpp>

using namespace xercesc;

namespace JorvakGUI {

XMLEditorWidget::XMLEditorWidget(const QString &text) {
  auto *layout = new QHBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  setLayout(layout);
  editor = new QTextEdit;
  static const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  editor->setFont(fixed);
  // Room for a body's element: some sixty columns of twenty lines.
  const QFontMetrics metrics(fixed);
  editor->setMinimumSize(metrics.horizontalAdvance('x') * 60, metrics.lineSpacing() * 20);
  // A mark of a refused text is the text's as it was: it goes with the first change.
  connect(editor, &QTextEdit::textChanged, this, [this] {
    if (!editor->extraSelections().isEmpty())
      editor->setExtraSelections({});
  });
  new XMLHighlighter(editor->document());
  editor->setPlainText(text);
  layout->addWidget(editor);
}

DOMElement *XMLEditorWidget::initializeUsingXML(DOMElement *element) {
  editor->setPlainText(serializeElementIndented(element));
  return element;
}

DOMElement *XMLEditorWidget::writeXMLFile(DOMNode *node, DOMNode *) {
  try {
    DOMNode *parent = node->getParentNode();
    // Replacing goes through the parent, so a detached node is refused here and reported like a
    // parse failure.
    if (!parent)
      throw std::runtime_error("The element to replace stands in no document.");
    // Its own lines: a refusal of what was typed is found, and said, inside the text.
    DOMElement *e = parseElement(editor->toPlainText(), node->getOwnerDocument(), true);
    // Reached only once the text has parsed: a throw above leaves node where it stood.
    parent->replaceChild(e, node);
    return e;
  } catch (const std::exception &ex) {
    reportEditError(QString::fromStdString(ex.what()));
  } catch (...) {
    reportEditError("Unknown exception");
  }
  return nullptr;
}

QString XMLEditorWidget::parseError() const {
  try {
    auto doc = scratchDocument();
    // The resulting element is dropped without being attached, since only the exception matters
    // here.
    parseElement(editor->toPlainText(), doc.get());
    return QString();
  } catch (const std::exception &ex) {
    return QString::fromStdString(ex.what());
  }
}

QString XMLEditorWidget::getEditError() const {
  // Clears an earlier mark first, because several returns below set none.
  editor->setExtraSelections({});
  if (blankWritesNothing && editor->toPlainText().trimmed().isEmpty())
    return QString();
  const QString error = parseError();
  if (error.isEmpty())
    return error;
  // A message of another form is still returned as the error, only without a mark.
  static const QRegularExpression place("^line ([0-9]+), column ([0-9]+): ");
  const QRegularExpressionMatch m = place.match(error);
  if (!m.hasMatch())
    return error;
  const QTextBlock line = editor->document()->findBlockByNumber(m.captured(1).toInt() - 1);
  if (!line.isValid())
    return error;
  // A block's length includes its separator, so length() - 1 is the end of the line: with 4
  // characters, column 9 gives min(8, 4) = 4.
  QTextCursor at(line);
  // The parser's column counts from 1 and may stand one past the line's end.
  at.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor,
                  std::min(std::max(m.captured(2).toInt() - 1, 0), line.length() - 1));
  QTextEdit::ExtraSelection mark;
  mark.format.setBackground(QColor(255, 214, 214));
  mark.format.setProperty(QTextFormat::FullWidthSelection, true);
  mark.cursor = QTextCursor(line);
  editor->setExtraSelections({mark});
  editor->setTextCursor(at);
  editor->ensureCursorVisible();
  return error;
}

std::vector<QString> strToVec(const QString &str) {
  if (str.isEmpty() || str == "[]" || str.startsWith("[;"))
    return {};
  int begin = str.indexOf('[') + 1; // 0 without "["
  int end = str.indexOf(']', begin);
  // For "[1;2]" begin is 1 and end is 4, so mid(1, 3) gives "1;2"; without "]" the length -1 takes
  // the rest.
  const QString inner = str.mid(begin, end < 0 ? -1 : end - begin);
  std::vector<QString> result;
  // Empty parts are kept, so "[1;;2]" gives three entries and positions are not shifted.
  for (const QString &s : inner.split(';'))
    result.push_back(s);
  return result;
}

}
