#include "editor/widgets/xml_editor_widget.h"
#include "editor/widgets/values/highlighters.h"
#include "editor/widgets/xml_text.h"
#include <stdexcept>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QTextEdit>
#include <xercesc/dom/DOMDocument.hpp>

using namespace xercesc;

namespace JorvakGUI {

XMLEditorWidget::XMLEditorWidget(const QString &text) {
  auto *layout = new QHBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  setLayout(layout);
  editor = new QTextEdit;
  editor->setMinimumSize(300, 200);
  static const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  editor->setFont(fixed);
  new XMLHighlighter(editor->document());
  editor->setPlainText(text);
  layout->addWidget(editor);
}

DOMElement *XMLEditorWidget::initializeUsingXML(DOMElement *element) {
  editor->setPlainText(serializeElement(element));
  return element;
}

DOMElement *XMLEditorWidget::writeXMLFile(DOMNode *node, DOMNode *) {
  try {
    DOMNode *parent = node->getParentNode();
    if (!parent)
      throw std::runtime_error("The element to replace stands in no document.");
    DOMElement *e = parseElement(editor->toPlainText(), node->getOwnerDocument());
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
    parseElement(editor->toPlainText(), doc.get());
    return QString();
  } catch (const std::exception &ex) {
    return QString::fromStdString(ex.what());
  }
}

std::vector<QString> strToVec(const QString &str) {
  if (str.isEmpty() || str == "[]" || str.startsWith("[;"))
    return {};
  int begin = str.indexOf('[') + 1; // 0 without "["
  int end = str.indexOf(']', begin);
  const QString inner = str.mid(begin, end < 0 ? -1 : end - begin);
  std::vector<QString> result;
  for (const QString &s : inner.split(';'))
    result.push_back(s);
  return result;
}

}
