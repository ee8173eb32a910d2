// The Octave function noteDependency: code evaluated by the preprocessor declares a file it
// reads, so that the file joins the evaluated element's dependencies.

#include <octave/oct.h>

#include "preprocessor/eval.h"

DEFUN_DLD(noteDependency, args, nargout, "Register a path as dependency of the current evaluator") {
  if (args.length() != 1 || nargout != 0)
    error("Must be called with one argument and zero return values.");
  if (!args(0).is_string())
    error("Argument must be of type string.");
  plexaryStaticDependencies.emplace_back(args(0).string_value());
  return octave_value_list();
}
