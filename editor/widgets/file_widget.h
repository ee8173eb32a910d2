#ifndef JORVAKGUI_WIDGETS_FILE_WIDGET_H
#define JORVAKGUI_WIDGETS_FILE_WIDGET_H

// A file or directory name: a line edit, "Browse" and, when asked for, "Absolute", which
// switches between a path relative to the project directory and an absolute one. In model
// files a name is an expression, so the widget can keep double quotes around the path.

#include "editor/widgets/widget.h"
#include <QFileDialog>

class QCheckBox;
class QLineEdit;

namespace JorvakGUI {

class JORVAKGUI_EXPORT FileWidget : public Widget {
    Q_OBJECT
  public:
    //! mode: 0 open a file, 1 save a file, else choose a directory.
    FileWidget(const QString &file, const QString &description, const QString &extensions, int mode,
               bool quote = false, bool absolutePath = true, QFileDialog::Options options = QFileDialog::Options());
    QString getFile(bool removeQuotes = false) const;
    void setFile(const QString &text);
    void selectFile();
    //! Takes a path the user picked (what selectFile does with the dialog's answer).
    void takePicked(const QString &picked);
    void changePath(int state);
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    QCheckBox *getCheckBox() const { return path; }

  signals:
    void valueChanged(const QString &);

  private:
    QString pathOf(const QString &text) const;
    QString quoted(const QString &p) const { return quote ? "\"" + p + "\"" : p; }

    QLineEdit *text;
    QCheckBox *path;
    QString description, extensions;
    int mode;
    bool quote;
    QFileDialog::Options options;
};

}

#endif
