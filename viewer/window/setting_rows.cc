#include "viewer/window/setting_rows.h"
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include "viewer/scene/utils.h"

namespace GlimraGUI {

namespace {

// Icon and label in columns 0 and 1 of the next free row; that row's number.
int placeLabels(QWidget *row, QGridLayout *layout, const QIcon &icon, const QString &label) {
  int size = QFontInfo(row->font()).pixelSize();
  int r = layout->rowCount();
  auto *iconLabel = new QLabel;
  iconLabel->setPixmap(icon.pixmap(size, size));
  layout->addWidget(iconLabel, r, 0);
  layout->addWidget(new QLabel(label), r, 1);
  return r;
}

// Stores the new value, then applies it (the table already holds it when set runs).
template<class T, class F> auto storeAndApply(AppSettings::AS key, F set) {
  return [key, set](T value) {
    appSettings->set<std::decay_t<T>>(key, value);
    if (set)
      set(value);
  };
}

QString suffix(const QString &unit) { return unit.isEmpty() ? QString() : " " + unit; }

QIcon colorIcon(const QColor &color) {
  QPixmap pixmap(100, 100);
  pixmap.fill(color);
  return QIcon(pixmap);
}

}

namespace {

// The spin box of a number row; prepare sets what comes between the range and the wheel
// filter (decimals and step of a double row).
template<class Box, class V>
void placeNumber(QWidget *row, QGridLayout *layout, AppSettings::AS key, const QIcon &icon, const QString &label,
                 const QString &unit, const std::function<void(V)> &set, V min, V max,
                 const std::function<void(Box *)> &prepare) {
  int r = placeLabels(row, layout, icon, label);
  auto *box = new Box(row);
  box->setMinimum(min);
  box->setMaximum(max);
  if (prepare)
    prepare(box);
  box->installEventFilter(&IgnoreWheelEventFilter::instance);
  box->setSuffix(suffix(unit));
  layout->addWidget(box, r, 2);
  box->setValue(appSettings->get<V>(key));
  QObject::connect(box, QOverload<V>::of(&Box::valueChanged), box, storeAndApply<V>(key, set));
}

}

IntSetting::IntSetting(QGridLayout *layout, AppSettings::AS key, const QIcon &icon, const QString &label,
                       const QString &unit, const std::function<void(int)> &set, int min, int max)
  : QWidget(layout->parentWidget()) {
  placeNumber<QSpinBox, int>(this, layout, key, icon, label, unit, set, min, max, {});
}

DoubleSetting::DoubleSetting(QGridLayout *layout, AppSettings::AS key, const QIcon &icon, const QString &label,
                             const QString &unit, const std::function<void(double)> &set, double min, double max,
                             double step)
  : QWidget(layout->parentWidget()) {
  placeNumber<QDoubleSpinBox, double>(this, layout, key, icon, label, unit, set, min, max,
                                      [step](QDoubleSpinBox *box) {
                                        box->setDecimals(6);
                                        box->setSingleStep(step);
                                      });
}

ChoiceSetting::ChoiceSetting(QGridLayout *layout, AppSettings::AS key, const QIcon &icon, const QString &label,
                             const std::vector<std::pair<QString, QString>> &list,
                             const std::function<void(int)> &set)
  : QWidget(layout->parentWidget()) {
  int r = placeLabels(this, layout, icon, label);
  auto *box = new QComboBox(this);
  for (int i = 0; i < int(list.size()); ++i) {
    box->insertItem(i, list[i].first);
    if (!list[i].second.isEmpty())
      box->setItemData(i, list[i].second, Qt::ToolTipRole);
  }
  box->installEventFilter(&IgnoreWheelEventFilter::instance);
  layout->addWidget(box, r, 2);
  // An index outside the list leaves no current entry (setCurrentIndex gives -1).
  box->setCurrentIndex(appSettings->get<int>(key));
  connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), box, storeAndApply<int>(key, set));
}

StringSetting::StringSetting(QGridLayout *layout, AppSettings::AS key, const QIcon &icon, const QString &label,
                             const std::function<void(QString)> &set)
  : QWidget(layout->parentWidget()) {
  int r = placeLabels(this, layout, icon, label);
  auto *edit = new QLineEdit(this);
  layout->addWidget(edit, r, 2);
  edit->setText(appSettings->get<QString>(key));
  connect(edit, &QLineEdit::textChanged, edit, storeAndApply<const QString &>(key, set));
}

ColorSetting::ColorSetting(QGridLayout *layout, AppSettings::AS key, const QIcon &icon, const QString &label,
                           const std::function<void(const QColor &)> &set)
  : QWidget(layout->parentWidget()) {
  int r = placeLabels(this, layout, icon, label);
  auto *dialog = new QColorDialog(this);
  dialog->setWindowTitle("Select Color: " + label);
  dialog->setOption(QColorDialog::NoButtons);
  dialog->setCurrentColor(appSettings->get<QColor>(key));
  auto *button = new QPushButton("Color...");
  connect(dialog, &QColorDialog::currentColorChanged, button, [key, set, button](const QColor &color) {
    appSettings->set(key, color);
    if (set)
      set(color);
    button->setIcon(colorIcon(appSettings->get<QColor>(key)));
  });
  button->setIcon(colorIcon(appSettings->get<QColor>(key)));
  connect(button, &QPushButton::clicked, this, [dialog]() { dialog->show(); });
  layout->addWidget(button, r, 2);
}

}
