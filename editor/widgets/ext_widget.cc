/*
 * Puts a header over a wrapped value widget and switches the pair between defined and undefined. A
 * press on the header, or the outcome of reading XML, goes through setActive, which keeps icon,
 * labels, comment button and value in step; updating, resizing and writing then reach the value
 * only if the row is mandatory or active. A value that starts undefined is hidden late, by the
 * first size query or polish event, and setActive has to respect that pending state.
 */
#include "editor/widgets/ext_widget.h"
#include "editor/core/utils.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/xml_text.h"
#include "xmlhelper/dom.h"
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <xercesc/dom/DOMDocument.hpp>

using namespace xercesc;

namespace JorvakGUI {

namespace {
struct RowImages {
    QPixmap expanded, collapsed;
    QIcon comment, noComment;
};
// Loaded on the first call and shared by the rows afterwards; the size of that call is the one
// kept. The static sits inside the function because a QPixmap may only be made once the GUI
// application exists.
const RowImages &rowImages(int size) {
  static const RowImages images{Utils::QIconCached(Utils::iconFile("expanded.svg")).pixmap(size, size),
                                Utils::QIconCached(Utils::iconFile("collapsed.svg")).pixmap(size, size),
                                Utils::QIconCached(Utils::iconFile("comment.svg")),
                                Utils::QIconCached(Utils::iconFile("nocomment.svg"))};
  return images;
}
}

bool MouseEvent::eventFilter(QObject *obj, QEvent *event) {
  if (event->type() == QEvent::MouseButtonPress) {
    emit mouseButtonPressed();
    return true;
  }
  return QObject::eventFilter(obj, event);
}

ExtWidget::ExtWidget(const QString &name, Widget *widget_, bool checkable_, bool active_, const Plexary::FQN &xmlName_,
                     bool comment_, const QString &inactiveText)
  : checkable(checkable_), active(active_), widget(widget_), xmlName(xmlName_), label(name) {
  const int s = QFontInfo(font()).pixelSize();
  const RowImages &images = rowImages(s);

  auto *layout = new QVBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  setLayout(layout);

  auto *header = new QWidget;
  auto *headerLayout = new QHBoxLayout;
  headerLayout->setContentsMargins(0, 0, 0, 0);
  header->setLayout(headerLayout);
  // A row with an XML name gets the button even if no comment was asked for; initializeUsingXML
  // relies on this when it calls setComment, which needs the button.
  const bool hasComment = comment_ || !xmlName.second.empty() || !xmlName.first.empty();
  if (hasComment)
    commentButton = new QPushButton;
  if (!checkable) {
    auto *title = new QLabel(name);
    title->setToolTip("This property must be defined");
    headerLayout->addWidget(title);
    if (commentButton)
      headerLayout->addWidget(commentButton);
  } else {
    header->setCursor(Qt::PointingHandCursor);
    header->setToolTip("Click to define or remove this property");
    iconLabel = new QLabel;
    iconLabel->setPixmap(active ? images.expanded : images.collapsed);
    headerLayout->addWidget(iconLabel, 0);
    headerLayout->addWidget(new QLabel(name), 0);
    inactiveLabel = new QLabel(inactiveText);
    inactiveLabel->setDisabled(true);
    // Only hidden here: showing a child explicitly would polish it at once, which the first
    // show of the dialog does anyway.
    if (active)
      inactiveLabel->hide();
    headerLayout->addWidget(inactiveLabel, 0);
    if (commentButton) {
      headerLayout->addWidget(commentButton);
      if (!active)
        commentButton->hide();
    }
  }
  headerLayout->addStretch();
  layout->addWidget(header);
  layout->addWidget(widget);
  widget->setContentsMargins(10, 0, 0, 0);
  if (checkable) {
    hidePending = !active;
    auto *filter = new MouseEvent(header);
    header->installEventFilter(filter);
    connect(filter, &MouseEvent::mouseButtonPressed, this, [this] {
      // The state changes before either signal goes out, so receivers already find the new one.
      setActive(!active);
      emit widgetChanged();
      emit clicked(active);
    });
  }
  if (commentButton) {
    commentButton->setIconSize(QSize(s, s));
    commentButton->setFixedSize(s, s);
    commentButton->setFlat(true);
    commentButton->setCursor(Qt::WhatsThisCursor);
    setComment("");
    connect(commentButton, &QPushButton::clicked, this, &ExtWidget::editComment);
  }
  connect(widget, &Widget::widgetChanged, this, &Widget::widgetChanged);
}

void ExtWidget::setActive(bool a) {
  // A mandatory row has no icon or inactive label to update. Its active flag keeps the
  // constructor's value, possibly false, which is why other methods test checkable first.
  if (!checkable)
    return;
  active = a;
  const RowImages &images = rowImages(QFontInfo(font()).pixelSize());
  iconLabel->setPixmap(active ? images.expanded : images.collapsed);
  inactiveLabel->setVisible(!active);
  // While the hide is pending the value is not hidden yet, so only the flag changes. A row that
  // starts undefined and is set active drops the flag and leaves the value untouched; set inactive
  // again, it finds no flag and hides the value at once.
  if (hidePending)
    hidePending = !active;
  else
    widget->setVisible(active);
  if (commentButton)
    commentButton->setVisible(active);
}

void ExtWidget::hideValueIfUndefined() const {
  if (!hidePending)
    return;
  // Cleared before the hide, so a size query brought about by the hide returns early. The flag is
  // mutable because the size hints that call this are const.
  hidePending = false;
  widget->setVisible(false);
}

QSize ExtWidget::sizeHint() const {
  hideValueIfUndefined();
  return Widget::sizeHint();
}

QSize ExtWidget::minimumSizeHint() const {
  hideValueIfUndefined();
  return Widget::minimumSizeHint();
}

bool ExtWidget::event(QEvent *event) {
  // Catches a row that is shown without having been asked for its size.
  if (event->type() == QEvent::Polish)
    hideValueIfUndefined();
  return Widget::event(event);
}

void ExtWidget::setComment(const QString &c) {
  const RowImages &images = rowImages(QFontInfo(font()).pixelSize());
  comment = c;
  commentButton->setIcon(c.isEmpty() ? images.noComment : images.comment);
  commentButton->setToolTip(c.isEmpty() ? "Click to add a comment" : c);
}

void ExtWidget::editComment() {
  // The editor holds a copy of the comment, so Cancel leaves the row as it was. Its text is read
  // before the dialog goes out of scope and deletes the editor.
  QDialog dialog(this);
  dialog.setModal(true);
  auto *layout = new QVBoxLayout;
  dialog.setLayout(layout);
  auto *editor = new CommentWidget;
  editor->setComment(comment);
  layout->addWidget(editor);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  if (dialog.exec() == QDialog::Accepted)
    setComment(editor->getComment());
}

void ExtWidget::updateWidget() {
  if (!checkable || active)
    widget->updateWidget();
}

void ExtWidget::resize_(int m, int n) {
  if (!checkable || active)
    widget->resize_(m, n);
}

DOMElement *ExtWidget::initializeUsingXML(DOMElement *element) {
  bool success;
  if (!xmlName.second.empty()) {
    DOMElement *child = Plexary::wrapElement(element)->getFirstElementChildNamed(xmlName);
    if (!child) {
      // A missing child is no error: an optional row turns undefined, a mandatory one keeps its
      // present value.
      setActive(false);
      return nullptr;
    }
    success = widget->initializeUsingXML(child) != nullptr;
    if (Plexary::wrapElement(child)->getFirstCommentChild())
      setComment(firstComment(child));
  } else {
    success = widget->initializeUsingXML(element) != nullptr;
    if (commentButton)
      setComment(widget->getXMLComment(element));
  }
  setActive(success);
  return success ? element : nullptr;
}

DOMElement *ExtWidget::writeXMLFile(DOMNode *parent, DOMNode *ref) {
  if (checkable && !active)
    return nullptr;
  if (xmlName.second.empty()) {
    DOMElement *result = widget->writeXMLFile(parent, ref);
    if (commentButton && !comment.isEmpty())
      widget->setXMLComment(comment, parent);
    return result;
  }
  DOMDocument *doc = parent->getOwnerDocument();
  DOMElement *e = Plexary::wrapDocument(doc)->createElement(xmlName);
  // The value fills the new element first, which then enters the parent before ref, or at the end
  // for a null ref. The result is the wrapped widget's, so null does not prove that nothing was
  // written.
  DOMElement *result = widget->writeXMLFile(e, nullptr);
  parent->insertBefore(e, ref);
  if (!comment.isEmpty())
    setFirstComment(e, comment);
  return result;
}

}
