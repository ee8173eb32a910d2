// What the kernel's modules share: the hand-written set-up and conversions, the export
// macros, the kernel's base class from the matrix library.
%include "common.i"
%import "talvix.i"

%{
#include "bindings/python/kernel_bases.h"
#include "bindings/python/proxy_registry.h"
#include "bindings/python/run_interrupts.h"
%}

%init %{
  if (!jorvak_binding::initProxyRegistry())
    return NULL;
%}

// A call that runs long or may wait (a run; the opening of the run's plot files, which waits
// for another writer of them): Ctrl-C ends it with KeyboardInterrupt and the kernel's text
// (run_interrupts.h); any other kernel error is a MemoryError, as everywhere. BODY calls
// $action.
%define JORVAK_INTERRUPTIBLE(BODY)
  {
    jorvak_binding::RunInterrupts interrupts;
    try {
      BODY
    } catch (abi::__forced_unwind &) {
      // A thread that wants the interpreter back after its end is ended by an unwind, which
      // must go on: one that is caught ends the process (SIGABRT).
      throw;
    } catch (const std::exception &ex) {
      jorvak_binding::setKernelError(ex, interrupts.finish() ? PyExc_KeyboardInterrupt : PyExc_MemoryError, "$parentclasssymname", "$name");
      SWIG_fail;
    } catch (...) {
      PyErr_SetString(interrupts.finish() ? PyExc_KeyboardInterrupt : PyExc_MemoryError, "Unknown c++ exception");
      SWIG_fail;
    }
    // Interrupted after the call's last step: Python's own handling raises it next (a signal
    // handed on to the script's handler has reached it already).
    if (interrupts.finish() && !interrupts.handedOn()) PyErr_SetInterrupt();
  }
%enddef

#define JORVAK_EXPORT
#define PLEXARYHELPER_EXPORT

// Nothing of the plot files, the visualisation or the internal tables crosses.
%ignore *::getGlimraGrp;
%ignore *::getFramesGlimraGrp;
%ignore *::getContoursGlimraGrp;
%ignore *::getGroupsGlimraGrp;
%ignore *::getObjectsGlimraGrp;
%ignore *::getLinksGlimraGrp;
%ignore *::getConstraintsGlimraGrp;
%ignore *::getObserversGlimraGrp;
%ignore *::getGlimraFrame;
%ignore *::setGlimraFrame;
%ignore *::getPlotFeatureMap;
%ignore Jorvak::PlotFeatureMap;
%ignore Jorvak::PlotAttributeValue;

// The kernel binds an element's parts of the system's vectors and matrices through these
// (their argument is the system's own storage) and reads an object's state through getq and
// getu: no Python override for them. An override would receive a copy, binding the element to
// a temporary, and every call would go through Python.
%feature("nodirector") updateInternalStateRef; %feature("nodirector") updateJrlaRef;
%feature("nodirector") updateLLMRef; %feature("nodirector") updateLaRef;
%feature("nodirector") updateLinkStatusRef; %feature("nodirector") updateLinkStatusRegRef;
%feature("nodirector") updateMRef; %feature("nodirector") updateTRef; %feature("nodirector") updateVRef;
%feature("nodirector") updateWRef; %feature("nodirector") updatebRef; %feature("nodirector") updatecorrRef;
%feature("nodirector") updatedhdqRef; %feature("nodirector") updatedhdtRef;
%feature("nodirector") updatedhduRef; %feature("nodirector") updatedqRef; %feature("nodirector") updateduRef;
%feature("nodirector") updatedxRef; %feature("nodirector") updategRef; %feature("nodirector") updategdRef;
%feature("nodirector") updatehRef; %feature("nodirector") updatejsvRef; %feature("nodirector") updatelaRef;
%feature("nodirector") updateqRef; %feature("nodirector") updateqdRef;
%feature("nodirector") updaterFactorRef; %feature("nodirector") updaterRef;
%feature("nodirector") updaterdtRef; %feature("nodirector") updateresRef; %feature("nodirector") updatesvRef;
%feature("nodirector") updateuRef; %feature("nodirector") updateuallRef; %feature("nodirector") updateudRef;
%feature("nodirector") updateudallRef; %feature("nodirector") updatewbRef; %feature("nodirector") updatexRef;
%feature("nodirector") updatexdRef;
%feature("nodirector") getq; %feature("nodirector") getu; %feature("nodirector") LinearImpactEstimation;

