// The entry point of the Octave module talvix_symbolic_octave: calling the function of the
// module's name loads it and installs its classes, operators and functions as global Octave
// functions. The module stays loaded: the interpreter's type registry and its function table
// refer to its code.

#include <octave/oct.h>
#include <octave/interpreter.h>

#include "bindings/octave/module.h"

// The installer Octave's loader looks up must be visible; everything else stays hidden.
#pragma GCC visibility push(default)
DEFMETHOD_DLD(talvix_symbolic_octave, interp, args, ,
              "talvix_symbolic_octave: loads the symbolic types of the matrix library into the interpreter") {
  if (args.length() != 0)
    error("talvix_symbolic_octave: must be called without arguments");
  interp.mlock();
  static bool installed = false;
  if (!installed) {
    talvix_octave::installClasses(interp);
    talvix_octave::installMathFunctions(interp);
    installed = true;
  }
  return octave_value_list();
}
#pragma GCC visibility pop
