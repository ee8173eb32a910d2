#ifndef JORVAKGUI_FLEXIBLEBODYTOOL_WIZARD_WIZARD_H
#define JORVAKGUI_FLEXIBLEBODYTOOL_WIZARD_WIZARD_H

// The wizard base of the flexible body tool and its page base. The wizard keeps its window
// geometry under the settings key "wizard/geometry" (restored when shown, saved when hidden).
// A page reads its fields from and writes them into the tool's settings file, one flat
// sequence of elements under the root.

#include "editor/core/export.h"
#include <QWizard>
#include <QWizardPage>
#include <xercesc/util/XercesDefs.hpp>

namespace XERCES_CPP_NAMESPACE {
class DOMElement;
class DOMNode;
}

namespace JorvakGUI {

class JORVAKGUI_EXPORT Wizard : public QWizard {
    Q_OBJECT
  public:
    explicit Wizard(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

  protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
};

class JORVAKGUI_EXPORT WizardPage : public QWizardPage {
    Q_OBJECT
  public:
    explicit WizardPage(QWidget *parent = nullptr) : QWizardPage(parent) {}
    //! Reads the page's fields from the children of `element`; non-null when the page found its
    //! data. Here: nothing read, the element itself returned.
    virtual xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) { return element; }
    //! Appends the page's fields to `parent`; here nothing. Returns null.
    virtual xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *, xercesc::DOMNode * = nullptr) { return nullptr; }
};

}

#endif
