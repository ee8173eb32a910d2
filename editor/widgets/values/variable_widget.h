#ifndef JORVAKGUI_WIDGETS_VALUES_VARIABLE_WIDGET_H
#define JORVAKGUI_WIDGETS_VALUES_VARIABLE_WIDGET_H

// Values as texts: the base of every value widget (read-only switch, the value as text, its
// default, its kind, validation, size and evaluation by the window's evaluator), the four simple
// value widgets and the bracket notation of vectors and matrices. A value is a literal or an
// expression of the project's evaluator; nothing here checks it while it is typed.

#include "editor/widgets/widget.h"
#include <memory>
#include <vector>
#include <QString>
#include <xercesc/dom/DOMDocument.hpp>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace JorvakGUI {

//! Rows of entries; rows may differ in length.
using QStringMatrix = std::vector<std::vector<QString>>;

class JORVAKGUI_EXPORT VariableWidget : public Widget {
  public:
    virtual void setReadOnly(bool) {}
    virtual QString getValue() const = 0;
    virtual void setValue(const QString &str) = 0;
    virtual void setDefaultValue(const QString &) {}
    //! 0: numeric (the evaluation is parsed into entries); else text (kept whole).
    virtual int getVarType() const { return 0; }
    virtual bool validate(const QStringMatrix &) const { return true; }
    virtual int rows() const { return 1; }
    virtual int cols() const { return 1; }
    //! The value evaluated by the window's evaluator at the project's element; an empty value
    //! gives no rows. Throws what the evaluator throws.
    virtual QStringMatrix getEvalMat() const;
};

//! The evaluator's text of the value of `text` (full evaluation unless `fullEval` is false) at
//! the project's element. Throws what the evaluator throws.
JORVAKGUI_EXPORT QString evaluateToText(const QString &text, bool fullEval = true);
//! The project's literals of true and false for the current evaluator ("True"/"False" for
//! python, else "true"/"false").
JORVAKGUI_EXPORT QString trueLiteral();
JORVAKGUI_EXPORT QString falseLiteral();
//! Whether the element has an element child: such content is no text value.
JORVAKGUI_EXPORT bool hasElementChild(const xercesc::DOMElement *e);

class JORVAKGUI_EXPORT StringWidget : public VariableWidget {
  public:
    explicit StringWidget(const QString &value = QString(), const QString &placeholder = QString());
    void setReadOnly(bool flag) override;
    QString getValue() const override;
    void setValue(const QString &str) override;
    int getVarType() const override { return 1; }
    bool validate(const QStringMatrix &A) const override;
    QStringMatrix getEvalMat() const override;
    //! One line of text, trimmed; null for no text, several lines or element content.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    QLineEdit *getLineEdit() const { return value; }

  private:
    QLineEdit *value;
};

class JORVAKGUI_EXPORT ScalarWidget : public VariableWidget {
  public:
    explicit ScalarWidget(const QString &value = "1", const QString &defaultValue = "0");
    void setReadOnly(bool flag) override;
    QString getValue() const override;
    void setValue(const QString &str) override;
    void setDefaultValue(const QString &str) override;
    bool validate(const QStringMatrix &A) const override;
    QStringMatrix getEvalMat() const override;
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    QLineEdit *getLineEdit() const { return box; }

  private:
    QLineEdit *box;
    QString defaultValue;
};

class JORVAKGUI_EXPORT BoolWidget : public VariableWidget {
  public:
    explicit BoolWidget(const QString &value = "0");
    QString getValue() const override;
    //! Checked unless the text is "0" or the false literal.
    void setValue(const QString &str) override;
    bool validate(const QStringMatrix &A) const override;
    QStringMatrix getEvalMat() const override;
    //! Takes "0", "1" and the current evaluator's literals only.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    //! The text read while the box shows what it means ("1" stays "1"), else getValue().
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    QCheckBox *getCheckBox() const { return box; }

  private:
    QCheckBox *box;
    QString readText;
};

//! A multi-line expression. As the last form of a value it also keeps element content that no
//! other form reads: that content is shown as XML and written back unchanged until the text is
//! edited, so that a form the editor does not know survives the dialog.
class JORVAKGUI_EXPORT ExpressionWidget : public VariableWidget {
  public:
    explicit ExpressionWidget(const QString &value = QString(), int varType = 0);
    QString getValue() const override;
    void setValue(const QString &str) override;
    int getVarType() const override { return varType; }
    int rows() const override;
    int cols() const override;
    int getStretchHint() const override { return 10; }
    //! The whole text, untrimmed; any other content is kept verbatim (see above), so this
    //! form takes every element.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    //! A matrix kept as XML (one xmlMatrix, or xmlVector for one column) gets or loses rows and
    //! entries (new ones "0"), whatever else it holds staying; a literal in bracket notation is
    //! resized alike. Any other expression stays as it is: its size is its own.
    void resize_(int rows, int cols) override;
    QPlainTextEdit *getEditor() const { return value; }
    //! Whether element content is kept (and not yet replaced by an edit).
    bool keepsContent() const;

  private:
    QPlainTextEdit *value;
    int varType;
    std::shared_ptr<xercesc::DOMDocument> kept;
    QString keptText;
};

//! Column vector "[a;b;c]" ("[]" when empty).
JORVAKGUI_EXPORT QString toQStr(const std::vector<QString> &x);
//! Matrix "[a,b;c,d]" ("[]" without rows or with an empty first row).
JORVAKGUI_EXPORT QString toQStr(const QStringMatrix &A);
//! The rows (at ";") and entries (at ",") between the first "[" and the first "]"; "", "[]"
//! and texts starting "[;" give no rows. Nothing is trimmed.
JORVAKGUI_EXPORT QStringMatrix strToMat(const QString &str);
//! The pieces between the separators (one more than separators; empty pieces stay).
JORVAKGUI_EXPORT std::vector<QString> extract(const QString &str, QChar c);

}

#endif
