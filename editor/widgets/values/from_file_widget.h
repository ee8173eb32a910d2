#ifndef JORVAKGUI_WIDGETS_VALUES_FROM_FILE_WIDGET_H
#define JORVAKGUI_WIDGETS_VALUES_FROM_FILE_WIDGET_H

// A vector or matrix taken from a data file: fromFile with href, the path shown relative to the
// project's directory or absolute; evaluation loads the file through the evaluator.

#include "editor/widgets/values/variable_widget.h"

class QCheckBox;
class QLineEdit;

namespace JorvakGUI {

class JORVAKGUI_EXPORT FromFileWidget : public VariableWidget {
  public:
    FromFileWidget();
    QString getValue() const override;
    void setValue(const QString &) override {}
    //! Sets the path; the box follows whether it is absolute.
    void setFile(const QString &str);
    //! Checked: the path made absolute against the project directory; else made relative.
    void changePath(int state);
    void selectFile();
    //! The evaluator's load of the file (relative paths against the project directory).
    QStringMatrix getEvalMat() const override;
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    //! Appends fromFile; the reference node is not used.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    QLineEdit *getLineEdit() const { return relativeFilePath; }
    QCheckBox *getCheckBox() const { return path; }

  private:
    //! The file name the evaluator loads.
    QString fileName() const;
    QLineEdit *relativeFilePath;
    QCheckBox *path;
};

}

#endif
