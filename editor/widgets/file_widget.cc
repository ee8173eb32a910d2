/*
 * Keeps the file name solely as the text of the line edit, quotes included, and derives the bare
 * path from it when needed. Typing, the file dialog, the "Absolute" box and the XML reader all end
 * in setting that text, and its change signal is passed on as valueChanged. Relative paths are
 * resolved against the main window's project directory.
 */
#include "editor/widgets/file_widget.h"
#include "editor/core/main_window_interface.h"
#include "editor/widgets/xml_text.h"
#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace xercesc;

namespace JorvakGUI {

FileWidget::FileWidget(const QString &file, const QString &description_, const QString &extensions_, int mode_,
                       bool quote_, bool absolutePath, QFileDialog::Options options_)
  : description(description_), extensions(extensions_), mode(mode_), quote(quote_), options(options_) {
  auto *layout = new QHBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  setLayout(layout);
  text = new QLineEdit;
  layout->addWidget(text);
  auto *button = new QPushButton("Browse");
  layout->addWidget(button);
  path = new QCheckBox;
  connect(button, &QPushButton::clicked, this, &FileWidget::selectFile);
  connect(text, &QLineEdit::textChanged, this, &FileWidget::valueChanged);
  // Set before the check box is connected, so the initial tick does not run changePath and rewrite
  // the given name.
  setFile(file);
  if (absolutePath) {
    layout->addWidget(new QLabel("Absolute"));
    layout->addWidget(path);
    connect(path, &QCheckBox::stateChanged, this, &FileWidget::changePath);
  } else
    path->hide();
}

// With quoting on, one character is cut from each end, so the text is expected to carry both
// quotes. Empty text gives an empty path.
QString FileWidget::pathOf(const QString &t) const { return quote ? t.mid(1, t.size() - 2) : t; }

QString FileWidget::getFile(bool removeQuotes) const { return removeQuotes ? pathOf(text->text()) : text->text(); }

void FileWidget::setFile(const QString &t) {
  text->setText(t);
  const QString p = pathOf(t);
  // The tick follows the path: a non-empty absolute one sets it, a relative or empty one clears
  // it.
  path->setChecked(!p.isEmpty() && !QDir::isRelativePath(p));
}

// With the project directory /w/p, ticking turns mesh/a.asc into /w/p/mesh/a.asc and unticking
// turns it back. A file outside, such as /w/q/b.asc, becomes ../q/b.asc.
void FileWidget::changePath(int state) {
  const QString p = pathOf(text->text());
  const QDir dir = mw->getProjectDir();
  text->setText(quoted(state ? dir.absoluteFilePath(p) : dir.relativeFilePath(p)));
}

void FileWidget::selectFile() {
  const QString p = pathOf(text->text());
  // A relative path is completed first, because the dialog would otherwise resolve it against the
  // process's working directory.
  const QString start = path->isChecked() ? p : mw->getProjectDir().absoluteFilePath(p);
  QString picked;
  if (mode == 0)
    picked = QFileDialog::getOpenFileName(this, description, start, extensions, nullptr, options);
  else if (mode == 1)
    picked = QFileDialog::getSaveFileName(this, description, start, extensions, nullptr, options);
  else
    picked = QFileDialog::getExistingDirectory(this, description, start, QFileDialog::ShowDirsOnly);
  takePicked(picked);
}

void FileWidget::takePicked(const QString &picked) {
  // A cancelled dialog returns an empty string; the present name is then kept.
  if (picked.isEmpty())
    return;
  const QDir dir = mw->getProjectDir();
  text->setText(quoted(path->isChecked() ? dir.absoluteFilePath(picked) : dir.relativeFilePath(picked)));
}

DOMElement *FileWidget::initializeUsingXML(DOMElement *element) {
  QString t;
  if (!elementText(element, t))
    return nullptr;
  setFile(t);
  return element;
}

DOMElement *FileWidget::writeXMLFile(DOMNode *parent, DOMNode *) {
  appendText(parent, text->text());
  return nullptr;
}

}
