/*
 * Ties a parsed document to its row in the file tree. Path, name and type are worked out once at
 * construction; afterwards the modified mark and the reference list change, and the main window,
 * if there is one, is told.
 */
#include "editor/core/file_item_data.h"
#include "editor/core/main_window_interface.h"
#include <algorithm>
#include <QDir>

namespace JorvakGUI {

QString documentFile(const xercesc::DOMDocument *doc) {
  try {
    return QString::fromStdString(Plexary::wrapDocument(doc)->getDocumentFilename().string());
  } catch (const std::exception &) {
    return QString(); // another scheme: no local file
  }
}

// Without a main window there is no project directory to be relative to, so the name is the plain
// path.
FileItemData::FileItemData(xercesc::DOMDocument *doc) : document(doc), fileInfo(documentFile(doc)) {
  name = mw ? mw->getProjectDir().relativeFilePath(fileInfo.absoluteFilePath()) : fileInfo.filePath();
  Plexary::X x;
  type = QString::fromStdString(x % doc->getDocumentElement()->getLocalName());
}

void FileItemData::setModified(bool m) {
  if (m == modified)
    return;
  modified = m;
  if (mw)
    mw->fileModifiedChanged();
}

// One call drops one entry: with an item listed twice, the first call keeps the file and the
// second hands it to the window.
void FileItemData::removeReference(EmbedItemData *item) {
  if (!references.empty()) {
    auto it = std::find(references.begin(), references.end(), item);
    if (it == references.end())
      return;
    references.erase(it);
    if (!references.empty())
      return;
  }
  if (mw)
    mw->removeFile(this);
}

}
