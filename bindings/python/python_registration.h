#ifndef BINDINGS_PYTHON_PYTHON_REGISTRATION_H
#define BINDINGS_PYTHON_PYTHON_REGISTRATION_H

// Classes written in Python as classes of the object factory: an element of the registered
// name makes an instance of the Python class, whose native part (its director) the kernel
// owns from then on; the director holds the Python object until the kernel deletes it.

#include <Python.h>

#include <string>

#include "evaluators/ophidra/python_call.h"
#include "bindings/python/proxy_registry.h"
#include "kernel/core/object_factory.h"

namespace jorvak_binding {

class PythonAllocate : public Jorvak::AllocateBase {
  public:
    PythonAllocate(PyObject *cls_, swig_type_info *atomType_) : cls(cls_), atomType(atomType_) { Py_INCREF(cls); }
    ~PythonAllocate() override { Py_DECREF(cls); }
    PythonAllocate(const PythonAllocate &) = delete;
    PythonAllocate &operator=(const PythonAllocate &) = delete;

    talvix::Atom *operator()() const override {
      PythonCpp::PyO obj = CALLPY(PyObject_CallNoArgs, cls);
      void *p = nullptr;
      if (!SWIG_IsOK(SWIG_ConvertPtr(obj.get(), &p, atomType, 0)) || !p)
        throw std::runtime_error("The Python class " + typeName() + " registered with the object factory makes no kernel element.");
      // The kernel owns the element: the director keeps its Python object alive, which learns
      // when the kernel deletes the element.
      CALLPY(PyObject_CallMethod, obj, "__disown__", nullptr);
      trackProxy(obj.get(), dynamic_cast<const Jorvak::Element *>(static_cast<talvix::Atom *>(p)));
      return static_cast<talvix::Atom *>(p);
    }
    bool isEqual(const Jorvak::AllocateBase &other) const override {
      auto *o = dynamic_cast<const PythonAllocate *>(&other);
      return o && o->cls == cls;
    }

  private:
    std::string typeName() const {
      PyObject *name = PyObject_GetAttrString(cls, "__name__");
      const char *text = name && PyUnicode_Check(name) ? PyUnicode_AsUTF8(name) : nullptr;
      std::string result = text ? text : "?";
      Py_XDECREF(name);
      PyErr_Clear();
      return result;
    }
    PyObject *cls;
    swig_type_info *atomType;
};

inline void registerPythonClass(PyObject *cls, const std::string &ns, const std::string &localName,
                                swig_type_info *atomType) {
  if (!PyType_Check(cls))
    throw std::runtime_error("registerClass: the first argument must be a class.");
  Jorvak::registerClass_internal(Plexary::FQN(ns, localName), new PythonAllocate(cls, atomType),
                                 new Jorvak::Deallocate());
}

}

#endif
