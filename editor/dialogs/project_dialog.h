#ifndef JORVAKGUI_DIALOGS_PROJECT_DIALOG_H
#define JORVAKGUI_DIALOGS_PROJECT_DIALOG_H

// The project's properties: its name, the evaluator its expressions are written for (the
// optional Plexary element `evaluator`, always the first child element, after a leading
// comment) and its comment. The evaluator the editor evaluates with is the one the
// preprocessor will load: the chosen one, or octave while none is chosen.

#include "editor/dialogs/property_dialog.h"

namespace JorvakGUI {

class CommentWidget;
class Project;
class TextChoiceWidget;

class JORVAKGUI_EXPORT ProjectPropertyDialog : public EmbedItemPropertyDialog {
  public:
    explicit ProjectPropertyDialog(Project *project);
    //! Reads the project's own element (the argument is returned unchanged).
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    //! Writes the project's own element and its evaluator name.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    ExtWidget *getNameRow() const { return name; }
    ExtWidget *getEvaluatorRow() const { return evaluator; }
    TextChoiceWidget *getEvaluatorChoice() const { return choice; }
    CommentWidget *getComment() const { return comment; }

  private:
    ExtWidget *name, *evaluator;
    TextChoiceWidget *choice;
    CommentWidget *comment;
};

}

#endif
