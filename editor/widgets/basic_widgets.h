#ifndef JORVAKGUI_WIDGETS_BASIC_WIDGETS_H
#define JORVAKGUI_WIDGETS_BASIC_WIDGETS_H

// The smallest property widgets: texts (one line, a choice of fixed texts, several lines), an
// integer spin box, the editor of an XML comment, and the combo and spin boxes of property
// pages, which take the wheel only while they have the keyboard focus. The value widgets read
// the text child of the element handed to them and append their value as text.

#include "editor/widgets/widget.h"
#include <optional>
#include <vector>
#include <QComboBox>
#include <QSpinBox>

class QLineEdit;
class QTextEdit;
class QPlainTextEdit;

namespace JorvakGUI {

class JORVAKGUI_EXPORT CustomComboBox : public QComboBox {
  public:
    explicit CustomComboBox(QWidget *parent = nullptr);

  protected:
    void wheelEvent(QWheelEvent *e) override;
};

class JORVAKGUI_EXPORT CustomSpinBox : public QSpinBox {
  public:
    explicit CustomSpinBox(QWidget *parent = nullptr);

  protected:
    void wheelEvent(QWheelEvent *e) override;
};

//! The decimal integer of the whole text: an optional sign and digits within int32; anything
//! else (blanks, a point, an exponent, an empty text, an overflow) gives no value.
JORVAKGUI_EXPORT std::optional<int> parseInt32(const QString &text);

class JORVAKGUI_EXPORT BasicTextWidget : public Widget {
  public:
    virtual QString getText() const = 0;
    virtual void setText(const QString &text) = 0;
    //! The text child's data, unchanged; null (nothing changed) without a single text child.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    //! Appends the text as a text node; the reference node is not used.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
};

class JORVAKGUI_EXPORT TextWidget : public BasicTextWidget {
  public:
    explicit TextWidget(const QString &text = QString(), bool readOnly = false);
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    QString getText() const override;
    void setText(const QString &text) override;
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

  private:
    QLineEdit *text;
};

class JORVAKGUI_EXPORT TextChoiceWidget : public BasicTextWidget {
  public:
    TextChoiceWidget(const std::vector<QString> &list, int index, bool editable);
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    QString getText() const override;
    void setText(const QString &text) override;
    void setStringList(const std::vector<QString> &list);
    void setCurrentIndex(int i);
    int getCurrentIndex() const;

  private:
    CustomComboBox *text;
};

class JORVAKGUI_EXPORT TextEditorWidget : public BasicTextWidget {
  public:
    explicit TextEditorWidget(const QString &text = QString(), bool readOnly = false);
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    QString getText() const override;
    void setText(const QString &text) override;

  private:
    QTextEdit *text;
};

//! The base of integer-valued property widgets.
class JORVAKGUI_EXPORT IntegerWidget : public Widget {
  public:
    virtual int getValue() const = 0;
    virtual void setValue(int value) = 0;
};

class JORVAKGUI_EXPORT SpinBoxWidget : public IntegerWidget {
    Q_OBJECT
  public:
    SpinBoxWidget(int value = 0, int min = 0, int max = 99);
    //! The text child as a decimal int32 (parseInt32); a missing or bad text gives null and
    //! keeps the value. Emits nothing.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    int getValue() const override { return value->value(); }
    void setValue(int v) override { value->setValue(v); }
    CustomSpinBox *getSpinBox() const { return value; }

  signals:
    void valueChanged(int);

  private:
    CustomSpinBox *value;
};

class JORVAKGUI_EXPORT CommentWidget : public Widget {
  public:
    CommentWidget();
    //! The element's first comment; null without one (the editor unchanged).
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    //! Sets the parent's first comment (or inserts one first); an empty text writes nothing.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    QString getComment() const;
    void setComment(const QString &comment);

  private:
    QPlainTextEdit *comment;
};

}

#endif
