/*
 * Builds each dialog the same way: boxOf installs a vertical layout, the content widgets go in,
 * and addButtons puts the button row last and ties it to accept and reject. The dialogs act on
 * nothing themselves: a caller reads the text, row or name through a getter, and after a cancel
 * the getters still return whatever was entered.
 */
#include "editor/widgets/small_dialogs.h"
#include "editor/widgets/xml_editor_widget.h"
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace JorvakGUI {

namespace {
// Ok, Open and Save have the accept role and Cancel the reject role, so these two connections
// serve every set of buttons used here. Reset has neither role: its click closes nothing and has
// to be connected by the dialog that asks for it.
QDialogButtonBox *addButtons(QDialog *d, QVBoxLayout *layout, QDialogButtonBox::StandardButtons which) {
  auto *buttons = new QDialogButtonBox(which, Qt::Horizontal);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
  return buttons;
}
// The layout is installed before anything is added, so widgets created without a parent become
// children of the dialog as they enter it and are deleted with the dialog.
QVBoxLayout *boxOf(QDialog *d) {
  auto *layout = new QVBoxLayout;
  d->setLayout(layout);
  return layout;
}
}

TextEditDialog::TextEditDialog(const QString &title, const QString &text_, bool readOnly, QWidget *parent)
  : KeepsGeometry("texteditdialog/geometry", parent) {
  setWindowTitle(title);
  QVBoxLayout *layout = boxOf(this);
  text = new QTextEdit;
  text->setText(text_);
  text->setMinimumSize(400, 400);
  text->setReadOnly(readOnly);
  layout->addWidget(text);
  buttons = addButtons(this, layout,
                       readOnly ? QDialogButtonBox::Ok
                                : QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Reset);
  // A read-only dialog has no Reset button, and button() would return null for it.
  if (!readOnly)
    connect(buttons->button(QDialogButtonBox::Reset), &QPushButton::clicked, this, &TextEditDialog::reset);
}

QString TextEditDialog::getText() const { return text->toPlainText(); }
void TextEditDialog::setText(const QString &t) { text->setText(t); }
void TextEditDialog::appendText(const QString &t) { text->append(t); }
// Clears to empty; the text given to the constructor is not restored.
void TextEditDialog::reset() { text->setText(QString()); }

void TextEditDialog::gotoLine(int n) {
  QTextCursor cursor = text->textCursor();
  // Going to the start first makes n count from the top wherever the cursor was; 0 stays on the
  // first line.
  cursor.movePosition(QTextCursor::Start);
  cursor.movePosition(QTextCursor::Down, QTextCursor::MoveAnchor, n);
  text->setTextCursor(cursor);
}

LineEditDialog::LineEditDialog(const QString &title, const QString &text_, QWidget *parent)
  : KeepsGeometry("lineeditdialog/geometry", parent) {
  setWindowTitle(title);
  QVBoxLayout *layout = boxOf(this);
  text = new QLineEdit(text_);
  layout->addWidget(text);
  QDialogButtonBox *buttons =
    addButtons(this, layout, QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Reset);
  connect(buttons->button(QDialogButtonBox::Reset), &QPushButton::clicked, this, &LineEditDialog::reset);
}

QString LineEditDialog::getText() const { return text->text(); }
void LineEditDialog::setText(const QString &t) { text->setText(t); }
void LineEditDialog::reset() { text->setText(QString()); }

SourceCodeDialog::SourceCodeDialog(const QString &text, bool readOnly, QWidget *parent)
  : KeepsGeometry("sourcecodedialog/geometry", parent) {
  setWindowTitle("XML view");
  QVBoxLayout *layout = boxOf(this);
  editor = new XMLEditorWidget(text);
  editor->getEditor()->setReadOnly(readOnly);
  layout->addWidget(editor);
  addButtons(this, layout, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
}

void SourceCodeDialog::highlightLine(int n) {
  QTextEdit *e = editor->getEditor();
  QTextCursor cursor = e->textCursor();
  cursor.movePosition(QTextCursor::Down, QTextCursor::MoveAnchor, n);
  e->setTextCursor(cursor);
  QTextEdit::ExtraSelection line;
  line.format.setBackground(QColor(Qt::yellow).lighter(160));
  line.format.setProperty(QTextFormat::FullWidthSelection, true);
  line.cursor = cursor;
  // Without a selection, the full-width format paints just the line the cursor is in.
  line.cursor.clearSelection();
  // This replaces the previous list of selections, so one line is marked at a time.
  e->setExtraSelections({line});
}

NewProjectFromTemplateDialog::NewProjectFromTemplateDialog(const QStringList &names, QWidget *parent)
  : KeepsGeometry("newprojectfromtemplate/geometry", parent) {
  setWindowTitle("New project from template");
  QVBoxLayout *layout = boxOf(this);
  list = new QListWidget;
  list->addItems(names);
  layout->addWidget(list);
  buttons = addButtons(this, layout, QDialogButtonBox::Open | QDialogButtonBox::Cancel);
  if (!names.isEmpty())
    list->setCurrentRow(0);
  // With no names there is no row to pick: Open stays disabled and getSelectedRow gives -1.
  buttons->button(QDialogButtonBox::Open)->setEnabled(!names.isEmpty());
}

int NewProjectFromTemplateDialog::getSelectedRow() const { return list->currentRow(); }

SaveProjectAsTemplateDialog::SaveProjectAsTemplateDialog(QWidget *parent)
  : KeepsGeometry("saveprojectastemplate/geometry", parent) {
  setWindowTitle("Save project as template");
  QVBoxLayout *layout = boxOf(this);
  auto *row = new QHBoxLayout;
  row->addWidget(new QLabel("Name:"));
  name = new QLineEdit;
  row->addWidget(name);
  layout->addLayout(row);
  addButtons(this, layout, QDialogButtonBox::Save | QDialogButtonBox::Cancel);
}

QString SaveProjectAsTemplateDialog::getName() const { return name->text(); }

}
