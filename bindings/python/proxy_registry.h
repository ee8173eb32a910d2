#ifndef BINDINGS_PYTHON_PROXY_REGISTRY_H
#define BINDINGS_PYTHON_PROXY_REGISTRY_H

// The proxies of kernel elements that the kernel may delete while Python still names them: the
// elements, laws and functions handed over to an owner, and those a getter returned. One
// registry per process, shared by the kernel's binding modules through the capsule
// "jorvak._jorvakProxies"; the first module makes it and sets the kernel's destruction hook.
// When the kernel deletes an element, the hook empties every live proxy of it: its pointer
// becomes null and it owns nothing, and a call through it raises a ReferenceError (the check
// typemaps of kernel_common.i) instead of reading freed memory.
//
// The hand-over itself (handOver): the proxy gives up its ownership only after the call that
// takes the object succeeded, so that a refused call leaves the proxy as it was; the Python
// object of a Python-derived element then lives as long as its kernel element does (its
// director holds it and lets it go in its destructor).

#include <Python.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bindings/python/module_setup.h"
#include "kernel/core/element.h"
#include "kernel/core/element_destruction_hook.h"

namespace jorvak_binding {

//! Weak references to the proxies of each element, by the element's address.
struct ProxyRegistry {
    std::unordered_multimap<const Jorvak::Element *, PyObject *> proxies;  // one reference each
    // Proxies of objects an element only borrows, held (strongly) until the element is deleted.
    std::unordered_multimap<const Jorvak::Element *, PyObject *> borrowed;
    // The recorded elements by the parent they had when recorded: where a combinator's parts
    // are looked for. An entry may be stale (its element deleted or moved on): it counts only
    // while its element is still recorded and still has that parent.
    std::unordered_multimap<const Jorvak::Element *, const Jorvak::Element *> byParent;
    std::size_t sweepAt = 256;  // the size at which dead references are dropped next
    bool pythonAlive = true;  // false once the interpreter is finalised
};

namespace {

ProxyRegistry *proxyRegistry = nullptr;
const char proxyCapsuleName[] = "jorvak._jorvakProxies";

// Drops the references whose proxies are gone and the stale parent entries; the next sweep
// when the registry has doubled.
[[maybe_unused]] void sweepDeadProxies(ProxyRegistry &r) {
  r.byParent.clear();
  for (auto it = r.proxies.begin(); it != r.proxies.end();) {
    if (PyWeakref_GetObject(it->second) == Py_None) {
      Py_DECREF(it->second);
      it = r.proxies.erase(it);
    } else {
      // Every element recorded is alive: the kernel's deletions drop theirs.
      if (const Jorvak::Element *parent = it->first->getParent()) r.byParent.emplace(parent, it->first);
      ++it;
    }
  }
  r.sweepAt = 2 * r.proxies.size() + 256;
}

//! Empties the proxies of an element that the kernel deletes (its destructor calls this).
[[maybe_unused]] void elementDeleted(const Jorvak::Element *element) {
  ProxyRegistry *r = proxyRegistry;
  if (!r || !r->pythonAlive) return;
  PyGILState_STATE gil = PyGILState_Ensure();
  auto range = r->proxies.equal_range(element);
  std::vector<PyObject *> refs;
  for (auto it = range.first; it != range.second; ++it) refs.push_back(it->second);
  r->proxies.erase(range.first, range.second);
  r->byParent.erase(element);
  auto lent = r->borrowed.equal_range(element);
  std::vector<PyObject *> released;
  for (auto it = lent.first; it != lent.second; ++it) released.push_back(it->second);
  r->borrowed.erase(lent.first, lent.second);
  PyObject *type, *value, *traceback;
  PyErr_Fetch(&type, &value, &traceback);  // a deletion while an error is pending keeps it
  for (PyObject *ref : refs) {
    PyObject *proxy = PyWeakref_GetObject(ref);
    if (proxy != Py_None) {
      for (auto *sobj = SWIG_Python_GetSwigThis(proxy); sobj; sobj = reinterpret_cast<SwigPyObject *>(sobj->next)) {
        sobj->ptr = nullptr;
        sobj->own = 0;
      }
      PyErr_Clear();
    }
    Py_DECREF(ref);
  }
  // Last, with the registry consistent again: letting go may free what was lent.
  for (PyObject *proxy : released) Py_DECREF(proxy);
  PyErr_Clear();
  PyErr_Restore(type, value, traceback);
  PyGILState_Release(gil);
}

// At the end of the interpreter's finalisation: the kernel's deletions after it (static
// objects) find no Python to tell.
[[maybe_unused]] void pythonFinalized() {
  if (proxyRegistry) proxyRegistry->pythonAlive = false;
  Jorvak::setElementDestructionHook(nullptr);
}

//! Finds the registry of the first kernel module or makes this module's the one, and sets the
//! kernel's hook. False with a Python error set when the capsule cannot be made or attached.
[[maybe_unused]] bool initProxyRegistry() {
  bool made = false;
  // Never freed: the kernel may delete elements until the process ends.
  proxyRegistry = findOrMakeCapsuleRecord<ProxyRegistry>(proxyCapsuleName, [&made] {
    made = true;
    return new ProxyRegistry;
  });
  if (!proxyRegistry || !made) return proxyRegistry != nullptr;
  Jorvak::setElementDestructionHook(&elementDeleted);
  if (Py_AtExit(&pythonFinalized) != 0) {
    PyErr_SetString(PyExc_ImportError, "jorvak: no room for the interpreter's exit function of the kernel's proxies.");
    return false;
  }
  return true;
}

//! The path of the kernel element a director is (a failed override names it).
[[maybe_unused]] std::string elementPathOf(const Jorvak::Element *element) { return element->getPath(); }

// The kernel element a proxy names (through the generator's casts, which also know the
// classes a module declares by name only), or null: none, or an object of another type.
[[maybe_unused]] Jorvak::Element *elementOf(PyObject *proxy, swig_type_info *elementType) {
  void *p = nullptr;
  if (!proxy || proxy == Py_None || !SWIG_IsOK(SWIG_ConvertPtr(proxy, &p, elementType, 0))) {
    PyErr_Clear();
    return nullptr;
  }
  return static_cast<Jorvak::Element *>(p);
}

//! Records the proxy of element, so that it learns when the kernel deletes the element.
//! Nothing without an element, or for a proxy that takes no weak reference.
[[maybe_unused]] void trackProxy(PyObject *proxy, const Jorvak::Element *element) {
  if (!element || !proxyRegistry) return;
  PyObject *ref = PyWeakref_NewRef(proxy, nullptr);
  if (!ref) {
    PyErr_Clear();
    return;
  }
  ProxyRegistry &r = *proxyRegistry;
  if (r.proxies.size() >= r.sweepAt || r.byParent.size() >= 2 * r.sweepAt) sweepDeadProxies(r);
  r.proxies.emplace(element, ref);
  if (const Jorvak::Element *parent = element->getParent()) r.byParent.emplace(parent, element);
}

//! The same for whatever a proxy names: nothing for None or an object of another type.
[[maybe_unused]] void trackProxy(PyObject *proxy, swig_type_info *elementType) {
  if (proxyRegistry) trackProxy(proxy, elementOf(proxy, elementType));
}

//! After a call that took the proxy's element over: the proxy owns it no more, a
//! Python-derived element's Python object is held by its director until the kernel deletes
//! the element, and the proxy is recorded. False for a Python-derived element.
[[maybe_unused]] bool handOver(PyObject *proxy, swig_type_info *elementType) {
  Jorvak::Element *element = elementOf(proxy, elementType);
  if (!element) return true;
  if (SwigPyObject *sobj = SWIG_Python_GetSwigThis(proxy)) sobj->own = 0;
  PyErr_Clear();
  trackProxy(proxy, elementType);
  if (Swig::Director *director = dynamic_cast<Swig::Director *>(element)) {
    director->swig_disown();
    return false;
  }
  return true;
}

//! After a call in which the element of holder borrowed the object of lent (the object stays
//! the proxy's): lent's proxy lives as long as that element, so that Python cannot free the
//! object while the element uses it. Nothing without an element or for None.
[[maybe_unused]] void lendUntilDeleted(PyObject *holder, PyObject *lent, swig_type_info *elementType) {
  Jorvak::Element *element = elementOf(holder, elementType);
  if (!element || !proxyRegistry || !lent || lent == Py_None) return;
  Py_INCREF(lent);
  proxyRegistry->borrowed.emplace(element, lent);
}

//! The elements with a live proxy whose parent is the element of owner (none for None or an
//! object of another type): what a combinator holds before a call that may give one back.
//! A part reaches Python, and is recorded, only once its owner holds it (handed over, or
//! returned by a getter), so the entries by parent find every one.
[[maybe_unused]] std::vector<const Jorvak::Element *> partsOf(PyObject *owner, swig_type_info *elementType) {
  std::vector<const Jorvak::Element *> parts;
  const Jorvak::Element *element = elementOf(owner, elementType);
  if (!element || !proxyRegistry) return parts;
  ProxyRegistry &r = *proxyRegistry;
  auto candidates = r.byParent.equal_range(element);
  for (auto c = candidates.first; c != candidates.second; ++c) {
    const Jorvak::Element *part = c->second;
    if (std::find(parts.begin(), parts.end(), part) != parts.end()) continue;
    // Only a recorded element is surely alive (and so may be asked for its parent).
    auto proxies = r.proxies.equal_range(part);
    bool live = false;
    for (auto it = proxies.first; it != proxies.second && !live; ++it) live = PyWeakref_GetObject(it->second) != Py_None;
    if (live && part->getParent() == element) parts.push_back(part);
  }
  return parts;
}

//! After the call: a part of held that is still alive (still recorded) and has no parent now
//! was given back to its giver; its first live proxy owns it again, unless one does already
//! or it is Python-derived (its director keeps its Python object).
[[maybe_unused]] void reclaimGivenBack(const std::vector<const Jorvak::Element *> &held) {
  if (!proxyRegistry) return;
  for (const Jorvak::Element *part : held) {
    auto range = proxyRegistry->proxies.equal_range(part);
    if (range.first == range.second || part->getParent() || dynamic_cast<const Swig::Director *>(part)) continue;
    SwigPyObject *first = nullptr;
    bool owned = false;
    for (auto it = range.first; it != range.second && !owned; ++it) {
      PyObject *proxy = PyWeakref_GetObject(it->second);
      SwigPyObject *sobj = proxy != Py_None ? SWIG_Python_GetSwigThis(proxy) : nullptr;
      PyErr_Clear();
      if (!sobj || !sobj->ptr) continue;
      owned = sobj->own;
      if (!first) first = sobj;
    }
    if (first && !owned) first->own = SWIG_POINTER_OWN;
  }
}

//! Whether a parameter of a wrapper is the object its method is called on (the generator
//! names that one self).
constexpr bool isSelf(std::string_view parameterName) { return parameterName == "self"; }

//! The error of a call through a proxy whose object the kernel deleted, or of None where an
//! object is expected; what names the parameter ("In method X, argument 2") and kind the
//! object expected ("an element").
[[maybe_unused]] void setMissingObjectError(PyObject *input, const char *what, const char *kind) {
  if (input && input != Py_None)
    PyErr_Format(PyExc_ReferenceError, "%s: the object was deleted by its owner (which was deleted, or replaced it).", what);
  else
    PyErr_Format(PyExc_TypeError, "%s: %s is expected, not None.", what, kind);
}

}

}

#endif
