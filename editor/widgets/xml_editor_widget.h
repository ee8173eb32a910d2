#ifndef JORVAKGUI_WIDGETS_XML_EDITOR_WIDGET_H
#define JORVAKGUI_WIDGETS_XML_EDITOR_WIDGET_H

// The editor of one DOM element as XML text: reading shows the element serialised, writing
// parses the text and puts the result in the place of the node it is given. And strToVec, the
// entries of a column vector's text.

#include "editor/widgets/widget.h"
#include <vector>

class QTextEdit;

namespace JorvakGUI {

class JORVAKGUI_EXPORT XMLEditorWidget : public Widget {
  public:
    explicit XMLEditorWidget(const QString &text = QString());
    //! Shows the element as the window's serializer writes it; returns the element.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    //! Replaces `node` (not a parent) by the element the text holds and returns it. A text that
    //! is no well-formed element is reported (status bar, standard error, exit flag cleared)
    //! with the parser's line and column; the document stays unchanged and the result is null.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *node, xercesc::DOMNode *ref = nullptr) override;
    QTextEdit *getEditor() const { return editor; }
    //! The parser's message when the text is no well-formed element, else empty; reports
    //! nothing.
    QString parseError() const;
    //! The parser's message ("line L, column C: ..."), so that a dialog refuses the text and
    //! keeps it as typed; the place is marked in the text (its line shaded, the cursor at the
    //! column) until the text changes. Parses the whole text: O(length). Blank text is no
    //! error where it writes nothing (setBlankWritesNothing).
    QString getEditError() const override;
    void setBlankWritesNothing(bool on) { blankWritesNothing = on; }
    //! Takes the room a dialog gives it: an element is edited as a page, not as a line.
    int getStretchHint() const override { return 10; }

  private:
    QTextEdit *editor;
    bool blankWritesNothing = false;
};

//! The entries of "[a;b;c]": the text between the first "[" (else the start) and the next "]"
//! (else the end), split at every ";", untrimmed. "", "[]" and texts starting "[;" give none.
JORVAKGUI_EXPORT std::vector<QString> strToVec(const QString &str);

}

#endif
