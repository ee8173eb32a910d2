#ifndef JORVAKGUI_WIDGETS_LAWS_TYRE_WIDGETS_H
#define JORVAKGUI_WIDGETS_LAWS_TYRE_WIDGETS_H

// The tyre models of a tyre contact. Magic Formula Sharp is typed in parameter by parameter;
// Magic Formula 62 names a tyre property file (.tir) and offers optional overrides, twelve of
// which show the file's value as their default: a keyed override switched on without a value
// is written with the file's value.

#include "editor/widgets/laws/law_kinds.h"
#include <QDir>
#include <QStringList>
#include <array>

namespace JorvakGUI {

class FileWidget;

//! The units of the tyre models' forces and pressures (stiffness and damping units are the
//! force-law functions', lengths the visualisation's).
JORVAKGUI_EXPORT QStringList tyreForceUnits();
JORVAKGUI_EXPORT QStringList pressureUnits();

//! A model whose properties are rows read and written in creation order.
class JORVAKGUI_EXPORT TyreRowsWidget : public TyreModelWidget {
  public:
    //! Each row reads the element, whatever the others found; returns the element.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    const std::vector<ExtWidget *> &getRows() const { return rows; }
    //! The row of that local name, or null.
    ExtWidget *getRow(const std::string &xmlName) const;

  protected:
    TyreRowsWidget();
    //! Appends a row of an element of that local name to the layout and to the rows.
    template<class R> void addRow(const R &r) { addRow(r.row, r.name); }
    void addRow(ExtWidget *row, const std::string &name);
    std::vector<ExtWidget *> rows;
    std::vector<std::string> names;
};

class JORVAKGUI_EXPORT MagicFormulaSharpWidget : public TyreRowsWidget {
  public:
    MagicFormulaSharpWidget();
    JORVAKGUI_LAW_IDENTITY(MagicFormulaSharpWidget, TyreModelWidget, JORVAK, "MagicFormulaSharp", "Magic Formula Sharp")
};

//! The keys of a tyre property file whose values become the defaults of the overrides, in the
//! order they are looked for, and the local names of those overrides.
struct TyreFileKey {
    const char *key;
    const char *property;
};
JORVAKGUI_EXPORT const std::array<TyreFileKey, 12> &tyreFileKeys();

//! The values of the keys in a tyre property file, by index of tyreFileKeys() (empty: the key
//! does not occur; a later line wins). A line counts when the word before its first "=" is a
//! key; its value is what follows up to a "$" comment, trimmed. Lines starting with "$" (comments)
//! or "[" (section headers) count never. False when the file cannot be read.
JORVAKGUI_EXPORT bool readTyreFileKeys(const QString &file, std::array<QString, 12> &values);

class JORVAKGUI_EXPORT MagicFormula62Widget : public TyreRowsWidget {
  public:
    MagicFormula62Widget();
    //! Reads the rows without importing on the way, then imports once for the file read. A
    //! relative file name is taken from the directory of the file that holds the element.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    //! Sets the defaults of the keyed overrides from the file that the text (an expression of
    //! the project's evaluator) names. A text that does not evaluate to a string, or names no
    //! readable file, changes nothing; a key missing from the file keeps its default.
    void inputFileChanged(const QString &text);
    FileWidget *getFileWidget() const { return file; }
    JORVAKGUI_LAW_IDENTITY(MagicFormula62Widget, TyreModelWidget, JORVAK, "MagicFormula62", "Magic Formula 62")

  private:
    FileWidget *file;
    //! Where relative file names start: the directory of the file holding the element read,
    //! else the project's directory.
    QDir base;
    bool hasBase = false;
};

}

#endif
