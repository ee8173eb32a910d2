#ifndef JORVAKGUI_WIDGETS_WINDOW_GEOMETRY_H
#define JORVAKGUI_WIDGETS_WINDOW_GEOMETRY_H

// The window geometry a dialog keeps under its settings key: restored before it is shown,
// saved before it hides, whichever way it closes. The settings store is opened afresh each
// time; an absent or empty value restores nothing.

#include "editor/core/export.h"
#include <QSettings>
#include <QWidget>

namespace JorvakGUI {

inline void restoreWindowGeometry(QWidget *window, const char *key) {
  QSettings settings;
  const QByteArray geometry = settings.value(key, QByteArray()).toByteArray();
  if (!geometry.isEmpty())
    window->restoreGeometry(geometry);
}

inline void saveWindowGeometry(const QWidget *window, const char *key) {
  QSettings settings;
  settings.setValue(key, window->saveGeometry());
}

//! A dialog class Base that keeps its geometry under `key`.
template<class Base>
class KeepsGeometry : public Base {
  public:
    template<class... Args>
    explicit KeepsGeometry(const char *key_, Args &&...args) : Base(std::forward<Args>(args)...), key(key_) {}

  protected:
    void showEvent(QShowEvent *event) override {
      restoreWindowGeometry(this, key);
      Base::showEvent(event);
    }
    void hideEvent(QHideEvent *event) override {
      saveWindowGeometry(this, key);
      Base::hideEvent(event);
    }

  private:
    const char *key;
};

}

#endif
