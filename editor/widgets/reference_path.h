#ifndef JORVAKGUI_WIDGETS_REFERENCE_PATH_H
#define JORVAKGUI_WIDGETS_REFERENCE_PATH_H

// The resolution of element reference paths: "../" steps to the parent, Container[name] steps
// to a child (the container words getChildByContainerAndName answers), joined by "/"; a leading
// "/" starts at the top element. Every failure (a malformed step, an unknown word or name, a
// step above the top, an element of another kind) gives null; nothing is thrown.

#include "editor/core/element.h"
#include <QString>

namespace JorvakGUI {

//! The element of kind T that `path` names, seen from `e`, or null.
template<class T>
T *getByPath(const Element *e, const QString &path) {
  if (!e)
    return nullptr;
  if (path.startsWith('/'))
    return e->getParent() ? getByPath<T>(e->getParent(), path) : getByPath<T>(e, path.mid(1));
  if (path.startsWith("../"))
    return e->getParent() ? getByPath<T>(e->getParent(), path.mid(3)) : nullptr;
  const int slash = path.indexOf('/');
  const QString step = slash < 0 ? path : path.left(slash);
  const QString rest = slash < 0 ? QString() : path.mid(slash + 1);
  const int open = step.indexOf('[');
  if (open < 0 || !step.endsWith(']'))
    return nullptr;
  Element *child = e->getChildByContainerAndName(step.left(open), step.mid(open + 1, step.size() - open - 2));
  if (!child)
    return nullptr;
  return rest.isEmpty() ? dynamic_cast<T *>(child) : getByPath<T>(child, rest);
}

}

#endif
