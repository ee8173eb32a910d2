#ifndef JORVAKGUI_WIDGETS_SMALL_DIALOGS_H
#define JORVAKGUI_WIDGETS_SMALL_DIALOGS_H

// Five small modal dialogs, each keeping its geometry under its own key: a multi-line text, one
// line of text (the text list's row editor), a piece of XML in the XML editor ("XML view"),
// the pick of a project template and the name of a new template. They validate nothing.

#include "editor/widgets/window_geometry.h"
#include <QDialog>

class QDialogButtonBox;
class QLineEdit;
class QListWidget;
class QTextEdit;

namespace JorvakGUI {

class XMLEditorWidget;

class JORVAKGUI_EXPORT TextEditDialog : public KeepsGeometry<QDialog> {
  public:
    TextEditDialog(const QString &title, const QString &text, bool readOnly = false, QWidget *parent = nullptr);
    QString getText() const;
    void setText(const QString &text);
    void appendText(const QString &text);
    void reset();
    //! The cursor to the start of that zero-based line (the last line beyond the end).
    void gotoLine(int n);
    QDialogButtonBox *getButtonBox() const { return buttons; }

  private:
    QTextEdit *text;
    QDialogButtonBox *buttons;
};

class JORVAKGUI_EXPORT LineEditDialog : public KeepsGeometry<QDialog> {
  public:
    LineEditDialog(const QString &title, const QString &text, QWidget *parent = nullptr);
    QString getText() const;
    void setText(const QString &text);
    void reset();

  private:
    QLineEdit *text;
};

class JORVAKGUI_EXPORT SourceCodeDialog : public KeepsGeometry<QDialog> {
  public:
    SourceCodeDialog(const QString &text, bool readOnly = false, QWidget *parent = nullptr);
    //! Moves the cursor down by n lines and marks that line (yellow, lighter by 160%).
    void highlightLine(int n);
    XMLEditorWidget *getEditor() const { return editor; }

  private:
    XMLEditorWidget *editor;
};

class JORVAKGUI_EXPORT NewProjectFromTemplateDialog : public KeepsGeometry<QDialog> {
  public:
    NewProjectFromTemplateDialog(const QStringList &names, QWidget *parent = nullptr);
    //! The current row (-1 when none).
    int getSelectedRow() const;
    QDialogButtonBox *getButtonBox() const { return buttons; }

  private:
    QListWidget *list;
    QDialogButtonBox *buttons;
};

class JORVAKGUI_EXPORT SaveProjectAsTemplateDialog : public KeepsGeometry<QDialog> {
  public:
    explicit SaveProjectAsTemplateDialog(QWidget *parent = nullptr);
    QString getName() const;

  private:
    QLineEdit *name;
};

}

#endif
