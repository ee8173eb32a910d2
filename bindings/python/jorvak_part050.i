// The kernel's core and the bases users derive from. Protected members of the director classes
// are wrapped too: a Python element sets the kernel's state it computes (a link's lambda).
// (SWIG turns this mode on for any value of allprotected.)
%module(package="jorvak", directors="1", allprotected="1") _jorvak_part050
%include "kernel_common.i"

%{
#include "bindings/python/kernel_bases.h"
#include "bindings/python/python_registration.h"
#include "kernel/core/kernel_types.h"
#include "kernel/core/jorvak_error.h"
#include "kernel/core/cholesky.h"
#include "kernel/core/modelling_interface.h"
#include "kernel/core/graph.h"
#include "kernel/core/constraint_functions.h"
%}

// Every class between Element and a base users derive from is a director too: only a director
// class's wrappers tell a Python override's call of the base from a virtual call, and an
// operation inherited from a class in between (MechanicalLink::resetUpToDate,
// DynamicSystem::plot, Element::initializeUsingXML) would otherwise call the override again.
%feature("director") Jorvak::Element;
%feature("director") Jorvak::MechanicalLink;
%feature("director") Jorvak::DynamicSystem;
%feature("director") Jorvak::Frame;
%feature("director") Jorvak::Contour;
%feature("director") Jorvak::Object;
%feature("director") Jorvak::Link;
%feature("director") Jorvak::FrameLink;
%feature("director") Jorvak::FixedFrameLink;
%feature("director") Jorvak::Constraint;
%feature("director") Jorvak::Observer;
%feature("director") Jorvak::Group;
%feature("director") Jorvak::AllocateBase;
%feature("director") Jorvak::DeallocateBase;

%include "kernel_ignores.i"

// A link's computed state, for links written in Python (a Python FixedFrameLink sets _lambda in
// its updateGeneralizedForces). SWIG's own accessors of protected members cast to the director
// of the declaring class (Link), which the director of a Python class derived from
// FixedFrameLink is not: they would read through a null pointer. These reach the members
// through a pointer to member instead and work for every link. The vectors are views.
%define JORVAK_LINK_STATE(MEMBER, TYPE)
%ignore Jorvak::Link::MEMBER;
%extend Jorvak::Link {
  TYPE &_ ## MEMBER ## _ref() { return (*$self).*jorvak_binding::LinkState::MEMBER ## Member(); }
}
%enddef
%define JORVAK_LINK_FLAG(MEMBER)
%ignore Jorvak::Link::MEMBER;
%extend Jorvak::Link {
  bool _ ## MEMBER ## _get() { return (*$self).*jorvak_binding::LinkState::MEMBER ## Member(); }
  void _ ## MEMBER ## _set(bool v) { (*$self).*jorvak_binding::LinkState::MEMBER ## Member() = v; }
}
%enddef
%{
namespace jorvak_binding {
// Names the protected members through a derived class, which may take their address.
struct LinkState : Jorvak::Link {
  static talvix::VecV Jorvak::Link::*lambdaMember() { return &LinkState::lambda; }
  static talvix::VecV Jorvak::Link::*rrelMember() { return &LinkState::rrel; }
  static talvix::VecV Jorvak::Link::*vrelMember() { return &LinkState::vrel; }
  static Jorvak::StaleFlag Jorvak::Link::*updlaMember() { return &LinkState::updla; }
  static Jorvak::StaleFlag Jorvak::Link::*updrrelMember() { return &LinkState::updrrel; }
  static Jorvak::StaleFlag Jorvak::Link::*updvrelMember() { return &LinkState::updvrel; }
};
}
%}
JORVAK_LINK_STATE(lambda, talvix::VecV)
JORVAK_LINK_STATE(rrel, talvix::VecV)
JORVAK_LINK_STATE(vrel, talvix::VecV)
JORVAK_LINK_FLAG(updla)
JORVAK_LINK_FLAG(updrrel)
JORVAK_LINK_FLAG(updvrel)
%extend Jorvak::Link {
%pythoncode %{
    _lambda = property(lambda self: self._lambda_ref())
    rrel = property(lambda self: self._rrel_ref())
    vrel = property(lambda self: self._vrel_ref())
    updla = property(lambda self: self._updla_get(), lambda self, v: self._updla_set(v))
    updrrel = property(lambda self: self._updrrel_get(), lambda self, v: self._updrrel_set(v))
    updvrel = property(lambda self: self._updvrel_get(), lambda self, v: self._updvrel_set(v))
%}
}

