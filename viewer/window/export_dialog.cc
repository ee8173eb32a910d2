/*
 * Builds one form in three variants, for a single frame, a PNG sequence or a video, and hands the
 * entries to the caller through getters. The two constructor flags decide which rows exist; the
 * pointers of rows left out stay null, which the getters and the OK handler allow for. Fields
 * start from the settings table, and the dialog itself exports nothing.
 */
#include "viewer/window/export_dialog.h"
#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>
#include "viewer/scene/app_settings.h"

namespace GlimraGUI {

namespace {

const char *const pngToolTip =
  "For each frame a underscore and a 6-digit sequence number is\nappended to the base-file, e.g: glimra_000341.png";
// The dialog leaves %O, %B and %F in the command as they are; getVideoCmd returns the raw text.
// The units differ: %B is described in bits per second, the bit-rate field counts KiBit/s, so 2048
// there means 2048 * 1024 = 2097152 bits per second.
const char *const commandToolTip =
  "<p>Command to generate the video from a sequence of PNG-files:</p><ul>  <li>The input PNG sequence files are in "
  "the current directory of this command (being a temporary dir)       and are named glimra_000000.png, "
  "glimra_000001.png, ...\n  <li>The absolute path of the output video file can be accessed using %O\n  <li>The "
  "bit-rate (in unit Bits per second) can be accessed using %B\n  <li>The frame-rate (a floating point number) can be "
  "accessed using %F</ul><p>(if using ffmpeg '-c:v libvpx-vp9' (file extension *.webm) is a good codec for web pages "
  "and '-c:v libx264' (file extension *.mp4) is a good codec for MS-Powerpoint)</p>";

}

ExportDialog::ExportDialog(QWidget *parent, bool sequence_, bool video_)
  : QDialog(parent), sequence(sequence_), video(video_) {
  AppSettings &s = *appSettings;
  setWindowTitle(!sequence ? "Export current frame as PNG" : video ? "Export frame sequence as video"
                                                                    : "Export frame sequence as PNG");
  auto *layout = new QGridLayout(this);
  layout->addWidget(new QLabel("Resolution factor:"), 0, 0);
  resolutionFactor = new QDoubleSpinBox;
  // Range and decimals are set before the value, since a spin box clamps and rounds what it
  // receives: a stored 250 shows as 100, and 0.333 as 0.33.
  resolutionFactor->setRange(0.01, 100);
  resolutionFactor->setSingleStep(0.1);
  resolutionFactor->setDecimals(2);
  resolutionFactor->setValue(s.get<double>(AppSettings::exportdialog_resolutionfactor));
  layout->addWidget(resolutionFactor, 0, 1, 1, 2);

  layout->addWidget(new QLabel("Background:"), 1, 0);
  transparent = new QRadioButton("Transparent");
  sceneColor = new QRadioButton("Use scene color");
  // The group is exclusive, so one button going on turns the other off. That is why storing
  // sceneColor alone is enough to restore both.
  auto *group = new QButtonGroup(this);
  group->addButton(transparent);
  group->addButton(sceneColor);
  (s.get<bool>(AppSettings::exportdialog_usescenecolor) ? sceneColor : transparent)->setChecked(true);
  layout->addWidget(transparent, 1, 1);
  layout->addWidget(sceneColor, 1, 2);

  // Last grid row used above the file row: 1 for a single frame, 4 for a sequence. A video thus
  // has its file in row 5, bit rate in 6, command label and text in 7 and 8, and the buttons in 9.
  int r = 1;
  if (sequence) {
    layout->addWidget(new QLabel(video ? "Frames per second (%F):" : "Frames per second:"), 2, 0);
    fps = new QDoubleSpinBox;
    // 0 can be entered here, though MainWindow::exportSequence is declared to refuse a rate that
    // is not above 0. With one decimal, 29.97 becomes 30.0.
    fps->setRange(0, 100);
    fps->setSingleStep(1);
    fps->setDecimals(1);
    fps->setValue(s.get<double>(AppSettings::exportdialog_fps));
    layout->addWidget(fps, 2, 1, 1, 2);
    layout->addWidget(new QLabel("Speed:"), 3, 0);
    // Speed and frame range are only labels: no getter returns them, so the exporting code has to
    // take them from the main window.
    layout->addWidget(new QLabel("use current speed"), 3, 1, 1, 2);
    layout->addWidget(new QLabel("Frame range:"), 4, 0);
    layout->addWidget(new QLabel("use current range"), 4, 1, 1, 2);
    r = 4;
  }

  auto *fileLabel = new QLabel(video ? "Video-File (%O):" : "Base-PNG-File:");
  // Video and PNG names have separate settings keys, so exporting one kind does not replace the
  // name remembered for the other.
  fileName = new QLineEdit(s.get<QString>(video ? AppSettings::exportdialog_filename_video
                                                : AppSettings::exportdialog_filename_png));
  auto *browse = new QPushButton("Browse...");
  if (!video)
    for (QWidget *w : std::initializer_list<QWidget *>{fileLabel, fileName, browse})
      w->setToolTip(pngToolTip);
  layout->addWidget(fileLabel, r + 1, 0);
  layout->addWidget(fileName, r + 1, 1);
  layout->addWidget(browse, r + 1, 2);
  connect(browse, &QPushButton::clicked, this, [this]() {
    QString name = video ? QFileDialog::getSaveFileName(this, "Save video to file", fileName->text(), "Video (*.*)")
                         : QFileDialog::getSaveFileName(this, "Save PNG sequence to file", fileName->text(),
                                                        "PNG-image (*.png)");
    // Cancelling the file dialog gives an empty name, and the current entry then stays.
    if (!name.isEmpty())
      fileName->setText(name);
  });
  int last = r + 1;
  if (video) {
    layout->addWidget(new QLabel("Bit-Rate [KiBit/s] (%B):"), r + 2, 0);
    bitRate = new QSpinBox;
    bitRate->setRange(1, 102400);
    bitRate->setSingleStep(512);
    bitRate->setValue(s.get<int>(AppSettings::exportdialog_bitrate));
    layout->addWidget(bitRate, r + 2, 1, 1, 2);
    auto *cmdLabel = new QLabel("Video Command");
    cmdLabel->setToolTip(commandToolTip);
    layout->addWidget(cmdLabel, r + 3, 0);
    videoCmd = new QTextEdit;
    // Set and read back as plain text, so characters such as < in a command are not taken for
    // markup.
    videoCmd->setPlainText(s.get<QString>(AppSettings::exportdialog_videocmd));
    videoCmd->setToolTip(commandToolTip);
    layout->addWidget(videoCmd, r + 4, 0, 1, 3);
    last = r + 4;
  }

  auto *abort = new QPushButton("Abort");
  auto *ok = new QPushButton("OK");
  // Enter in a one-line field presses OK; in the command text it starts a new line.
  ok->setDefault(true);
  layout->addWidget(abort, last + 1, 0);
  layout->addWidget(ok, last + 1, 2);
  connect(abort, &QPushButton::clicked, this, &QDialog::reject);
  connect(ok, &QPushButton::clicked, this, [this]() {
    AppSettings &s = *appSettings;
    s.set(AppSettings::exportdialog_resolutionfactor, getResolutionFactor());
    s.set(AppSettings::exportdialog_usescenecolor, sceneColor->isChecked());
    // Without this test getFPS would return 0 for a single frame and overwrite the stored rate.
    // The video settings below are guarded for the same reason.
    if (sequence)
      s.set(AppSettings::exportdialog_fps, getFPS());
    if (video) {
      s.set(AppSettings::exportdialog_filename_video, getFileName());
      s.set(AppSettings::exportdialog_bitrate, getBitRate());
      s.set(AppSettings::exportdialog_videocmd, getVideoCmd());
    } else
      s.set(AppSettings::exportdialog_filename_png, getFileName());
    accept();
  });
}

double ExportDialog::getResolutionFactor() const { return resolutionFactor->value(); }
bool ExportDialog::getTransparent() const { return transparent->isChecked(); }
QString ExportDialog::getFileName() const { return fileName->text(); }
double ExportDialog::getFPS() const { return fps ? fps->value() : 0; }
// The 0 returned without a bit-rate field does not select PNG output: exportSequence is declared
// to make a video for 0 or more, so a PNG export needs a negative value there.
int ExportDialog::getBitRate() const { return bitRate ? bitRate->value() : 0; }
QString ExportDialog::getVideoCmd() const { return videoCmd ? videoCmd->toPlainText() : QString(); }

}
