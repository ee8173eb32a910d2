#ifndef JORVAKGUI_DIALOGS_PARAMETER_DIALOGS_H
#define JORVAKGUI_DIALOGS_PARAMETER_DIALOGS_H

// The property dialogs of parameters: name, value (one dialog per kind), the Hidden mark and
// the comment. Writing rewrites the parameter element in place: the attribute `name` (not for
// import), then as children the processing instruction JORVAKGUI_HIDDEN when hidden, the
// comment when there is one, and the value. Attributes the dialog does not show (a unit, an
// import's action) are kept.

#include "editor/dialogs/property_dialog.h"

class QCheckBox;

namespace JorvakGUI {

class CommentWidget;
class Parameter;
class Widget;

class JORVAKGUI_EXPORT ParameterPropertyDialog : public PropertyDialog {
  public:
    explicit ParameterPropertyDialog(Parameter *parameter);
    //! Reads the parameter's element.
    void toWidget() override;
    //! Writes the parameter's element, then the parameter re-reads it (and shows or hides its row).
    void fromWidget() override;
    virtual xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element);
    virtual xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr);
    Parameter *getParameter() const { return parameter; }
    //! Null for an import.
    ExtWidget *getNameRow() const { return name; }
    QCheckBox *getHidden() const { return hidden; }
    CommentWidget *getComment() const { return comment; }

  protected:
    Parameter *parameter;
    ExtWidget *name = nullptr;
    CommentWidget *comment;
    QCheckBox *hidden;
};

//! The dialog of one kind: the base and the row "Value" below "Name".
class JORVAKGUI_EXPORT ValueParameterPropertyDialog : public ParameterPropertyDialog {
  public:
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    ExtWidget *getValueRow() const { return value; }

  protected:
    ValueParameterPropertyDialog(Parameter *parameter, Widget *valueWidget);
    ExtWidget *value;
};

class JORVAKGUI_EXPORT StringParameterPropertyDialog : public ValueParameterPropertyDialog {
  public:
    explicit StringParameterPropertyDialog(Parameter *parameter);
    //! Also renames the owner's row (its name may use the string).
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
};

#define JORVAKGUI_PARAMETER_DIALOG(Class)                                                                          \
  class JORVAKGUI_EXPORT Class : public ValueParameterPropertyDialog {                                             \
    public:                                                                                                        \
      explicit Class(Parameter *parameter);                                                                        \
  };
JORVAKGUI_PARAMETER_DIALOG(ScalarParameterPropertyDialog)
JORVAKGUI_PARAMETER_DIALOG(VectorParameterPropertyDialog)
JORVAKGUI_PARAMETER_DIALOG(MatrixParameterPropertyDialog)
JORVAKGUI_PARAMETER_DIALOG(AnyParameterPropertyDialog)
JORVAKGUI_PARAMETER_DIALOG(ImportParameterPropertyDialog)
#undef JORVAKGUI_PARAMETER_DIALOG

}

#endif
