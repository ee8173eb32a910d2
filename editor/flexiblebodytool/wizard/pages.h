#ifndef JORVAKGUI_FLEXIBLEBODYTOOL_WIZARD_PAGES_H
#define JORVAKGUI_FLEXIBLEBODYTOOL_WIZARD_PAGES_H

// The thirteen pages of the flexible body tool, identifiers 0 to 12 (pageIds). Pages 0 and 5
// are choices of radio buttons without XML; every other page is a column of property rows in
// a scroll area, read and written in order, each row under its element name in the
// flexible-body namespace (lists write their entries' elements straight into the root).
// `nextId` gives the page flow; the tool decides by the visited pages.

#include "editor/flexiblebodytool/wizard/wizard.h"
#include <memory>
#include <vector>
#include <QStringList>

class QRadioButton;
class QVBoxLayout;

namespace JorvakGUI {

class ExtWidget;
class FileWidget;
class ListWidget;
class WidgetFactory;

//! The page identifiers.
namespace pageIds {
enum : int {
  first = 0,
  externalFiniteElements,
  calculix,
  flexibleBeam,
  finiteElements,
  reductionMethods,
  boundaryConditions,
  componentModeSynthesis,
  modeShapes,
  removeRigidBodyModes,
  glimra,
  damping,
  last,
  count
};
}

//! The unit lists the pages offer.
JORVAKGUI_EXPORT QStringList fbtAreaUnits();
JORVAKGUI_EXPORT QStringList fbtModulusUnits();
JORVAKGUI_EXPORT QStringList fbtDensityUnits();

//! A page of property rows. Reading reports data found when the page's data row (if any) read
//! its element.
class JORVAKGUI_EXPORT FieldsPage : public WizardPage {
    Q_OBJECT
  public:
    //! `scroll`: the rows in a scroll area (else straight on the page); `spacing` between rows.
    FieldsPage(QWidget *parent, const QString &title, const QString &intro, int spacing = -1, bool scroll = true);
    ~FieldsPage() override;
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    //! The row of that element local name, or of that label for a list row; null if none.
    ExtWidget *getRow(const QString &nameOrLabel) const;
    //! The list of a list row (by its label), or null.
    ListWidget *getList(const QString &label) const;
    const std::vector<ExtWidget *> &getRows() const { return rows; }

  protected:
    ExtWidget *fileRow(const QString &label, const char *xml, const QString &caption, const QString &filter,
                       bool optional = false, const QString &text = QString(), int mode = 0);
    ExtWidget *scalarRow(const QString &label, const char *xml, const QString &value, const QStringList &units = {},
                         int defaultUnit = 0, bool optional = false);
    ExtWidget *boolRow(const QString &label, const char *xml, const QString &value, bool optional = false);
    ExtWidget *vectorRow(const QString &label, const char *xml, const std::vector<QString> &values,
                         const QStringList &units = {}, int defaultUnit = 0, bool optional = false);
    ExtWidget *variableVectorRow(const QString &label, const char *xml, bool optional = false);
    ExtWidget *integerRow(const QString &label, const char *xml, int value, int min, int max, bool optional = false);
    ExtWidget *wordRow(const QString &label, const char *xml, const std::vector<QString> &words, bool optional,
                       bool editable = false);
    //! A list row of entries made by `factory` (taken), reading from the first child named by it.
    ExtWidget *listRow(const QString &label, WidgetFactory *factory, int minSize, int maxSize, int start);
    //! The row whose reading tells the loader that this page found its data.
    ExtWidget *dataRow = nullptr;

