// The Octave function sourceOfElement: the original file of the element being evaluated.

#include <octave/oct.h>

#include "preprocessor/eval.h"

DEFUN_DLD(sourceOfElement, args, nargout, "Get the (original) filename of the currently evaluated element") {
  if (args.length() != 0 || nargout != 1)
    error("Must be called without arguments and one return value.");
  return octave_value(octave_value(originalFilename.string(), '\''));
}
