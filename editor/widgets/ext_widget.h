#ifndef JORVAKGUI_WIDGETS_EXT_WIDGET_H
#define JORVAKGUI_WIDGETS_EXT_WIDGET_H

// The property row: a title, the widget that edits the value and, for an optional property, a
// header the user clicks to define or remove it. The row may have an element of its own (its
// XML name) and a comment; an undefined optional row writes nothing, so the simulation takes
// its built-in default.

#include "editor/widgets/widget.h"

class QLabel;
class QPushButton;

namespace JorvakGUI {

//! Turns a mouse press on the watched object into mouseButtonPressed (the press goes no further).
class JORVAKGUI_EXPORT MouseEvent : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

  signals:
    void mouseButtonPressed();

  protected:
    bool eventFilter(QObject *obj, QEvent *event) override;
};

class JORVAKGUI_EXPORT ExtWidget : public Widget {
    Q_OBJECT
  public:
    ExtWidget(const QString &name, Widget *widget, bool checkable = false, bool active = false,
              const Plexary::FQN &xmlName = Plexary::FQN(), bool comment = false,
              const QString &inactiveText = "(default employed)");

    void updateWidget() override;
    void resize_(int m, int n) override;
    //! With an XML name: reads the child of that name (none: undefined, null); else hands the
    //! element itself to the wrapped widget. Defined exactly when the widget found its data.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    int getStretchHint() const override { return widget->getStretchHint(); }
    Widget *getWidgetVirtual() const override { return widget; }

    bool isActive() const { return active; }
    bool isCheckable() const { return checkable; }
    //! The property element the row reads and writes (empty: the widget writes into the parent).
    const Plexary::FQN &getXMLName() const { return xmlName; }
    //! The row's label as the dialog shows it ("Force function").
    const QString &getLabel() const { return label; }
    const QString &getComment() const { return comment; }
    //! Defines or undefines an optional row (nothing on a mandatory one); emits nothing.
    void setActive(bool active);
    //! Sets the comment and the button's icon and tool tip; emits nothing.
    void setComment(const QString &comment);
    //! Opens the modal comment dialog.
    void editComment();
    QPushButton *getCommentButton() const { return commentButton; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  signals:
    //! The user toggled the row through its header: the new state.
    void clicked(bool active);

  protected:
    bool event(QEvent *event) override;

  private:
    //! Hides the value of a row made undefined, once, before the row is first laid out or
    //! polished. Until then a row read as defined shows its value without a layout pass of it
    //! (showing a hidden widget lays it out at once, even in a dialog not yet shown).
    void hideValueIfUndefined() const;

    bool checkable;
    bool active;
    //! The value is to be hidden and is not yet (see hideValueIfUndefined).
    mutable bool hidePending = false;
    Widget *widget;
    Plexary::FQN xmlName;
    QString label;
    QLabel *iconLabel = nullptr;
    QLabel *inactiveLabel = nullptr;
    QPushButton *commentButton = nullptr;
    QString comment;
};

}

#endif
