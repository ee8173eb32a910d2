#ifndef BINDINGS_PYTHON_MODULE_SETUP_H
#define BINDINGS_PYTHON_MODULE_SETUP_H

// What every binding module adds to its initialisation and to its generated wrappers: the
// binding globals shared by all modules through the capsule "jorvak._jorvakGlobals", the
// error mapping of Python overrides (_directorExcept), and the hand-over of model elements'
// XML between the kernel's DOM and Python's ElementTree. Included once per module: each has
// its own record, of which only the first module's is used.

#include <Python.h>

#include <cxxabi.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "evaluators/ophidra/python_call.h"
#include <xercesc/util/XMLString.hpp>

#include "xmlhelper/dom.h"

namespace jorvak_binding {

//! The Python element handed to one director call and the DOM element it was made from.
struct _MapPyXercesDOMElement {
    PyObject *pyElement = nullptr;  // one reference
    xercesc::DOMElement *domElement = nullptr;
};

//! Process-wide: the entry of the director call in progress, or null.
struct BindingGlobals {
    _MapPyXercesDOMElement *mapPyXercesDOMElement = nullptr;
};

namespace {

// Lets the proxy `holder` hold a reference to `kept` (the holder's memory is kept's). Without a
// proxy on either side (None, a raw pointer object) nothing is kept.
inline void keepAlive(PyObject *holder, PyObject *kept) {
  if (!holder || !kept || holder == Py_None || kept == Py_None) return;
  if (PyObject_SetAttrString(holder, "_jorvakKeepAlive", kept) != 0) PyErr_Clear();
}

BindingGlobals ownGlobals;
BindingGlobals *globals = nullptr;
const char capsuleName[] = "jorvak._jorvakGlobals";

//! The record every module shares through the capsule capsuleName ("jorvak.<attribute>"): the
//! one the first module attached to the package, or else make(), attached now as the package's
//! <attribute>. Null with a Python error set when the capsule cannot be made or attached.
template <class Record, class Make>
Record *findOrMakeCapsuleRecord(const char *capsuleName, Make make) {
  auto *found = static_cast<Record *>(PyCapsule_Import(capsuleName, 0));
  if (found && !PyErr_Occurred())
    return found;
  PyErr_Clear();
  Record *record = make();
  try {
    PythonCpp::PyO capsule = CALLPY(PyCapsule_New, static_cast<void *>(record), capsuleName, nullptr);
    PythonCpp::PyO package = CALLPY(PyImport_ImportModule, "jorvak");
    // PyModule_AddObjectRef takes its own reference of the capsule.
    CALLPY(PyModule_AddObjectRef, package, std::strrchr(capsuleName, '.') + 1, capsule);
  } catch (const PythonCpp::PythonException &ex) {
    if (!PyErr_Occurred())
      PyErr_SetString(PyExc_ImportError, ex.what());
    return nullptr;
  } catch (const std::exception &ex) {
    PyErr_SetString(PyExc_RuntimeError, ex.what());
    return nullptr;
  }
  return record;
}

// Finds the record of the first module or makes this module's the one. False with a Python
// error set when the capsule cannot be made or attached.
[[maybe_unused]] bool initGlobals() {
  globals = findOrMakeCapsuleRecord<BindingGlobals>(capsuleName, [] { return &ownGlobals; });
  return globals != nullptr;
}

}

//! The parts of the pending Python error (normalised, its traceback on its value), one
//! reference each; the error stays pending.
struct PendingErrorParts {
    PendingErrorParts() {
      PyObject *t, *v, *tb;
      PyErr_Fetch(&t, &v, &tb);
      PyErr_NormalizeException(&t, &v, &tb);
      if (tb && v)
        PyException_SetTraceback(v, tb);
      errorType = PythonCpp::PyO(t).incRef();
      errorValue = PythonCpp::PyO(v).incRef();
      errorTraceback = PythonCpp::PyO(tb).incRef();
      PyErr_Restore(t, v, tb);
    }
    PythonCpp::PyO errorType, errorValue, errorTraceback;
};

//! The error of a Python override on its way through the kernel back to Python: to the kernel
//! a PythonException (its text as Python prints it, traceback included), to the wrapper of the
//! call Python made the Python exception itself, which that wrapper raises again. One type in
//! every module (not module-local): the override and the call may be wrapped in different ones.
class CallbackError : private PendingErrorParts, public PythonCpp::PythonException {
  public:
    //! Takes the pending Python error over; place names the override ("Cls.method of ...").
    explicit CallbackError(std::string place_) : PythonException("", 0), place(std::move(place_)) {}

