#ifndef GLIMRAGUI_ABSTRACT_VIEW_FILTER_H
#define GLIMRAGUI_ABSTRACT_VIEW_FILTER_H

// A filter line ("Filter:" and a line edit) over an item view. Items whose name (or type)
// matches the text stay visible in the normal colour, their ancestors and descendants stay
// visible in red as context, all others are hidden. The syntax (regular expression or glob
// pattern) and the case sensitivity are options shared by every filter of the process.

#include <functional>
#include <map>
#include <QModelIndex>
#include <QObject>
#include <QString>
#include <QWidget>
#include "viewer/scene/export.h"

class QAbstractItemView;
class QLineEdit;
class QRegExp;

namespace GlimraGUI {

//! The process-wide emitter of option changes (one object, made on first use).
class GLIMRAGUI_EXPORT AbstractViewFilterStatic : public QObject {
    Q_OBJECT
  signals:
    void optionsChanged();
};

class GLIMRAGUI_EXPORT AbstractViewFilter : public QWidget {
  public:
    enum FilterType { RegularExpression = 0, GlobPattern = 1 };

    //! typeColumn: a model column with the item types, -1 for the class of the object that
    //! indexToObject gives (typePrefix stripped), -2 for no type filtering. enableRole: the
    //! data role whose bool marks an item enabled.
    AbstractViewFilter(QAbstractItemView *view, int nameColumn = 0, int typeColumn = -2, const QString &typePrefix = {},
                       std::function<QObject *(const QModelIndex &)> indexToObject = {}, int enableRole = Qt::UserRole);

    //! Evaluates every item against the current text again (nothing while the view is
    //! hidden, nothing when the text stays empty).
    void applyFilter();
    void setFilter(const QString &filter);
    //! Recolours one item (and with recursive its subtree) from its last match flags.
    void updateItem(const QModelIndex &index, bool recursive = false);

    static AbstractViewFilterStatic *staticObject();
    static void setFilterType(FilterType type);
    static void setCaseSensitive(bool cs);
    static FilterType filterType;
    static bool caseSensitive;

    struct Match {
      bool parentMatch{false};
      bool ownMatch{false};
      bool childMatch{false};
    };

  private:
    void updateTooltip();
    //! Applies the filter again on the next turn of the event loop (nothing without text).
    void refilterLater();
    //! Drops every match (rows are about to come, go or move); the rows are drawn plain until the
    //! next pass.
    void forgetMatches();
    void updateMatch(const QModelIndex &index, const QRegExp &filter);
    void updateView(const QModelIndex &index);
    void setParentMatchOfChild(const QModelIndex &index);
    void setChildMatchOfParent(const QModelIndex &index);
    void showContextMenu(const QPoint &pos);

    QLineEdit *filterLineEdit;
    QString oldFilterValue;
    QAbstractItemView *view;
    bool noFilter{true};
    bool refilterPending{false};
    int nameColumn;
    int typeColumn;
    QString typePrefix;
    std::function<QObject *(const QModelIndex &)> indexToObject;
    int enableRole;
    std::map<QModelIndex, Match> matchMap;
};

}

#endif
