// The exports of the 3D view on the real window: PNG images rendered off screen, frame
// sequences and their video, the Inventor scene and the PostScript page; sizes and rates
// that cannot be exported are refused with a message.
#include <cstdlib>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/nodes/SoFontStyle.h>
#include <Inventor/nodes/SoSeparator.h>
#include "viewer/scene/app_settings.h"
#include "viewer/window/export_dialog.h"
#include "viewer/widgets/qtriple_slider.h"
#include "viewer/tests/window_fixture.h"

namespace {

using glimra_test::WindowTest;

class ExportTest : public WindowTest {
  protected:
    void open(std::list<std::string> files = {}) {
      make(std::move(files));
      showWindow();
      ASSERT_TRUE(waitForSettledView());
    }
    //! Waits until the view has kept its size for a while: on a loaded machine the window's
    //! layout may still grow the view after it was first shown, and an export takes the size
    //! the view has when it runs.
    bool waitForSettledView() {
      QElapsedTimer unchanged;
      unchanged.start();
      return glimra_test::waitUntil([&] {
        SbVec2s size = window->viewer3D->getViewportRegion().getViewportSizePixels();
        if (size[0] != viewW || size[1] != viewH) {
          viewW = size[0];
          viewH = size[1];
          unchanged.restart();
        }
        return viewW > 0 && viewH > 0 && unchanged.elapsed() >= 300;
      });
    }
    QString file(const std::string &name) { return QString::fromStdString(dir / name); }
    int viewW = 0, viewH = 0;
};

TEST_F(ExportTest, PngAtAResolutionFactorWithBothBackgrounds) {
  open();
  SoFontStyle *font = window->viewer3D->getForegroundFontStyle();
  float fontSize = font->size.getValue();
  window->exportCurrentAsPNG(1.5, true, file("transparent.png"));
  EXPECT_EQ(font->size.getValue(), fontSize);
  QImage t(file("transparent.png"));
  ASSERT_FALSE(t.isNull());
  EXPECT_EQ(t.size(), QSize(int(viewW * 1.5), int(viewH * 1.5)));
  EXPECT_EQ(qAlpha(t.pixel(0, t.height() - 1)), 0);
  EXPECT_EQ(qAlpha(t.pixel(t.width() - 1, t.height() - 1)), 0);

  window->exportCurrentAsPNG(1, false, file("scene.png"));
  QImage s(file("scene.png"));
  ASSERT_FALSE(s.isNull());
  bool opaque = true;
  for (int y = 0; y < s.height(); y += 7)
    for (int x = 0; x < s.width(); x += 7)
      opaque = opaque && qAlpha(s.pixel(x, y)) == 255;
  EXPECT_TRUE(opaque);
  // The gradient: the bottom corner has the bottom colour (89, 89, 152).
  QRgb corner = s.pixel(0, s.height() - 1);
  EXPECT_NEAR(qBlue(corner), 152, 8);
}

TEST_F(ExportTest, TooLargeImagesAndZeroRatesAreRefused) {
  open();
  window->exportCurrentAsPNG(100, false, file("huge.png"));
  EXPECT_FALSE(QFile::exists(file("huge.png")));
  EXPECT_NE(status().find("maximum"), std::string::npos) << status();

  window->deltaTime = 0.01;
  window->exportSequence(1, false, file("seq.png"), 0, -1, "");
  EXPECT_NE(status().find("must be greater than 0"), std::string::npos) << status();
  window->speedSpinBox->setValue(0);
  window->exportSequence(1, false, file("seq.png"), 25, -1, "");
  EXPECT_NE(status().find("speed 0"), std::string::npos) << status();
  window->speedSpinBox->setValue(1);
  window->deltaTime = 0;
  window->exportSequence(1, false, file("seq.png"), 25, -1, "");
  EXPECT_NE(status().find("time step of 0"), std::string::npos) << status();
  EXPECT_TRUE(QDir(QString::fromStdString(dir.path())).entryList({"seq*"}).isEmpty());
}

TEST_F(ExportTest, InventorSceneReadsBack) {
  open();
  window->exportCurrentAsIV(file("scene"));
  QFile f(file("scene.iv"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readLine().startsWith("#Inventor V2.1 ascii"));
  SoInput in;
  ASSERT_TRUE(in.openFile((dir / "scene.iv").c_str()));
  SoSeparator *read = SoDB::readAll(&in);
  ASSERT_NE(read, nullptr);
  read->ref();
  EXPECT_GT(read->getNumChildren(), 0);
  read->unref();

#ifndef __SANITIZE_ADDRESS__ // see PostScriptPageOfTheViewSize
  window->exportCurrentAsPS(file("view.PS"));
  QFile ps(file("view.PS"));
  ASSERT_TRUE(ps.open(QIODevice::ReadOnly));
  EXPECT_TRUE(ps.readLine().startsWith("%!PS"));
#endif
}

// One millimetre per pixel: the page of an 800 x 600 view is 800 x 600 mm (2267.7 x 1700.8
// points).
TEST_F(ExportTest, PostScriptPageOfTheViewSize) {
#ifdef __SANITIZE_ADDRESS__
  // Coin's vector output frees its line records through a base pointer of another size
  // (a new-delete mismatch inside libCoin, in SoVectorizeAction's reset).
  GTEST_SKIP() << "Coin's PostScript output is not clean under the address sanitizer";
#endif
  make({"--closeall", "--geometry", "800x600+0+0"});
  window->frameSlider->hide(); // the whole width for the view
  showWindow();
  SbVec2s size = window->viewer3D->getViewportRegion().getViewportSizePixels();
  ASSERT_EQ(size, SbVec2s(800, 600));
  window->exportCurrentAsPS(file("view"));
  QFile ps(file("view.ps"));
  ASSERT_TRUE(ps.open(QIODevice::ReadOnly));
  QByteArray box;
  while (!ps.atEnd() && box.isEmpty()) {
    QByteArray line = ps.readLine();
    if (line.startsWith("%%BoundingBox:"))
      box = line.mid(14).trimmed();
  }
  QList<QByteArray> v = box.split(' ');
  ASSERT_EQ(v.size(), 4) << box.toStdString();
  EXPECT_NEAR(v[2].toDouble() - v[0].toDouble(), 800 / 25.4 * 72, 1.5) << box.toStdString();
  EXPECT_NEAR(v[3].toDouble() - v[1].toDouble(), 600 / 25.4 * 72, 1.5) << box.toStdString();
}

// "Abort" exports and stores nothing; "OK" stores the dialog's values, then exports.
TEST_F(ExportTest, ImageDialogOkStoresAndExportsAbortDoesNeither) {
  open();
  using GlimraGUI::AppSettings;
  const QString png = file("dialog.png");
  for (const char *button : {"Abort", "OK"}) {
    glimra_test::whenShown<GlimraGUI::ExportDialog>([png, button](GlimraGUI::ExportDialog *d) {
      d->resolutionFactor->setValue(0.5);
      d->transparent->setChecked(true);
      d->fileName->setText(png);
      for (QPushButton *b : d->findChildren<QPushButton *>())
        if (b->text() == button)
          b->click();
    });
    window->exportCurrentAsPNG();
    bool ok = std::string(button) == "OK";
    EXPECT_EQ(QFile::exists(png), ok) << button;
    EXPECT_EQ(GlimraGUI::appSettings->get<double>(AppSettings::exportdialog_resolutionfactor), ok ? 0.5 : 1.0);
    EXPECT_EQ(GlimraGUI::appSettings->get<bool>(AppSettings::exportdialog_usescenecolor), !ok);
    EXPECT_EQ(GlimraGUI::appSettings->get<QString>(AppSettings::exportdialog_filename_png),
              ok ? png : QString("glimra.png"));
  }
  QImage image(png);
  EXPECT_EQ(image.size(), QSize(viewW / 2, viewH / 2));
}

// The circle example at speed 10 and 25 frames per second: 16 images, then the video.
TEST_F(ExportTest, SequenceAndVideoOfTheCircle) {
  open({circleFile()});
  window->speedSpinBox->setValue(10);
  window->exportSequence(1, false, file("movie.jpg"), 25, -1, "");
  EXPECT_TRUE(QDir(QString::fromStdString(dir.path())).entryList({"movie*"}).isEmpty());
  window->exportSequence(0.5, false, file("movie.Png"), 25, -1, "");
  QStringList images = QDir(QString::fromStdString(dir.path())).entryList({"movie_*.png"}, QDir::Files, QDir::Name);
  ASSERT_EQ(images.size(), 16) << images.join(' ').toStdString();
  EXPECT_EQ(images.front(), "movie_000000.png");
  EXPECT_EQ(images.back(), "movie_000015.png");

  const std::string log = dir / "enc";
  setenv("FAKE_ENCODER_LOG", log.c_str(), 1);
  const QString cwd = QDir::currentPath();
  const QString output = file("a b;$(touch X).webm");
  window->exportSequence(0.5, false, output, 25, 2048, QString(FAKE_ENCODER) + " -b %B %O");
  QFile files(QString::fromStdString(log + ".files")), args(QString::fromStdString(log + ".args"));
  ASSERT_TRUE(files.open(QIODevice::ReadOnly) && args.open(QIODevice::ReadOnly));
  QStringList listed = QString::fromUtf8(files.readAll()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(listed.size(), 16);
  EXPECT_EQ(listed.front(), "glimra_000000.png");
  EXPECT_EQ(QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts),
            QStringList({"-b", "2097152", output}));
  EXPECT_FALSE(QFile::exists(file("X")));
  EXPECT_EQ(QDir::currentPath(), cwd);

  setenv("FAKE_ENCODER_STATUS", "1", 1);
  window->exportSequence(0.5, false, output, 25, 2048, QString(FAKE_ENCODER) + " %O");
  unsetenv("FAKE_ENCODER_STATUS");
  EXPECT_EQ(status(), "FAILED. See console output!");
}

}
