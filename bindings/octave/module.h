#ifndef BINDINGS_OCTAVE_MODULE_H
#define BINDINGS_OCTAVE_MODULE_H

// The parts of the symbolic Octave module that its entry point installs.

#include <octave/oct.h>
#include <octave/ov-builtin.h>

#include <string>

#include "bindings/octave/symbolic_ref.h"

namespace octave {
class interpreter;
}

namespace talvix_octave {

using MatV = talvix::Matrix<talvix::General, talvix::Var, talvix::Var, double>;
using VecV = talvix::Vector<talvix::Var, double>;

//! An Octave value's real matrix as Octave converts it (its own errors), element by element.
MatV toMat(const octave_value &v);
//! The same as a vector; a matrix of other than one column is refused.
VecV toVec(const octave_value &v);

//! Makes f the global Octave function of that name, in place of a built-in of the same name.
void installFunction(octave::interpreter &interp, const std::string &name, octave_builtin::fcn f);

//! Constructors, swig_this and swig_type, the members and the operator functions.
void installClasses(octave::interpreter &interp);
//! The mathematical functions over symbolic and numeric arguments.
void installMathFunctions(octave::interpreter &interp);

}

#endif
