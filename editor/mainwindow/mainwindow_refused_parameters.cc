// A refused value the parameters made: the runner sees only the number (a radius of -0.05), the
// modeller wrote a parameter's name or an expression of parameters. The refusal names the
// parameters with their values, and their rows in the parameter tree are marked.
#include "editor/mainwindow/mainwindow.h"
#include "editor/core/embed_item_data.h"
#include "editor/core/parameter.h"
#include "editor/trees/element_tree_model.h"
#include "editor/trees/parameter_tree_model.h"
#include "editor/trees/views.h"
#include "xmlhelper/dom.h"
#include <algorithm>
#include <functional>
#include <set>
#include <QRegularExpression>
#include <xercesc/dom/DOMElement.hpp>

using namespace xercesc;

namespace JorvakGUI {

namespace {

// The names a value's text uses: its identifiers outside quoted strings (a file name, a
// choice); none for a text that is a number.
QStringList namesUsedIn(const QString &text) {
  bool number = false;
  text.trimmed().toDouble(&number);
  if (number)
    return {};
  static const QRegularExpression quoted("\"[^\"]*\"|'[^']*'");
  static const QRegularExpression identifier("[A-Za-z_][A-Za-z0-9_]*");
  const QString unquoted = QString(text).remove(quoted);
  QStringList names;
  for (auto it = identifier.globalMatch(unquoted); it.hasNext();)
    if (const QString name = it.next().captured(); !names.contains(name))
      names.push_back(name);
  return names;
}

}

std::vector<Parameter *> MainWindow::parametersUsedAt(const DOMElement *refused) const {
  if (!refused || refused->getFirstElementChild())
    return {};
  Plexary::X x;
  const QStringList names = namesUsedIn(QString::fromStdString(x % refused->getTextContent()));
  if (names.isEmpty())
    return {};
  std::set<const DOMNode *> enclosing;
  for (const DOMNode *n = refused; n; n = n->getParentNode())
    enclosing.insert(n);
  // The innermost row whose element, or the Embed giving its parameters, holds the value: a
  // row is visited before the rows below it.
  EmbedItemData *holder = nullptr;
  std::function<void(const TreeItem *)> visit = [&](const TreeItem *item) {
    if (auto *data = dynamic_cast<EmbedItemData *>(item->getItemData());
        data && (enclosing.count(data->getXMLElement()) || enclosing.count(data->getEmbedXMLElement())))
      holder = data;
    for (int r = 0; r < item->childCount(); ++r)
      visit(item->child(r));
  };
  visit(elementModel->getItem(QModelIndex()));
  if (!holder)
    return {};
  std::vector<EmbedItemData *> levels = holder->getEmbedItemParents();
  levels.push_back(holder);
  std::vector<Parameter *> used;
  for (const QString &name : names)
    for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
      Parameter *found = nullptr;
      for (int i = 0; i < (*level)->getNumberOfParameters() && !found; ++i)
        if ((*level)->getParameter(i)->getName() == name)
          found = (*level)->getParameter(i);
      if (found) {
        used.push_back(found);
        break;
      }
    }
  return used;
}

QString MainWindow::parametersCause(const RunError &error) const {
  const DOMElement *refused = locate(error);
  const std::vector<Parameter *> used = parametersUsedAt(refused);
  if (used.empty())
    return QString();
  QStringList values;
  for (const Parameter *p : used)
    values.push_back(p->getName() + " = " + p->getValue().trimmed());
  Plexary::X x;
  return values.join(", ") + " makes " + QString::fromStdString(x % refused->getLocalName()) + " = " +
         QString::fromStdString(x % refused->getTextContent()).trimmed() + " refused: ";
}

void MainWindow::markRefusedParameters() {
  std::vector<std::pair<const Parameter *, QString>> refused;
  for (const RunError &error : runErrors)
    for (const Parameter *p : parametersUsedAt(locate(error)))
      refused.emplace_back(p, error.message);
  std::function<void(TreeItem *)> visit = [&](TreeItem *item) {
    const auto cause = std::find_if(refused.begin(), refused.end(), [item](const auto &r) {
      return r.first == item->getItemData();
    });
    item->setRefusal(cause == refused.end() ? QString() : cause->second);
    for (int r = 0; r < item->childCount(); ++r)
      visit(item->child(r));
  };
  visit(parameterModel->getItem(QModelIndex()));
  parameterView->viewport()->update();
}

}
