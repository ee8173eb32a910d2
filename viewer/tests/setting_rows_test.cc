// The setting rows without a main window: what a row shows of the table, what a change
// stores and applies, and what it never does (write while building, react to the wheel).
#include "viewer/window/setting_rows.h"
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include "testsupport/temp_directory.h"

namespace {

using GlimraGUI::AppSettings;
using GlimraGUI::appSettings;

// The helpers look only at the newest row of the one shared grid, so a test must fetch a row's
// editor before it adds the next row.
class SettingRowTest : public testing::Test {
  protected:
    void SetUp() override {
      // The path comes first: QSettings settles its file when it is constructed, so a table built
      // earlier would not use the temporary directory.
      QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(dir.path()));
      appSettings = std::make_unique<AppSettings>();
      page.setLayout(grid);
    }
    void TearDown() override { appSettings.reset(); }
    // The editor in column 2 of the last row.
    template<class T> T *editor() {
      // At least one row must have been built: an empty grid still counts one row but has no item
      // there. An editor of another type than T gives null.
      return qobject_cast<T *>(grid->itemAtPosition(grid->rowCount() - 1, 2)->widget());
    }
    QString label() { return qobject_cast<QLabel *>(grid->itemAtPosition(grid->rowCount() - 1, 1)->widget())->text(); }
    static void turnWheel(QWidget *w) {
      // An angle delta of 120 is one notch. sendEvent delivers at once, so the caller can check
      // the editor right after it.
      QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(w, &wheel);
    }

    jorvak_test::TestDirectory dir{"glimra-rows-", jorvak_test::TestDirectory::Home::keep};
    QWidget page;
    QGridLayout *grid = new QGridLayout;
    std::vector<double> applied;
};

TEST_F(SettingRowTest, NumberRowsShowConvertedAndClampedValuesAndStoreTheirType) {
  // anglePerKeyPress is stored as the integer 5; a double row shows it and stores a double.
  new GlimraGUI::DoubleSetting(grid, AppSettings::anglePerKeyPress, QIcon(), "Angle:", "deg",
                               [this](double v) { applied.push_back(v); }, 0, 100, 0.5);
  auto *box = editor<QDoubleSpinBox>();
  EXPECT_EQ(label(), "Angle:");
  EXPECT_EQ(box->value(), 5.0);
  EXPECT_EQ(box->suffix(), " deg");
  EXPECT_EQ(box->decimals(), 6);
  // Read as a QVariant the entry keeps its stored type, so an Int here shows that building the row
  // did not write the value back as a double.
  EXPECT_EQ(appSettings->get<QVariant>(AppSettings::anglePerKeyPress).userType(), QMetaType::Int);
  EXPECT_TRUE(applied.empty()) << "building applied a value";
  turnWheel(box);
  EXPECT_EQ(box->value(), 5.0);
  box->setValue(7.5);
  EXPECT_EQ(appSettings->get<QVariant>(AppSettings::anglePerKeyPress).userType(), QMetaType::Double);
  EXPECT_EQ(appSettings->get<double>(AppSettings::anglePerKeyPress), 7.5);
  EXPECT_EQ(applied, std::vector<double>{7.5});

  // Out of range: shown clamped, the table keeps its value until the user changes the row.
  appSettings->set(AppSettings::hdf5RefreshDelta, 5000);
  // 5000 lies above the limit of 1000, so the spin box has to clamp it while the row is built;
  // storing that would replace the 5000 in the table.
  new GlimraGUI::IntSetting(grid, AppSettings::hdf5RefreshDelta, QIcon(), "Delta:", "", {}, 0, 1000);
  auto *intBox = editor<QSpinBox>();
  EXPECT_EQ(intBox->value(), 1000);
  EXPECT_TRUE(intBox->suffix().isEmpty());
  EXPECT_EQ(appSettings->get<int>(AppSettings::hdf5RefreshDelta), 5000);
  turnWheel(intBox);
  EXPECT_EQ(intBox->value(), 1000);
  // The new value must differ from the 1000 shown, since a spin box reports no change when it is
  // set to the value it has.
  intBox->setValue(10); // an empty apply function only stores
  EXPECT_EQ(appSettings->get<int>(AppSettings::hdf5RefreshDelta), 10);

  // A value that does not convert shows as 0.
  appSettings->set(AppSettings::shortAniTime, QString("soon"));
  new GlimraGUI::IntSetting(grid, AppSettings::shortAniTime, QIcon(), "Time:", "ms", {}, -5, 1000);
  // The range starts at -5 so that the 0 comes from the failed conversion and not from clamping to
  // the lower limit.
  EXPECT_EQ(editor<QSpinBox>()->value(), 0);
}