// An object's flags of what is out of date (StaleFlags, kernel/core/evaluation_clock.h) as bools,
// reached in the same way.
%define JORVAK_OBJECT_FLAG(MEMBER)
%ignore Jorvak::Object::MEMBER;
%extend Jorvak::Object {
  bool _ ## MEMBER ## _get() { return (*$self).*jorvak_binding::ObjectState::MEMBER ## Member(); }
  void _ ## MEMBER ## _set(bool v) { (*$self).*jorvak_binding::ObjectState::MEMBER ## Member() = v; }
}
%enddef
%{
namespace jorvak_binding {
struct ObjectState : Jorvak::Object {
  static Jorvak::StaleFlag Jorvak::Object::*updqMember() { return &ObjectState::updq; }
  static Jorvak::StaleFlag Jorvak::Object::*upduMember() { return &ObjectState::updu; }
  static Jorvak::StaleFlag Jorvak::Object::*updqdMember() { return &ObjectState::updqd; }
  static Jorvak::StaleFlag Jorvak::Object::*updudMember() { return &ObjectState::updud; }
};
}
%}
JORVAK_OBJECT_FLAG(updq)
JORVAK_OBJECT_FLAG(updu)
JORVAK_OBJECT_FLAG(updqd)
JORVAK_OBJECT_FLAG(updud)
%extend Jorvak::Object {
%pythoncode %{
    updq = property(lambda self: self._updq_get(), lambda self, v: self._updq_set(v))
    updu = property(lambda self: self._updu_get(), lambda self, v: self._updu_set(v))
    updqd = property(lambda self: self._updqd_get(), lambda self, v: self._updqd_set(v))
    updud = property(lambda self: self._updud_get(), lambda self, v: self._updud_set(v))
%}
}