    //! Raises the Python exception again, with a note of where the kernel called the override
    //! and in which wrapped call.
    void raiseAgain(const std::string &call) const {
      const std::string note = "(raised in " + place + ", called by the kernel in " + call + ")";
      if (PyObject *added = PyObject_CallMethod(errorValue.get(), "add_note", "s", note.c_str()))
        Py_DECREF(added);
      else
        PyErr_Clear();
      Py_XINCREF(errorType.get());
      Py_XINCREF(errorValue.get());
      Py_XINCREF(errorTraceback.get());
      PyErr_Restore(errorType.get(), errorValue.get(), errorTraceback.get());
    }

  private:
    std::string place;
};

namespace {

//! Where the kernel called a Python override: "Cls.method" of the Python object self, and of
//! the kernel element path when it has one.
[[maybe_unused]] std::string overridePlace(PyObject *self, const char *method, const std::string &path) {
  std::string place = std::string(self ? Py_TYPE(self)->tp_name : "the override") + "." + method;
  return path.empty() ? place : place + " of \"" + path + "\"";
}

//! The path of the kernel element a director is; none here (proxy_registry.h has the kernel's).
[[maybe_unused]] std::string elementPathOf(const void *) { return {}; }

//! Ends a director call whose Python override failed: a MemoryError becomes a runtime error
//! with its text alone (it carries a kernel error back), any other error a CallbackError, a
//! PythonException with its traceback that brings the exception itself back to Python; place
//! names the override (overridePlace). Returns for a null type.
[[maybe_unused]] void _directorExcept(PyObject *type, const std::string &place = std::string()) {
  if (!type)
    return;
  if (PyErr_ExceptionMatches(PyExc_MemoryError)) {
    PyObject *t, *v, *tb;
    PyErr_Fetch(&t, &v, &tb);
    Py_XDECREF(t);
    Py_XDECREF(tb);
    std::string text;
    if (v) {
      PyObject *s = PyObject_Str(v);
      const char *utf8 = s ? PyUnicode_AsUTF8(s) : nullptr;
      text = utf8 ? utf8 : "";
      Py_XDECREF(s);
      Py_DECREF(v);
    }
    PyErr_Clear();
    throw std::runtime_error(text);
  }
  throw CallbackError(place.empty() ? "a Python override" : place);
}

//! The Python error of an exception that ends a wrapped call (the operation of the Python
//! class cls, none for a function): the error of a Python override is raised again as itself,
//! any other (the kernel's) as kernelErrorType with the exception's text.
[[maybe_unused]] void setKernelError(const std::exception &ex, PyObject *kernelErrorType, const char *cls,
                                     const char *operation) {
  if (auto *callback = dynamic_cast<const CallbackError *>(&ex))
    callback->raiseAgain(*cls ? std::string(cls) + "." + operation : std::string(operation));
  else
    PyErr_SetString(kernelErrorType, ex.what());
}

// ---- DOM <-> ElementTree ------------------------------------------------------------------

[[maybe_unused]] std::string utf8(const XMLCh *s) { return s ? Plexary::X()%s : std::string(); }

//! "{ns}local[k]/..." from the document element down to e (empty for the document element).
[[maybe_unused]] std::string elementPath(const xercesc::DOMElement *e) {
  std::string path;
  const xercesc::DOMElement *root = e->getOwnerDocument()->getDocumentElement();
  for (const xercesc::DOMElement *cur = e; cur && cur != root;) {
    int pos = 1;
    for (auto *s = cur->getPreviousElementSibling(); s; s = s->getPreviousElementSibling())
      if (xercesc::XMLString::equals(s->getNamespaceURI(), cur->getNamespaceURI()) &&
          xercesc::XMLString::equals(s->getLocalName(), cur->getLocalName()))
        ++pos;
    path = "{" + utf8(cur->getNamespaceURI()) + "}" + utf8(cur->getLocalName()) + "[" + std::to_string(pos) + "]/" + path;
    auto *parent = cur->getParentNode();
    cur = parent && parent->getNodeType() == xercesc::DOMNode::ELEMENT_NODE
            ? static_cast<const xercesc::DOMElement *>(parent) : nullptr;
  }
  if (!path.empty())
    path.pop_back();
  return path;
}

//! The ElementTree element of e, parsed from e's whole document, recorded in entry.
[[maybe_unused]] PythonCpp::PyO _typemapDirectorinDOMElement(xercesc::DOMElement *e, _MapPyXercesDOMElement &entry) {
  std::string text;
  Plexary::DOMParser::serializeToString(e->getOwnerDocument(), text);
  std::string path = elementPath(e);
  // xml.etree.cElementTree is gone since Python 3.9.
  PythonCpp::PyO etree = CALLPY(PyImport_ImportModule, "xml.etree.ElementTree");
  PythonCpp::PyO fromstring = CALLPY(PyObject_GetAttrString, etree, "fromstring");
  PythonCpp::PyO root = CALLPY(PyObject_CallFunction, fromstring, "s", text.c_str());
  PythonCpp::PyO element = path.empty() ? root : CALLPY(PyObject_CallMethod, root, "find", "s", path.c_str());
  if (element.get() == Py_None)
    throw std::runtime_error("Internal error: the element " + path + " is not found in its own document.");
  Py_XDECREF(entry.pyElement);
  entry.pyElement = element.get();
  Py_INCREF(entry.pyElement);
  entry.domElement = e;
  return element;
}

//! The DOM element of the Python element registered by the director call in progress.
[[maybe_unused]] void _typemapInDOMElement(xercesc::DOMElement *&result, PyObject *obj) {
  const char *wrong = "Global map from Python ElementTree to xercesc is not defined or wrong (Wrong call sequence!?)";
  if (!globals || !globals->mapPyXercesDOMElement || globals->mapPyXercesDOMElement->pyElement != obj)
    throw std::runtime_error(wrong);
  result = globals->mapPyXercesDOMElement->domElement;
}

// The entry of the director call in progress in this module (calls never overlap: a second
// one while an entry is registered is refused).
_MapPyXercesDOMElement directorEntry;

//! Step one of a director call of initializeUsingXML: registers this module's entry.
[[maybe_unused]] void beginDirectorDOMCall() {
  if (globals->mapPyXercesDOMElement)
    throw std::runtime_error("Global Python ElementTree to xercesc map is already used (Wrong call sequence!?)");
  globals->mapPyXercesDOMElement = &directorEntry;
}

//! The last step, also when the call failed: unregisters and releases the entry.
[[maybe_unused]] void endDirectorDOMCall() {
  if (globals->mapPyXercesDOMElement != &directorEntry)
    return;
  globals->mapPyXercesDOMElement = nullptr;
  Py_CLEAR(directorEntry.pyElement);
  directorEntry.domElement = nullptr;
}

//! The Python argument of a director call of initializeUsingXML (a new reference).
[[maybe_unused]] PyObject *directorDOMArgument(xercesc::DOMElement *e) {
  beginDirectorDOMCall();
  try {
    PythonCpp::PyO element = _typemapDirectorinDOMElement(e, directorEntry);
    Py_INCREF(element.get());
    return element.get();
  } catch (...) {
    endDirectorDOMCall();
    throw;
  }
}

}

}

#endif
