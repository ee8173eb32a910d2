// The help windows of the main window: the GUI help page, the XML documentation in the
// desktop's browser and the about box.
#include "viewer/window/mainwindow.h"
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QFontInfo>
#include <QGridLayout>
#include <QLabel>
#include <QTextEdit>
#include <QRegularExpression>
#include <QUrl>
#include "viewer/scene/utils.h"
#include "xmlhelper/namespaces.h"

namespace GlimraGUI {

namespace {

// Builds the main window's help dialogs and hands the XML documentation to the desktop. The GUI
// help and about dialogs are made by one helper on first use, kept in a member and afterwards just
// shown again, so their content is loaded once. The helper returns the dialog and passes the text
// widget and grid layout back through its reference parameters; the caller must place the text in
// the grid itself. The XML help keeps no window: it turns a namespace URI into a local file URL.
QDialog *textDialog(QWidget *parent, const QString &title, QTextEdit *&text, QGridLayout *&layout) {
  auto *dialog = new QDialog(parent);
  dialog->setWindowTitle(title);
  dialog->setMinimumSize(500, 500);
  // Constructing the layout with the dialog installs it there, so widgets added later are resized
  // with the window.
  layout = new QGridLayout(dialog);
  text = new QTextEdit(dialog);
  text->setReadOnly(true);
  Utils::enableTouch(text);
  return dialog;
}

const char *const aboutText =
  "<h1>Glimra - Jorvak Visualisation Viewer</h1>"
  "<p>Copyright &copy; the Jorvak suite developers &lt;jorvak-suite@jorvak.org&gt;</p>"
  "<p>Licensed under the GNU Lesser General Public License (LGPL) version 2.1 or later; see the file COPYING "
  "of the distribution.</p>"
  "<p>This is free software; see the source for copying conditions. There is NO warranty; not even for "
  "MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.</p>"
  "<h2>Authors:</h2>"
  "<ul><li>The Jorvak suite maintainer &lt;jorvak-suite@jorvak.org&gt;</li></ul>"
  "<h2>Dependencies:</h2>"
  "<pre>This software has the following direct dependencies:\n"
  "- Boost (https://www.boost.org) [Boost Software License]\n"
  "- Qt (https://www.qt.io) [LGPL]\n"
  "- chronak (http://www.jorvak.org) [LGPL]\n"
  "- glimra (http://www.jorvak.org) [LGPL]\n"
  "- Qwt (https://qwt.sourceforge.io) [Qwt License]\n"
  "- Coin3D/SoQt (https://coin3d.github.io) [BSD]\n"
  "</pre>"
  "<p>A special thanks to all authors of these projects.</p>";

}

void MainWindow::guiHelp() {
  // The member doubles as the "already built" flag; closing the dialog merely hides it, so the
  // next call skips straight to show().
  if (!guiHelpDialog) {
    QTextEdit *text;
    QGridLayout *layout;
    guiHelpDialog = textDialog(this, "GUI Help", text, layout);
    layout->addWidget(text, 0, 0);
    // Read once per process; a missing file leaves the window empty.
    QFile file(QString::fromStdString((Utils::getDocPath() / "guihelp.html").string()));
    if (file.open(QIODevice::ReadOnly)) {
      QByteArray bytes = file.readAll();
      // The text ends at the first zero byte or at the end of the array, whichever comes first: of
      // the five bytes 'a', 'b', 0, 'c', 'd' just "ab" is shown.
      text->setHtml(QString::fromUtf8(bytes.constData(), int(qstrnlen(bytes.constData(), uint(bytes.size())))));
    }
  }
  guiHelpDialog->show();
}

QUrl MainWindow::xmlHelpUrl() {
  // The documentation directory of a namespace is its URI with ':', '/' and '.' as '_'.
  QString dir = QString(Plexary::glimraURI).replace(QRegularExpression("[:/.]"), "_");
  return QUrl::fromLocalFile(QString::fromStdString(Utils::getXMLDocPath().string()) + "/" + dir + "/index.html");
}

void MainWindow::xmlHelp() { QDesktopServices::openUrl(xmlHelpUrl()); }

void MainWindow::aboutGlimra() {
  if (!aboutDialog) {
    QTextEdit *text;
    QGridLayout *layout;
    aboutDialog = textDialog(this, "About Glimra", text, layout);
    // Column 0 keeps the width of the logo; all extra width goes to the text in column 1.
    layout->setColumnStretch(0, 0);
    layout->setColumnStretch(1, 1);
    auto *logo = new QLabel(aboutDialog);
    logo->setAlignment(Qt::AlignTop);
    // QFontInfo reports the pixel size really used, even for a font set in points, where QFont
    // itself would give -1. A 16 pixel font gives a logo box of 48 by 48.
    int side = 3 * QFontInfo(font()).pixelSize();
    logo->setPixmap(Utils::QIconCached((Utils::getIconPath() / "glimra.svg").string()).pixmap(side, side));
    layout->addWidget(logo, 0, 0);
    layout->addWidget(text, 0, 1);
    text->setHtml(aboutText);
  }
  aboutDialog->show();
}

}
