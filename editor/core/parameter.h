#ifndef JORVAKGUI_CORE_PARAMETER_H
#define JORVAKGUI_CORE_PARAMETER_H

// The rows of the parameter tree: one Parameter per parameter element of an item (six kinds,
// Plexary namespace) and the Parameters row that heads the parameters of one item. A
// parameter points at its DOM element and caches what its row shows (name, value as stored,
// never evaluated, comment, hidden mark); edits go into the DOM.

#include "editor/core/tree_item_data.h"
#include "editor/core/namespaces.h"
#include <vector>
#include <xercesc/dom/DOMElement.hpp>

class QDialog;

namespace JorvakGUI {

class EmbedItemData;
class Parameter;

class JORVAKGUI_EXPORT ParameterItem : public TreeItemData {
  public:
    QString getReference() const override { return ""; }
    QString getComment() const override { return ""; }
    bool getEnabled() const override;

    EmbedItemData *getParent() const { return parent; }
    void setParent(EmbedItemData *p) { parent = p; }
    xercesc::DOMElement *getXMLElement() const { return element; }
    void setXMLElement(xercesc::DOMElement *e) { element = e; }

    //! One new parameter per element child of `parent`, in document order, owned by the
    //! caller; throws the factory's error for an unknown element (nothing is returned then).
    static std::vector<Parameter *> createParameters(xercesc::DOMElement *parent);
    //! Removes every child node and then every attribute of the element.
    void removeXMLElements();

  protected:
    EmbedItemData *parent = nullptr;
    xercesc::DOMElement *element = nullptr;
};

class JORVAKGUI_EXPORT Parameter : public ParameterItem {
  public:
    Plexary::FQN getXMLType() const override { return getXMLTypeStatic(); }
    QString getType() const override { return getTypeStatic(); }
    QString getName() const override { return name; }
    QString getValue() const override { return value; }
    QString getComment() const override { return comment; }
    //! Empties the window's parameter clipboard when it holds this parameter.
    ~Parameter() override;
    QMenu *createContextMenu() override;

    //! A new element of the kind, appended to `parent`, stored and returned.
    virtual xercesc::DOMElement *createXMLElement(xercesc::DOMNode *parent);
    //! The dialog of the parameter's kind (the base dialog for the general class).
    virtual QDialog *createPropertyDialog();
    //! Name, comment, hidden mark (and the row's visibility) from the element.
    virtual void updateValue();

    bool getHidden() const { return hidden; }

    static QString getTypeStatic() { return "Parameter"; }
    static Plexary::FQN getXMLTypeStatic() { return PLEXARY % "Parameter"; }
    static const TypePath &getTypePathStatic() { return typePathOf<Parameter, TreeItemData>(); }

  protected:
    QString name, value, comment;
    bool hidden = false;
};

//! The heading row of an item's parameters.
class JORVAKGUI_EXPORT Parameters : public ParameterItem {
  public:
    explicit Parameters(EmbedItemData *item);
    Plexary::FQN getXMLType() const override { return PLEXARY % "dummy"; }
    QString getType() const override { return ""; }
    QString getName() const override;
    QString getValue() const override { return ""; }
    QString getReference() const override;
    bool hasReference() const override;
    //! Null for the parameters of an Embed element itself.
    QMenu *createContextMenu() override;
};

// The kinds. The text kinds show the element's text as stored.
#define JORVAKGUI_PARAMETER_KIND(Class, xmlName, display)                                                          \
  class JORVAKGUI_EXPORT Class : public Parameter {                                                                \
    public:                                                                                                        \
      Class();                                                                                                     \
      Plexary::FQN getXMLType() const override { return getXMLTypeStatic(); }                                      \
      QString getType() const override { return getTypeStatic(); }                                                 \
      void updateValue() override;                                                                                 \
      static QString getTypeStatic() { return display; }                                                           \
      static Plexary::FQN getXMLTypeStatic() { return PLEXARY % xmlName; }                                         \
      static const TypePath &getTypePathStatic() { return typePathOf<Class, Parameter>(); }                        \
  };

JORVAKGUI_PARAMETER_KIND(StringParameter, "stringParameter", "String parameter")
JORVAKGUI_PARAMETER_KIND(ScalarParameter, "scalarParameter", "Scalar parameter")
JORVAKGUI_PARAMETER_KIND(VectorParameter, "vectorParameter", "Vector parameter")
JORVAKGUI_PARAMETER_KIND(MatrixParameter, "matrixParameter", "Matrix parameter")
JORVAKGUI_PARAMETER_KIND(AnyParameter, "anyParameter", "Any parameter")

class JORVAKGUI_EXPORT ImportParameter : public Parameter {
  public:
    ImportParameter();
    Plexary::FQN getXMLType() const override { return getXMLTypeStatic(); }
    QString getType() const override { return getTypeStatic(); }
    QString getName() const override { return "<import>"; }
    //! An empty import element without attributes.
    xercesc::DOMElement *createXMLElement(xercesc::DOMNode *parent) override;
    void updateValue() override;
    static QString getTypeStatic() { return "Import"; }
    static Plexary::FQN getXMLTypeStatic() { return PLEXARY % "import"; }
    static const TypePath &getTypePathStatic() { return typePathOf<ImportParameter, Parameter>(); }
};

#undef JORVAKGUI_PARAMETER_KIND

}

#endif