  private:
    ExtWidget *addRow(ExtWidget *row, const QString &key);
    QVBoxLayout *fields;
    std::vector<ExtWidget *> rows;
    std::vector<QString> keys;
    std::vector<std::unique_ptr<WidgetFactory>> factories;
};

class JORVAKGUI_EXPORT FirstPage : public WizardPage {
    Q_OBJECT
  public:
    explicit FirstPage(QWidget *parent);
    int nextId() const override;
    bool isComplete() const override { return WizardPage::isComplete(); }
    void setVisible(bool visible) override { WizardPage::setVisible(visible); }
    //! The choices external, CalculiX, beam, finite elements (pages 1 to 4).
    QRadioButton *getChoice(int i) const { return choices[i]; }

  private:
    QRadioButton *choices[4];
};

class JORVAKGUI_EXPORT ExternalFiniteElementsPage : public FieldsPage {
    Q_OBJECT
  public:
    explicit ExternalFiniteElementsPage(QWidget *parent);
    int nextId() const override { return pageIds::reductionMethods; }
    bool isComplete() const override { return FieldsPage::isComplete(); }
};

class JORVAKGUI_EXPORT CalculixPage : public FieldsPage {
    Q_OBJECT
  public:
    explicit CalculixPage(QWidget *parent);
    int nextId() const override { return pageIds::damping; }
};

class JORVAKGUI_EXPORT FlexibleBeamPage : public FieldsPage {
    Q_OBJECT
  public:
    explicit FlexibleBeamPage(QWidget *parent);
    int nextId() const override { return pageIds::boundaryConditions; }
};

class JORVAKGUI_EXPORT FiniteElementsPage : public FieldsPage {
    Q_OBJECT
  public:
    explicit FiniteElementsPage(QWidget *parent);
    int nextId() const override { return pageIds::boundaryConditions; }
};

class JORVAKGUI_EXPORT ReductionMethodsPage : public WizardPage {
    Q_OBJECT
  public:
    explicit ReductionMethodsPage(QWidget *parent);
    int nextId() const override;
    //! "&Component mode synthesis" (0) and "Mode shape matrix" (1).
    QRadioButton *getChoice(int i) const { return choices[i]; }

  private:
    QRadioButton *choices[2];
};

class JORVAKGUI_EXPORT BoundaryConditionsPage : public FieldsPage {
    Q_OBJECT
  public:
    explicit BoundaryConditionsPage(QWidget *parent);
    int nextId() const override { return pageIds::componentModeSynthesis; }
};

class JORVAKGUI_EXPORT ComponentModeSynthesisPage : public FieldsPage {
    Q_OBJECT
  public:
    explicit ComponentModeSynthesisPage(QWidget *parent);
    int nextId() const override { return pageIds::removeRigidBodyModes; }
    //! Data found: an interface entry read, or else the normal mode numbers.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
};

class JORVAKGUI_EXPORT ModeShapesPage : public FieldsPage {
    Q_OBJECT
  public:
    explicit ModeShapesPage(QWidget *parent);
    int nextId() const override { return pageIds::removeRigidBodyModes; }
};

class JORVAKGUI_EXPORT RemoveRigidBodyModesPage : public FieldsPage {
    Q_OBJECT
  public:
    explicit RemoveRigidBodyModesPage(QWidget *parent);
    //! The visualisation page only on the external path.
    int nextId() const override;
};

class JORVAKGUI_EXPORT GlimraPage : public FieldsPage {
    Q_OBJECT
  public:
    explicit GlimraPage(QWidget *parent);
    int nextId() const override { return pageIds::damping; }
};

class JORVAKGUI_EXPORT DampingPage : public FieldsPage {
    Q_OBJECT
  public:
    explicit DampingPage(QWidget *parent);
    int nextId() const override { return pageIds::last; }
};

class JORVAKGUI_EXPORT LastPage : public FieldsPage {
    Q_OBJECT
  public:
    explicit LastPage(QWidget *parent);
    int nextId() const override { return -1; }
    void setVisible(bool visible) override { FieldsPage::setVisible(visible); }
    //! The output file field's text as shown, quotes included.
    QString getFile() const;
    FileWidget *getFileWidget() const { return file; }

  private:
    FileWidget *file;
};

}

#endif
