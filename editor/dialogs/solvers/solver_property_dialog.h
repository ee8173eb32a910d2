#ifndef JORVAKGUI_DIALOGS_SOLVERS_SOLVER_PROPERTY_DIALOG_H
#define JORVAKGUI_DIALOGS_SOLVERS_SOLVER_PROPERTY_DIALOG_H

// The bases of the solver dialogs. SolverPropertyDialog owns the tab "Comment" and the order of
// reading and writing: every row a dialog of the chain adds with addRow is read and written in
// the order of adding (the bases' rows first, since their constructors run first). Writing
// empties the solver's element before, so children no dialog shows are dropped.
// IntegratorPropertyDialog adds the times, the initial state and the plot-row bound;
// RootFindingIntegratorPropertyDialog the constraint tolerances and the root finding.

#include "editor/dialogs/property_dialog.h"
#include "editor/core/namespaces.h"
#include "editor/widgets/widget.h"
#include <utility>
#include <vector>
#include <QStringList>

namespace JorvakGUI {

class CommentWidget;
class Solver;

//! The time units of the solver rows: "mus", "ms", "s", "sec", "min", "h", "d" ("s" at 2).
JORVAKGUI_EXPORT QStringList timeUnits();

class JORVAKGUI_EXPORT SolverPropertyDialog : public EmbedItemPropertyDialog {
    Q_OBJECT
  public:
    explicit SolverPropertyDialog(Solver *solver);
    //! The comment, then every row in the order of adding, from the solver's own element
    //! (whatever is passed); returns what was passed.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    //! Empties the solver's element, writes the comment first and every row after it in the
    //! order of adding, then updates the solver's name; returns null.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref = nullptr) override;
    //! The row labelled `label` (rows carry their label as object name), or null.
    ExtWidget *getRow(const QString &label) const;
    const std::vector<ExtWidget *> &getRows() const { return rows; }
    //! Reads, from the element of the solver of another kind that this one replaces, every
    //! setting it has under a name a row of this kind writes (the times, the tolerances, the
    //! initial state): the user's values stay. Words of a kind's own vocabulary (a method, a
    //! formalism) name something else in another kind, or nothing: they are not taken. The
    //! other rows keep what they show.
    virtual void takeSharedSettings(xercesc::DOMElement *replaced);

  protected:
    //! A row and the tab it stands on.
    using Placed = std::pair<QString, ExtWidget *>;
    //! Places the row in the tab and enters it in the order of reading and writing.
    ExtWidget *addRow(const QString &tab, ExtWidget *row);
    //! addRow for each, in order.
    void addRows(const std::vector<Placed> &placed);

  private:
    CommentWidget *comment;
    std::vector<ExtWidget *> rows;
};

class JORVAKGUI_EXPORT IntegratorPropertyDialog : public SolverPropertyDialog {
    Q_OBJECT
  public:
    explicit IntegratorPropertyDialog(Solver *solver);
    //! Shown while the initial state's row cannot be defined at the model's size.
    QLabel *getInitialStateNote() const { return initialStateNote; }
    //! Shown while the initial state's row is defined: what giving it does to the model's own
    //! initial values.
    QLabel *getInitialStateMeaning() const { return initialStateMeaning; }
    //! The rows as SolverPropertyDialog reads them, then the meaning shown or hidden.
    xercesc::DOMElement *initializeUsingXML(xercesc::DOMElement *element) override;
    //! As SolverPropertyDialog takes them, then the meaning shown or hidden.
    void takeSharedSettings(xercesc::DOMElement *replaced) override;

  private:
    //! A row defined at its default (one entry) gets one entry per state of the model, which
    //! the runner requires; while the window knows no size the row stays undefined, and the
    //! note says why.
    void fitInitialState(ExtWidget *row, bool defined);

    ExtWidget *initialState;
    QLabel *initialStateNote, *initialStateMeaning;
};

class JORVAKGUI_EXPORT RootFindingIntegratorPropertyDialog : public IntegratorPropertyDialog {
    Q_OBJECT
  public:
    explicit RootFindingIntegratorPropertyDialog(Solver *solver);
};

//! A tolerance as a scalar (element <name>Scalar) or a vector (element <name>), both "1e-6".
class JORVAKGUI_EXPORT ToleranceWidgetFactory : public WidgetFactory {
  public:
    explicit ToleranceWidgetFactory(const QString &name_);
    Widget *createWidget(int i) override;
    QString getName(int i) const override { return i >= 0 && i < 2 ? name[i] : QString(); }
    int getSize() const override { return 2; }
    Plexary::FQN getXMLName(int i) const override { return i >= 0 && i < 2 ? xmlName[i] : Plexary::FQN(); }

  private:
    std::vector<QString> name;
    std::vector<Plexary::FQN> xmlName;
    QString tolName;
};

// The rows the solver dialogs are made of; every choice runs right to left. Optional rows
// start undefined ("(default employed)") and write nothing until defined. The factories are
// shared: a choice only uses its factory.
namespace SolverRows {
//! A scalar with the time units, "s" chosen.
JORVAKGUI_EXPORT ExtWidget *timeScalar(const QString &label, const Plexary::FQN &xml, const QString &value,
                                       bool optional = true);
//! A scalar without units.
JORVAKGUI_EXPORT ExtWidget *plainScalar(const QString &label, const Plexary::FQN &xml, const QString &value);
//! A scalar with noUnitUnits(), the empty unit chosen.
JORVAKGUI_EXPORT ExtWidget *dimensionless(const QString &label, const Plexary::FQN &xml, const QString &value);
//! A Boolean: "1" ticked, "0" not.
JORVAKGUI_EXPORT ExtWidget *boolean(const QString &label, const Plexary::FQN &xml, const QString &value);
//! An editable list of words as string literals ("\"ODE\""), entry `index` current; a read
//! text is shown and written as it is.
JORVAKGUI_EXPORT ExtWidget *words(const QString &label, const Plexary::FQN &xml, const std::vector<QString> &words,
                                  int index);
//! A scalar-or-vector tolerance; the chosen form names its element (base name `name`).
JORVAKGUI_EXPORT ExtWidget *tolerance(const QString &label, const QString &name);
//! A vector of variable size (1 to 100) without units, entries `value`.
JORVAKGUI_EXPORT ExtWidget *vector(const QString &label, const Plexary::FQN &xml, const QString &value);
}

}

#endif