// The parameters of the adders, which hand the element to the kernel (a compound contour's
// parts come as c and f).
%define JORVAK_ELEMENT_ARGUMENTS Jorvak::Frame *frame_, Jorvak::Frame *frame, Jorvak::Contour *contour_,
                                 Jorvak::Contour *contour, Jorvak::Object *object, Jorvak::Object *object_,
                                 Jorvak::Link *link, Jorvak::Link *link_, Jorvak::Constraint *constraint,
                                 Jorvak::Constraint *constraint_, Jorvak::Observer *observer,
                                 Jorvak::Observer *observer_, Jorvak::Group *group, Jorvak::Group *group_,
                                 Jorvak::DynamicSystem *dynamicsystem, Jorvak::DynamicSystem *dynamicsystem_,
                                 Jorvak::FixedRelativeFrame *frame_, Jorvak::RigidContour *contour_,
                                 Jorvak::RigidContour *c, Jorvak::FixedRelativeFrame *f %enddef
// A proxy whose object the kernel deleted (proxy_registry.h) names no object: a call through it
// raises a ReferenceError, as does one that hands it over as an argument (None, and an argument
// left out for its default, stay what they mean there). Every pointer a kernel module returns
// is recorded, so that its proxy learns when the kernel deletes the object.
%typemap(check) SWIGTYPE *self {
  if (!$1) {
    jorvak_binding::setMissingObjectError(swig_obj[0], "In method $symname", "an object");
    SWIG_fail;
  }
}
%typemap(check) SWIGTYPE * {
  if (!$1 && swig_obj[$argnum - 1] && swig_obj[$argnum - 1] != Py_None) {
    jorvak_binding::setMissingObjectError(swig_obj[$argnum - 1], "In function $symname, argument $argnum", "");
    SWIG_fail;
  }
}
%typemap(check) xercesc::DOMElement * "";
%typemap(out, noblock=1) SWIGTYPE *, SWIGTYPE & {
  %set_output(SWIG_NewPointerObj(%as_voidptr($1), $descriptor, $owner | %newpointer_flags));
  jorvak_binding::trackProxy($result, $descriptor(Jorvak::Element *));
}

// An object the kernel takes over (KIND names it in the error, "an element"): None is refused
// at the call, before the kernel sees a null, unless NONE_IS_NONE (the kernel reads a null
// there as "none given", as its laws' slots do). Once the call succeeded the proxy gives up its
// ownership (jorvak_binding::handOver); a refused call leaves the proxy as it was. A pattern of
// a type alone matches the object a method of that class is called on too: that one is only
// checked, as every object a method is called on.
%define JORVAK_TAKEN_OVER(KIND, NONE_IS_NONE, PARAMETERS)
%typemap(check) PARAMETERS {
  if (!$1) {
    if (jorvak_binding::isSelf("$1_name")) {
      jorvak_binding::setMissingObjectError(swig_obj[0], "In method $symname", "an object");
      SWIG_fail;
    }
    // Not given (null): the parameter's default.
    if (swig_obj[$argnum - 1] && (!NONE_IS_NONE || swig_obj[$argnum - 1] != Py_None)) {
      jorvak_binding::setMissingObjectError(swig_obj[$argnum - 1], "In function $symname, argument $argnum", KIND);
      SWIG_fail;
    }
  }
}
%typemap(argout) PARAMETERS {
  if (!jorvak_binding::isSelf("$1_name"))
    jorvak_binding::handOver($input, $descriptor(Jorvak::Element *));
}
%enddef

// Functions handed to a combinator's setter, which may give the part it held back to its giver
// (kernel/core/owned.h, installReleasing): the parts the object held before the call and holds
// no more after it are Python's again. The conversion is SWIG's usual one, with what the object
// holds noted beside it (the recorded proxies of its parts, found by their parent); only those
// setters take it (their parameter is named part, generic_functions.py), not every setter of a
// function.
%typemap(in, noblock=1) SWIGTYPE *JORVAK_GIVEN_PART (void *argp = 0, int res = 0, std::vector<const Jorvak::Element *> held) {
  res = SWIG_ConvertPtr($input, &argp, $descriptor, %convertptr_flags);
  if (!SWIG_IsOK(res)) {
    %argument_fail(res, "$type", $symname, $argnum);
  }
  $1 = %reinterpret_cast(argp, $ltype);
  if (!jorvak_binding::isSelf("$1_name")) held = jorvak_binding::partsOf(swig_obj[0], $descriptor(Jorvak::Element *));
}
%typemap(argout) SWIGTYPE *JORVAK_GIVEN_PART {
  if (!jorvak_binding::isSelf("$1_name")) {
    jorvak_binding::handOver($input, $descriptor(Jorvak::Element *));
    jorvak_binding::reclaimGivenBack(held$argnum);
  }
}
%define JORVAK_GIVES_BACK(PARAMETERS)
%apply SWIGTYPE *JORVAK_GIVEN_PART { PARAMETERS }
%enddef

