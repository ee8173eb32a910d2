#ifndef JORVAKGUI_WIDGETS_CHOICE_WIDGET_H
#define JORVAKGUI_WIDGETS_CHOICE_WIDGET_H

// A choice of alternatives: a combo box of a factory's alternatives beside the widget of the
// chosen one. The mode says how the XML names the alternative:
//   0  the name of the element's first child (fallback when unmatched), read from that child;
//   1  the element's own name (fallback when unmatched), read from the element;
//   2  the first alternative whose XML name names a child, read from that child;
//   3  as 2, written inside an element named after the alternative (comments too);
//   4, 5  the first alternative that reads the element.
// A choice uses its factory but does not own it. When the user picks another alternative of
// a choice of kinds (modes 0 to 3: a friction law, an impact law), every field the new kind has
// under a name that a kind shown before had takes the value last shown there that the new
// kind's field knows; a field whose value is of another kind (a unilateral law's
// force function in a bilateral law) keeps the new kind's default, and a note below the combo
// box names the fields so reset.

#include "editor/widgets/widget.h"
#include "xmlhelper/dom.h"
#include <memory>
#include <QBoxLayout>
#include <QStringList>
#include <xercesc/dom/DOMDocument.hpp>

class QLabel;

namespace JorvakGUI {

class CustomComboBox;

class JORVAKGUI_EXPORT ChoiceWidget : public Widget {
    Q_OBJECT
  public:
    ChoiceWidget(WidgetFactory *factory, QBoxLayout::Direction direction = QBoxLayout::TopToBottom, int mode = 4);

    void updateWidget() override { widget->updateWidget(); }
    //! The size is the choice's: a form chosen later is given it before it takes the value.
    void resize_(int m, int n) override;
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    int getStretchHint() const override { return widget ? widget->getStretchHint() : 0; }
    QString getXMLComment(xercesc::DOMElement *element) override;
    void setXMLComment(const QString &comment, xercesc::DOMNode *parent) override;
    Widget *getWidgetVirtual() const override { return widget; }

    //! Replaces the chosen widget by a new one of alternative i (an index the factory has no
    //! alternative for gives a widget that reads and writes nothing); emits widgetChanged.
    void defineWidget(int i);
    //! Alternative i chosen as by the user (widgetChanged, then comboChanged), its fields of the
    //! names of `fields`'s children taking their values (a kind of choice, modes 0 to 3).
    void takeKind(int i, const xercesc::DOMElement *fields);
    //! New alternatives, the default one chosen; the combo box emits nothing meanwhile.
    void setWidgetFactory(WidgetFactory *factory);
    int getIndex() const;
    int getMode() const { return mode; }
    WidgetFactory *getWidgetFactory() const { return factory; }
    CustomComboBox *getComboBox() const { return comboBox; }
    //! The note naming the fields the last change of kind reset to the new kind's defaults
    //! (empty where it reset none, and after a read).
    QString getResetNote() const;

  signals:
    void comboChanged(int index);

  private:
    //! Alternative i picked by the user: defineWidget, the fields of the same names kept.
    void changeKind(int i);
    //! Where the fields of a kind written into `holder` stand (also what the kind reads).
    xercesc::DOMElement *fieldsIn(xercesc::DOMElement *holder) const;
    //! The fields of the widget shown that `from` has children of the same names of take their
    //! values; emits nothing.
    void keepFields(const xercesc::DOMElement *from);
    //! Shows (or, for none, hides) the note naming the fields reset.
    void showReset(const QStringList &fields);
    //! A value form chosen in place of another: the value shown before, `value`, is taken where
    //! the new form, of the size the dialog gave the choice, can hold it as it was (an editor's
    //! text; a vector's entries of its size, a number as a vector of one); else the form keeps
    //! its default and the note says so. Emits nothing.
    void carryValue(const QString &value);
    //! Shows the note (text) of a change of kind, or hides it for an empty text.
    void showNote(const QString &text);
    //! The element whose children are the fields seen (made on first use).
    xercesc::DOMElement *seenFields();
    //! Chooses alternative i as reading does: neither widgetChanged nor comboChanged.
    void select(int i);
    //! The widget of alternative i to read into: the one shown when it is i and untouched,
    //! else a new one (select).
    Widget *prepare(int i);
    void fillComboBox();

    QBoxLayout *layout;
    CustomComboBox *comboBox;
    QLabel *resetNote = nullptr; // made on the first reset
    Widget *widget = nullptr;
    //! The widget shown is as its factory made it: neither read into nor changed by the user,
    //! so a read by trial may try it without making it anew.
    bool untouched = false;
    //! The size the dialog last gave the choice (rows, columns; none: negative).
    int sizeGiven[2] = {-1, -1};
    WidgetFactory *factory;
    int mode;
    //! The fields of the kinds the user moved away from since the last read, the distinct
    //! values of each name, newest first (children of its document element); made on the
    //! first change of kind.
    std::unique_ptr<xercesc::DOMDocument, Plexary::DOMNodeReleaser> fieldsSeen;
};

//! A choice (combo on the right unless `direction` says otherwise) over `factory`, which it
//! takes and deletes with itself: for a choice whose factory nothing else keeps.
JORVAKGUI_EXPORT ChoiceWidget *ownedChoice(WidgetFactory *factory, int mode = 5,
                                           QBoxLayout::Direction direction = QBoxLayout::RightToLeft);

//! Makes choices (top to bottom) over one inner factory, which it does not own.
class JORVAKGUI_EXPORT ChoiceWidgetFactory : public WidgetFactory {
  public:
    ChoiceWidgetFactory(WidgetFactory *factory_, int mode_) : factory(factory_), mode(mode_) {}
    Widget *createWidget(int) override { return new ChoiceWidget(factory, QBoxLayout::TopToBottom, mode); }
    Plexary::FQN getXMLName(int i) const override { return factory->getXMLName(i); }

  private:
    WidgetFactory *factory;
    int mode;
};

}

#endif
