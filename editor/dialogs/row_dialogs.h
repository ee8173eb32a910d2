#ifndef JORVAKGUI_DIALOGS_ROW_DIALOGS_H
#define JORVAKGUI_DIALOGS_ROW_DIALOGS_H

// The modal editors of one table row: a state (name, value) and a transition (source,
// destination, signal, threshold) of a state machine, and a plot feature of an element (type,
// value, status, namespace). Their owners fill them through the setters and take the getters'
// texts back on OK; they validate nothing and never touch XML. Each keeps its geometry.

#include "editor/widgets/table_widgets.h"
#include "editor/widgets/window_geometry.h"
#include "xmlhelper/dom.h"
#include <vector>

class QDialogButtonBox;
class QVBoxLayout;

namespace JorvakGUI {

class BasicElementOfReferenceWidget;
class ExtWidget;
class TextChoiceWidget;

class JORVAKGUI_EXPORT StateDialog : public KeepsGeometry<RowDialog> {
  public:
    explicit StateDialog(QWidget *parent = nullptr);
    //! The text of the alternative chosen now ("String"/"Scalar" or "Editor").
    void setName(const QString &name);
    void setValue(const QString &value);
    //! An empty field reads as its placeholder: "\"name\"" and "0".
    QString getName() const;
    QString getValue() const;
    void reset();
    //! Name, value.
    void setRow(const std::vector<QString> &texts) override;
    std::vector<QString> getRow() const override { return {getName(), getValue()}; }
    ExtWidget *getNameRow() const { return name; }
    ExtWidget *getValueRow() const { return value; }

  private:
    ExtWidget *name, *value;
};

class JORVAKGUI_EXPORT TransitionDialog : public KeepsGeometry<RowDialog> {
  public:
    //! `element`: the state machine, which signal paths are relative to.
    explicit TransitionDialog(Element *element, QWidget *parent = nullptr);
    //! The state names offered as source and destination; a shown text stays.
    void setStringList(const std::vector<QString> &names) override;
    void setSource(const QString &source);
    void setDestination(const QString &destination);
    void setSignal(const QString &signal);
    void setThreshold(const QString &threshold);
    QString getSource() const;
    QString getDestination() const;
    QString getSignal() const;
    QString getThreshold() const;
    //! The first state as source and destination, no signal, threshold "0".
    void reset();
    //! Source, destination, signal, threshold.
    void setRow(const std::vector<QString> &texts) override;
    std::vector<QString> getRow() const override { return {getSource(), getDestination(), getSignal(), getThreshold()}; }
    BasicElementOfReferenceWidget *getSignalWidget() const { return signalWidget; }
    ExtWidget *getThresholdRow() const { return threshold; }

  private:
    TextChoiceWidget *source, *destination;
    BasicElementOfReferenceWidget *signalWidget;
    ExtWidget *threshold;
};

class JORVAKGUI_EXPORT PlotFeatureDialog : public KeepsGeometry<RowDialog> {
  public:
    //! `type`: the element's own plot-feature type (empty local name: the three general ones).
    explicit PlotFeatureDialog(const Plexary::FQN &type, QWidget *parent = nullptr);
    void setType(const QString &t);
    void setValue(const QString &v);
    void setStatus(const QString &s);
    void setNamespace(const QString &ns);
    QString getType() const;
    QString getValue() const;
    QString getStatus() const;
    QString getNamespace() const;
    //! The namespace of the value's current entry, when it is one of the known features.
    void updateNamespace();
    void reset();
    //! Type, value, status, namespace (in this order, so the row's namespace wins).
    void setRow(const std::vector<QString> &texts) override;
    std::vector<QString> getRow() const override { return {getType(), getValue(), getStatus(), getNamespace()}; }
    TextChoiceWidget *getTypeChoice() const { return typeChoice; }
    TextChoiceWidget *getValueChoice() const { return valueChoice; }
    TextChoiceWidget *getNamespaceChoice() const { return namespaceChoice; }
    ExtWidget *getStatusRow() const { return status; }

  private:
    std::vector<Plexary::FQN> features;
    Plexary::FQN type;
    TextChoiceWidget *typeChoice, *valueChoice, *namespaceChoice;
    ExtWidget *status;
};

//! The row dialog of a table kind (what the dialogs layer installs for the tables).
JORVAKGUI_EXPORT RowDialog *createRowDialog(RowDialogKind kind, const Plexary::FQN &type, Element *owner,
                                            QWidget *parent);

}

#endif