TEST_F(SettingRowTest, ChoiceRowOutsideItsListAndWithoutToolTips) {
  appSettings->set(AppSettings::complexityType, 7);
  std::vector<int> picked;
  new GlimraGUI::ChoiceSetting(grid, AppSettings::complexityType, QIcon(), "Type:", {{"A", "first"}, {"B", ""}},
                               [&picked](int i) { picked.push_back(i); });
  auto *box = editor<QComboBox>();
  ASSERT_EQ(box->count(), 2);
  // Index 7 with two entries selects nothing. Falling back to entry 0 would misstate the table,
  // and storing that choice would overwrite the 7.
  EXPECT_EQ(box->currentIndex(), -1);
  EXPECT_EQ(box->itemData(0, Qt::ToolTipRole).toString(), "first");
  EXPECT_FALSE(box->itemData(1, Qt::ToolTipRole).isValid());
  EXPECT_EQ(appSettings->get<int>(AppSettings::complexityType), 7);
  turnWheel(box);
  EXPECT_EQ(box->currentIndex(), -1);
  EXPECT_TRUE(picked.empty());
  box->setCurrentIndex(1);
  EXPECT_EQ(appSettings->get<int>(AppSettings::complexityType), 1);
  EXPECT_EQ(picked, std::vector<int>{1});
}

TEST_F(SettingRowTest, StringRowStoresEveryEdit) {
  QString last;
  new GlimraGUI::StringSetting(grid, AppSettings::exportdialog_filename_png, QIcon(), "File:",
                               [&last](QString s) { last = s; });
  auto *edit = editor<QLineEdit>();
  EXPECT_EQ(edit->text(), "glimra.png");
  // setText emits textChanged but neither textEdited nor editingFinished, so the row has to follow
  // the first of these.
  edit->setText("x.png");
  EXPECT_EQ(appSettings->get<QString>(AppSettings::exportdialog_filename_png), "x.png");
  EXPECT_EQ(last, "x.png");
}

TEST_F(SettingRowTest, ColourRowAppliesEveryColourAndTheButtonShowsTheTable) {
  std::vector<QColor> colours;
  new GlimraGUI::ColorSetting(grid, AppSettings::highlightLineColor, QIcon(), "Highlight:",
                              [&colours](const QColor &c) { colours.push_back(c); });
  auto *button = editor<QPushButton>();
  // Samples the middle of the icon, fetched anew on each call because an icon kept from before
  // would show the old colour.
  auto buttonColour = [button]() { return button->icon().pixmap(100, 100).toImage().pixelColor(50, 50); };
  EXPECT_EQ(button->text(), "Color...");
  EXPECT_EQ(buttonColour(), QColor(0, 255, 255));
  auto *dialog = page.findChild<QColorDialog *>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "Select Color: Highlight:");
  // Without OK and Cancel no step confirms or takes back a choice, so a colour counts as soon as
  // it becomes current.
  EXPECT_TRUE(dialog->testOption(QColorDialog::NoButtons));
  button->click();
  EXPECT_TRUE(dialog->isVisible());
  dialog->setCurrentColor(QColor(10, 20, 30));
  dialog->setCurrentColor(QColor(40, 50, 60));
  dialog->close();
  EXPECT_EQ(colours, (std::vector<QColor>{QColor(10, 20, 30), QColor(40, 50, 60)}));
  EXPECT_EQ(appSettings->get<QColor>(AppSettings::highlightLineColor), QColor(40, 50, 60));
  EXPECT_EQ(buttonColour(), QColor(40, 50, 60));
  button->click(); // shown again with its last colour
  EXPECT_EQ(dialog->currentColor(), QColor(40, 50, 60));
}

}