%ignore Jorvak::EnumFactory;
%ignore Jorvak::registerEnum_internal;
%ignore Jorvak::IdentityOp;
%ignore Jorvak::getPlotFeatureFromXML;
%ignore Jorvak::PlotFeatureEnumOp;
%ignore *::addGlimraObject;
%ignore *::getGlimraObjects;
%include "kernel/core/kernel_types.h"
%ignore Jorvak::JorvakError::operator=;
%include "kernel/core/jorvak_error.h"
// The kernel-internal substitution step is not exported.
%ignore Jorvak::substituteLL;
%include "kernel/core/cholesky.h"
%include "kernel/core/plot_feature.h"
%include "kernel/core/element.h"
%include "kernel/core/object_factory.h"
%include "kernel/core/solver.h"
// The matrix library's function is opaque: only the kernel's own bases are wrapped.
namespace talvix { template<class Sig> class Function; }
%include "kernel/core/function.h"
%include "kernel/bodies/frame.h"
%include "kernel/contours/contour.h"
%include "kernel/bodies/object.h"
%include "kernel/links/link.h"
%include "kernel/links/mechanical_link.h"
%include "kernel/links/frame_link.h"
%include "kernel/constraints/constraint.h"
%include "kernel/observers/observer.h"
%include "kernel/core/dynamic_system.h"
%include "kernel/core/group.h"
%include "kernel/core/environment.h"
// The systems Python made end at the interpreter's end, before its teardown and also after an
// uncaught exception (whose traceback may still hold them): their files are closed (those a
// run never wrote a row to are dropped, the last run's files kept) and a system Python owns is
// deleted, which frees its shared memory, so that the next run in the folder finds no block of
// the ended process. A failed close is written to stderr; nothing else is touched. A system
// belongs to the process that made it: a child made by fork (os.fork, multiprocessing) ends none
// of its parent's systems, and lets go of its copies of them without deleting them.
%pythonbegin %{
import atexit as _atexit
import os as _os
import weakref as _weakref
_jorvakOpenSystems = _weakref.WeakKeyDictionary()
%}
%feature("pythonappend") Jorvak::DynamicSystemSolver::DynamicSystemSolver %{
        _jorvakOpenSystems[self] = _os.getpid()
%}
%{
#include <chrono>
#include <thread>
namespace jorvak_binding {
void endSystemAtExit(PyObject *proxy) {
  void *p = nullptr;
  SwigPyObject *sobj = SWIG_Python_GetSwigThis(proxy);
  if (!sobj || !SWIG_IsOK(SWIG_ConvertPtr(proxy, &p, SWIGTYPE_p_Jorvak__DynamicSystemSolver, 0)) || !p) {
    PyErr_Clear();
    return;
  }
  auto *system = static_cast<Jorvak::DynamicSystemSolver *>(p);
  // A run in another thread still uses the system: it is asked to end at its next step and
  // given the interpreter to get there (its end closes its files). One that has not ended
  // within seconds keeps the system, neither closed nor deleted under it.
  if (system->isRunOfPlotFilesInProgress()) {
    Jorvak::DynamicSystemSolver::exitRequest = true;
    Py_BEGIN_ALLOW_THREADS
    for (int ms = 0; ms < 10000 && system->isRunOfPlotFilesInProgress(); ++ms)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Py_END_ALLOW_THREADS
    if (system->isRunOfPlotFilesInProgress()) return;
  }
  try {
    system->closePlotFilesAfterFailure();
  } catch (const std::exception &ex) {
    PySys_FormatStderr("jorvak: at the interpreter's end the files of the system \"%s\" could not be closed: %s\n",
                       system->getName().c_str(), ex.what());
  }
  if (!sobj->own) return;
  sobj->own = 0;
  delete system;
  for (; sobj; sobj = reinterpret_cast<SwigPyObject *>(sobj->next)) sobj->ptr = nullptr;
}

// A system of the parent in a child made by fork: its run, files and threads are the parent's.
// Python's teardown does not delete it (its files would be closed here): the copy is left as it is.
void forgetSystemOfParent(PyObject *proxy) {
  SwigPyObject *sobj = SWIG_Python_GetSwigThis(proxy);
  if (!sobj) {
    PyErr_Clear();
    return;
  }
  for (; sobj; sobj = reinterpret_cast<SwigPyObject *>(sobj->next)) sobj->own = 0;
}
}
%}
%inline %{
void _jorvakEndSystem(PyObject *proxy) { jorvak_binding::endSystemAtExit(proxy); }
void _jorvakForgetSystem(PyObject *proxy) { jorvak_binding::forgetSystemOfParent(proxy); }
%}
%pythoncode %{
def _jorvakEndOpenSystems():
    here = _os.getpid()
    for system, maker in list(_jorvakOpenSystems.items()):
        if maker == here:
            _jorvakEndSystem(system)
        else:
            _jorvakForgetSystem(system)
_atexit.register(_jorvakEndOpenSystems)
%}
// The plotting stage opens the run's files and waits there for another writer of them: Ctrl-C
// ends that wait too. A script may run the system again after its files were closed: their
// closes keep what new files need.
%exception Jorvak::DynamicSystemSolver::initialize {
  arg1->keepPlotTreeForAnotherRun();
  JORVAK_INTERRUPTIBLE($action)
}
%include "kernel/core/dynamic_system_solver.h"
%include "kernel/core/modelling_interface.h"
%include "kernel/core/graph.h"

%include "python_registration.i"

// The kernel functions' signatures that the other modules' classes take or derive from.
%define JORVAK_FUNCTION(SIG, NAME)
%nodefaultctor Jorvak::Function<SIG>;
%template(Function_ ## NAME) Jorvak::Function<SIG>;
%enddef
JORVAK_FUNCTION(talvix::Vec3(talvix::VecV), Vec3_VecV)
JORVAK_FUNCTION(talvix::Vec3(double), Vec3_double)
JORVAK_FUNCTION(talvix::RotMat3(talvix::VecV), RotMat3_VecV)
JORVAK_FUNCTION(talvix::RotMat3(double), RotMat3_double)
JORVAK_FUNCTION(double(double), double_double)
JORVAK_FUNCTION(talvix::VecV(double), VecV_double)
JORVAK_FUNCTION(talvix::Vec(talvix::Vec), Vec_Vec)
JORVAK_FUNCTION(talvix::SqrMat(talvix::Vec), SqrMat_Vec)
// The system's constraint functions derive from the last two.
%include "kernel/core/constraint_functions.h"
