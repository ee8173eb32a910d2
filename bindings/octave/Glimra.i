// The visualisation's reading side in Octave (module Glimra), the interface of the Java binding.
%module Glimra

// Errors of the library become Octave errors with their text.
%exception {
  try {
    $action
  } catch (const std::exception &ex) {
    SWIG_exception_fail(SWIG_RuntimeError, ex.what());
  }
}

%include "glimra_reading.i"

// talvix_symbolic_octave names its own value type "swig_ref" too. Loaded before this module,
// the generated start-up would adopt that type as its own and take its values for this
// module's references: refuse to load instead. Whether the name is taken is seen when the
// module's file is opened, before the start-up registers the name itself.
%header %{
namespace {
bool swigRefTaken() {
  octave::interpreter *interp = octave::interpreter::the_interpreter();
  if (!interp)
    return false;
  string_vector names = interp->get_type_info().installed_type_names();
  for (octave_idx_type i = 0; i < names.numel(); ++i)
    if (names(i) == "swig_ref")
      return true;
  return false;
}
const bool swigRefTakenAtLoad = swigRefTaken();
}
%}
%init %{
  if (swigRefTakenAtLoad)
    error("Glimra cannot be loaded beside talvix_symbolic_octave: both name their Octave type \"swig_ref\".");
%}
