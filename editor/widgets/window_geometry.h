#ifndef JORVAKGUI_WIDGETS_WINDOW_GEOMETRY_H
#define JORVAKGUI_WIDGETS_WINDOW_GEOMETRY_H

// The window geometry a dialog keeps under its settings key: restored before it is shown,
// saved as it hides, whichever way it closes, when the user gave it a size of their own (a
// size the dialog chose itself is chosen again next time). The settings store is opened
// afresh each time; an absent or empty value restores nothing.

#include "editor/core/export.h"
#include <QSettings>
#include <QSize>
#include <QString>
#include <QWidget>

namespace JorvakGUI {

//! Whether a geometry was kept under the key (and restored).
inline bool restoreWindowGeometry(QWidget *window, const QString &key) {
  QSettings settings;
  const QByteArray geometry = settings.value(key, QByteArray()).toByteArray();
  if (geometry.isEmpty())
    return false;
  window->restoreGeometry(geometry);
  return true;
}

inline void saveWindowGeometry(const QWidget *window, const QString &key) {
  QSettings settings;
  settings.setValue(key, window->saveGeometry());
}

//! A dialog class Base that keeps its geometry under `key` (or the key geometryKey names).
template<class Base>
class KeepsGeometry : public Base {
  public:
    template<class... Args>
    explicit KeepsGeometry(const char *key_, Args &&...args) : Base(std::forward<Args>(args)...), key(key_) {}

  protected:
    //! The settings key of the geometry; a subclass may name one of its own kind.
    virtual QString geometryKey() const { return key; }
    //! The size of the first show, without a kept geometry (invalid: the dialog's own).
    virtual QSize firstSize() const { return QSize(); }
    //! The dialog resized itself: that size is no user's either.
    void keepChosenSize() { chosen = this->size(); }
    void showEvent(QShowEvent *event) override {
      if (!restoreWindowGeometry(this, geometryKey()))
        if (const QSize first = firstSize(); first.isValid())
          this->resize(first);
      chosen = this->size();
      Base::showEvent(event);
    }
    void hideEvent(QHideEvent *event) override {
      if (this->size() != chosen)
        saveWindowGeometry(this, geometryKey());
      Base::hideEvent(event);
    }

  private:
    const char *key;
    QSize chosen;
};

}

#endif
