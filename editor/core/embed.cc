/*
 * Finds the pieces an item is built from and reports referenced files that do not exist.
 * findEmbedParts resolves the parameter reference, then the element reference, through
 * getQFileInfoForEmbed and registers the files with the window; bindEmbedded hands the result to
 * the item. A missing file leaves a text in the pending list, which a zero-delay timer empties
 * through EmbedWarnings::show.
 */
#include "editor/core/embed.h"
#include "editor/core/file_item_data.h"
#include "editor/core/parameter.h"
#include <iostream>
#include <QDir>
#include <QMessageBox>
#include <QTimer>

using namespace xercesc;

namespace JorvakGUI {

namespace {
QStringList pendingWarnings;
bool showScheduled = false;
bool boxOpen = false;
}

void EmbedWarnings::add(const QString &text) {
  pendingWarnings.push_back(text);
  // Three missing files found in one load give three texts but a single queued call.
  if (!showScheduled) {
    showScheduled = true;
    QTimer::singleShot(0, [] { EmbedWarnings::show(); });
  }
}

QStringList EmbedWarnings::take() {
  QStringList texts;
  texts.swap(pendingWarnings);
  return texts;
}

void EmbedWarnings::show() {
  // Reset before the early return, so that the next add queues a new call even when this one shows
  // nothing.
  showScheduled = false;
  if (boxOpen || pendingWarnings.empty())
    return;
  const QString text = take().join("\n\n");
  if (MainWindowInterface::autoExit) {
    MainWindowInterface::exitOK = false;
    std::cerr << text.toStdString() << std::endl;
    return;
  }
  // The modal box runs its own event loop, in which a queued show can fire; the flag makes that
  // call return.
  boxOpen = true;
  QMessageBox::warning(nullptr, "Import/Reference model file", text, QMessageBox::Ok);
  boxOpen = false;
}

std::optional<QFileInfo> getQFileInfoForEmbed(const DOMElement *embed, const std::string &attribute,
                                              const MainWindowInterface::ParameterLevels &) {
  std::string file;
  try {
    file = Plexary::wrapElement(embed)->getAttribute(attribute);
  } catch (const Plexary::DOMEvalException &ex) {
    std::cerr << ex.getMessage() << std::endl;
    MainWindowInterface::exitOK = false;
  } catch (...) {
    std::cerr << "Unknwon error" << std::endl;
    MainWindowInterface::exitOK = false;
  }
  // The preprocessor evaluates every '{' (an escaped "\{" too): the editor resolves none.
  if (file.find('{') != std::string::npos)
    return std::nullopt;
  // The directory of the holding document's file: no URL decoding of its name.
  const QString holder = documentFile(embed->getOwnerDocument());
  // canonicalPath is empty when the holding file is not on disk; the current directory then
  // serves. With base /m/sub, "../a.xml" becomes /m/sub/../a.xml; an absolute reference stays as
  // it is.
  const QString base = holder.isEmpty() ? QString() : QFileInfo(holder).canonicalPath();
  const QString path = QDir(base.isEmpty() ? QDir::currentPath() : base).absoluteFilePath(QString::fromStdString(file));
  QFileInfo info(path);
  if (!info.exists())
    EmbedWarnings::add("The imported/referenced model file has a reference to another file which cannot be found:\n\n'" +
                       QString::fromStdString(file) +
                       "'\n\nSee the errors in the 'Jorvak Echo Area'.\n(This may happen e.g. if a model is imported "
                       "which has relative path reference to other files)");
  return info;
}

namespace Detail {

bool findEmbedParts(DOMElement *wrapper, EmbedItemData *parent, EmbedParts &parts) {
  auto ww = Plexary::wrapElement(wrapper);
  MainWindowInterface::ParameterLevels levels;
  bool updated = false;
  // Updates the parameter levels at the first reference only. Both failures return false, but only
  // an expression sets the flag by which Embed::create chooses the fallback item.
  auto resolve = [&](const char *attribute, FileItemData *&fileItem) {
    if (!updated) {
      levels = mw->updateParameters(parent, false);
      updated = true;
    }
    std::optional<QFileInfo> info = getQFileInfoForEmbed(wrapper, attribute, levels);
    if (!info) {
      parts.expression = true;
      return false;
    }
    if (!info->exists())
      return false;
    fileItem = mw->addFile(*info);
    return true;
  };
  if (ww->hasAttribute("parameterHref")) {
    if (!resolve("parameterHref", parts.parameterFile))
      return false;
    // With the parameters in their own file, the first child is already the embedded element;
    // otherwise an inline Parameter comes first and is skipped.
    parts.element = wrapper->getFirstElementChild();
  } else if (DOMElement *p = ww->getFirstElementChildNamed(PLEXARY % "Parameter"))
    parts.element = p->getNextElementSibling();
  else
    parts.element = wrapper->getFirstElementChild();
  if (ww->hasAttribute("href")) {
    if (!resolve("href", parts.file))
      return false;
    // The root of the referenced file replaces whatever child was found above.
    parts.element = parts.file->getXMLElement();
  }
  return parts.element != nullptr;
}

void bindEmbedded(EmbedItemData *item, DOMElement *wrapper, const EmbedParts &parts) {
  // The wrapper must be set before createParameters, which looks for an inline Parameter in it.
  item->setXMLElement(parts.element);
  item->setEmbedXMLElement(wrapper);
  // The item joins both files before its parameters are read: when reading them fails, the
  // item that is not made takes both references with it.
  item->setParameterFileItem(parts.parameterFile);
  item->setFileItem(parts.file);
  item->createParameters();
}

}

}
