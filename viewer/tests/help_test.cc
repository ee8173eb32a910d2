// The help windows: one GUI help window whose page is read once, the XML documentation's URL.
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QTextEdit>
#include "viewer/tests/window_fixture.h"

namespace {

// Receives the URLs the viewer hands to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> urls;
  public Q_SLOTS:
    // QDesktopServices invokes this slot by the name given to setUrlHandler, so renaming it breaks
    // delivery at run time, not at compile time.
    void open(const QUrl &url) { urls << url; }
};

using glimra_test::WindowTest;

// findChildren searches the whole object tree below the widget and also returns hidden dialogs, so
// a closed window that still exists is counted.
QList<QDialog *> dialogsTitled(QWidget *w, const QString &title) {
  QList<QDialog *> found;
  for (QDialog *d : w->findChildren<QDialog *>())
    if (d->windowTitle() == title)
      found << d;
  return found;
}

TEST_F(WindowTest, GuiHelpIsOneWindowReadOnce) {
  make({});
  window->guiHelp();
  auto dialogs = dialogsTitled(window.get(), "GUI Help");
  ASSERT_EQ(dialogs.size(), 1);
  EXPECT_TRUE(dialogs[0]->isVisible());
  auto *text = dialogs[0]->findChild<QTextEdit *>();
  EXPECT_TRUE(text->toPlainText().contains("Mouse and touch gestures")) << text->toPlainText().toStdString();
  // Marks the page with text no help file would give: a second read would overwrite it.
  text->setPlainText("kept");
  // The dialog object has to survive being closed, because its pointer and that of its text widget
  // are used again below.
  dialogs[0]->close();
  window->guiHelp();
  EXPECT_EQ(dialogsTitled(window.get(), "GUI Help").size(), 1);
  EXPECT_EQ(text->toPlainText(), "kept"); // not read again
  EXPECT_TRUE(dialogs[0]->isVisible());

  window->aboutGlimra();
  window->aboutGlimra();
  ASSERT_EQ(dialogsTitled(window.get(), "About Glimra").size(), 1);
}

TEST_F(WindowTest, XmlHelpHandsTheDocumentationUrlOver) {
  make({});
  UrlCatcher catcher;
  QDesktopServices::setUrlHandler("file", &catcher, "open");
  window->xmlHelp();
  // The handler is removed while the catcher still exists, and before the assertion that may leave
  // the test early.
  QDesktopServices::unsetUrlHandler("file");
  ASSERT_EQ(catcher.urls.size(), 1);
  const QUrl &url = catcher.urls[0];
  EXPECT_TRUE(url.isLocalFile());
  EXPECT_TRUE(url.toLocalFile().endsWith("/share/plexary/doc/http___www_jorvak_org_Glimra/index.html"))
    << url.toString().toStdString();
}

}

#include "help_test.moc"
