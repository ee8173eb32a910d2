#ifndef JORVAKGUI_WIDGETS_VALUES_ROTATION_WIDGETS_H
#define JORVAKGUI_WIDGETS_VALUES_ROTATION_WIDGETS_H

// The compact rotation forms: one angle about the x, y or z axis, or three Cardan angles, each
// with its own angle unit. They keep the angles as texts; the preprocessor forms the matrix.

#include "editor/widgets/values/variable_widget.h"
#include <vector>

class QLineEdit;

namespace JorvakGUI {

class CustomComboBox;

//! Selects the entry equal to `unit` (case-sensitive); an unknown unit becomes an extra entry,
//! so that an unchanged dialog writes back what it read.
JORVAKGUI_EXPORT void selectUnit(CustomComboBox *box, const QString &unit);

class JORVAKGUI_EXPORT AboutAxisWidget : public VariableWidget {
  public:
    explicit AboutAxisWidget(const char *elementName);
    QString getValue() const override;
    void setValue(const QString &str) override;
    bool validate(const QStringMatrix &A) const override;
    QStringMatrix getEvalMat() const override;
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    CustomComboBox *getUnitBox() const { return unit; }
    QLineEdit *getLineEdit() const { return angle; }

  private:
    const char *elementName;
    QLineEdit *angle;
    CustomComboBox *unit;
};

class JORVAKGUI_EXPORT AboutXWidget : public AboutAxisWidget {
  public:
    AboutXWidget() : AboutAxisWidget("aboutX") {}
};
class JORVAKGUI_EXPORT AboutYWidget : public AboutAxisWidget {
  public:
    AboutYWidget() : AboutAxisWidget("aboutY") {}
};
class JORVAKGUI_EXPORT AboutZWidget : public AboutAxisWidget {
  public:
    AboutZWidget() : AboutAxisWidget("aboutZ") {}
};

class JORVAKGUI_EXPORT CardanWidget : public VariableWidget {
  public:
    CardanWidget();
    std::vector<QString> getAngles() const;
    //! The first three entries; fields without an entry keep their text.
    void setAngles(const std::vector<QString> &angles);
    QString getValue() const override { return toQStr(getAngles()); }
    void setValue(const QString &str) override;
    void setReadOnly(bool flag) override;
    bool validate(const QStringMatrix &A) const override;
    QStringMatrix getEvalMat() const override;
    //! Null (a form the choice then offers elsewhere) unless the cardan element holds alpha
    //! with two element siblings after it, each with a text.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    CustomComboBox *getUnitBox() const { return unit; }
    QLineEdit *getLineEdit(int i) const { return angles[i]; }

  private:
    std::vector<QLineEdit *> angles;
    CustomComboBox *unit;
};

}

#endif