// Adders hand the element to the kernel. The element the kernel now holds keeps the proxy it
// was given to alive (and so its system); a Python-derived element's Python object is held by
// the kernel's element instead, and holds nothing of its owner (that would hold itself).
JORVAK_TAKEN_OVER("an element", false, JORVAK_ELEMENT_ARGUMENTS)
%typemap(argout) JORVAK_ELEMENT_ARGUMENTS {
  if (jorvak_binding::handOver($input, $descriptor(Jorvak::Element *)))
    jorvak_binding::keepAlive($input, swig_obj[0]);
}
%typemap(check) Jorvak::DynamicSystemSolver *s {
  if (!$1 && swig_obj[$argnum - 1]) {
    jorvak_binding::setMissingObjectError(swig_obj[$argnum - 1], "In function $symname, argument $argnum", "an element");
    SWIG_fail;
  }
}
// An element a getter returns belongs to the one asked (or to its system): the returned proxy
// keeps the proxy it was asked of alive, which keeps its own owner alive in turn.
%define JORVAK_RESULT_KEEPS_ITS_OWNER(NAME)
%feature("pythonappend") NAME %{
    if val is not None:
        val._jorvakKeepAlive = self
%}
%enddef
JORVAK_RESULT_KEEPS_ITS_OWNER(getFrameC)
JORVAK_RESULT_KEEPS_ITS_OWNER(getFrameI)
JORVAK_RESULT_KEEPS_ITS_OWNER(getFrame)
JORVAK_RESULT_KEEPS_ITS_OWNER(getContour)
JORVAK_RESULT_KEEPS_ITS_OWNER(getObject)
JORVAK_RESULT_KEEPS_ITS_OWNER(getLink)
JORVAK_RESULT_KEEPS_ITS_OWNER(getGroup)
JORVAK_RESULT_KEEPS_ITS_OWNER(getObserver)
JORVAK_RESULT_KEEPS_ITS_OWNER(getConstraint)
JORVAK_RESULT_KEEPS_ITS_OWNER(getFrameOfReference)
JORVAK_RESULT_KEEPS_ITS_OWNER(getFrameForKinematics)
JORVAK_RESULT_KEEPS_ITS_OWNER(getDynamicSystemSolver)
JORVAK_RESULT_KEEPS_ITS_OWNER(getParent)
// A solver's proxy keeps the system it integrates alive.
%typemap(argout) Jorvak::DynamicSystemSolver *s {
  jorvak_binding::keepAlive(swig_obj[0], $input);
}

// The kernel's setters of laws, functions and tyre models take them over (the element deletes
// them), whatever the parameter's name. A law slot may be empty (no friction, the default impact law;
// a required law is asked for at initialisation): None there is no law. The functions are
// called unchecked: None is refused.
%define JORVAK_TAKEN_OVER_LAWS Jorvak::GeneralizedForceLaw *, Jorvak::GeneralizedImpactLaw *,
                               Jorvak::FrictionForceLaw *, Jorvak::FrictionImpactLaw * %enddef
%define JORVAK_TAKEN_OVER_FUNCTIONS Jorvak::Function<double(double)> *, Jorvak::Function<double(double, double)> *,
                          Jorvak::Function<talvix::VecV(double)> *, Jorvak::Function<talvix::VecV(talvix::VecV)> *,
                          Jorvak::Function<talvix::VecV(talvix::VecV, double)> *,
                          Jorvak::Function<talvix::Vec(talvix::Vec, double)> *,
                          Jorvak::Function<talvix::Vec3(double)> *, Jorvak::Function<talvix::Vec3(talvix::VecV)> *,
                          Jorvak::Function<talvix::RotMat3(double)> *, Jorvak::Function<talvix::RotMat3(talvix::VecV)> *,
                          Jorvak::Function<talvix::VecV(talvix::VecV, talvix::VecV)> *,
                          Jorvak::Function<talvix::Vec3(talvix::Vec2)> *,
                          Jorvak::Function<talvix::Vec3(talvix::VecV, double)> *,
                          Jorvak::Function<talvix::RotMat3(talvix::VecV, double)> *,
                          Jorvak::InfluenceFunction * %enddef
%define JORVAK_TAKEN_OVER_MODELS Jorvak::TyreModel * %enddef
JORVAK_TAKEN_OVER("a law", true, JORVAK_TAKEN_OVER_LAWS)
JORVAK_TAKEN_OVER("a function", false, JORVAK_TAKEN_OVER_FUNCTIONS)
JORVAK_TAKEN_OVER("a tyre model", false, JORVAK_TAKEN_OVER_MODELS)
