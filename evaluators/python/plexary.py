"""Functions of the Python evaluator of the XML preprocessor.

The preprocessor calls rotateAboutX/Y/Z, cardan, euler and load by name; _serializeFunction
writes the items of a symbolic function in the text form of the suite's symbolic
expressions. Model code may call noteDependency and sourceOfElement.
"""

import ctypes
import math
import uuid

import numpy

__all__ = ["rotateAboutX", "rotateAboutY", "rotateAboutZ", "cardan", "euler", "load",
           "noteDependency", "sourceOfElement"]

# The evaluator plug-in is loaded with global symbol visibility: its C functions are found
# in the process's global scope.
_process = ctypes.CDLL(None)
try:
    _noteDependency = _process.plexaryPyEvalNoteDependency
    _noteDependency.argtypes = [ctypes.c_char_p]
    _noteDependency.restype = ctypes.c_int
    _sourceOfElement = _process.plexaryPyEvalSourceOfElement
    _sourceOfElement.argtypes = []
    _sourceOfElement.restype = ctypes.c_char_p
except AttributeError:  # imported outside the evaluator
    _noteDependency = None
    _sourceOfElement = None


def noteDependency(filename):
    """Declares that the model depends on the file (relative: to the model file)."""
    if _noteDependency is not None:
        _noteDependency(str(filename).encode("utf-8"))


def sourceOfElement():
    """The file of the element being evaluated (empty outside an evaluation)."""
    if _sourceOfElement is None:
        return ""
    return _sourceOfElement().decode("utf-8")


def rotateAboutX(phi):
    c, s = math.cos(phi), math.sin(phi)
    return numpy.array([[1.0, 0.0, 0.0], [0.0, c, -s], [0.0, s, c]])


def rotateAboutY(phi):
    c, s = math.cos(phi), math.sin(phi)
    return numpy.array([[c, 0.0, s], [0.0, 1.0, 0.0], [-s, 0.0, c]])


def rotateAboutZ(phi):
    c, s = math.cos(phi), math.sin(phi)
    return numpy.array([[c, -s, 0.0], [s, c, 0.0], [0.0, 0.0, 1.0]])


def cardan(alpha, beta, gamma):
    """Orientation of the angles about x, then the new y, then the new z."""
    return rotateAboutX(alpha) @ rotateAboutY(beta) @ rotateAboutZ(gamma)


def euler(PHI, theta, phi):
    """Orientation of the angles about z, then the new x, then the new z."""
    return rotateAboutZ(PHI) @ rotateAboutX(theta) @ rotateAboutZ(phi)


def load(filename):
    """The numbers of a text file (blank or comma separated columns) as a matrix."""
    noteDependency(filename)
    with open(filename) as f:
        text = f.read()
    delimiter = "," if "," in text else None
    return numpy.atleast_2d(numpy.loadtxt(filename, delimiter=delimiter, ndmin=2))


# ---------------------------------------------------------------------------------------
# Symbolic functions.

_variableIds = {}


def _variable(symbol):
    if symbol not in _variableIds:
        _variableIds[symbol] = str(uuid.uuid4())
    return _variableIds[symbol]


def _number(x):
    if float(x).is_integer() and abs(x) < 2**31:
        return str(int(x))
    return repr(float(x))


def _fold(op, args):
    text = args[0]
    for a in args[1:]:
        text = "%s(%s,%s)" % (op, text, a)
    return text


_functions = {}


def _expression(e):
    import sympy
    if not _functions:
        _functions.update({
            sympy.sin: "sin", sympy.cos: "cos", sympy.tan: "tan", sympy.sinh: "sinh",
            sympy.cosh: "cosh", sympy.tanh: "tanh", sympy.asin: "asin", sympy.acos: "acos",
            sympy.atan: "atan", sympy.atan2: "atan2", sympy.asinh: "asinh", sympy.acosh: "acosh",
            sympy.atanh: "atanh", sympy.exp: "exp", sympy.log: "log", sympy.sign: "sign",
            sympy.Heaviside: "heaviside", sympy.Abs: "abs", sympy.Min: "min", sympy.Max: "max"})
    if isinstance(e, (int, float, numpy.integer, numpy.floating)):
        return _number(e)
    e = sympy.sympify(e)
    if e.is_Symbol:
        return _variable(e)
    if e.is_Integer or e.is_Float:
        return _number(e)
    if e.is_Rational:
        return "div(%s,%s)" % (_number(e.p), _number(e.q))
    if e == sympy.pi:
        return repr(math.pi)
    if e == sympy.E:
        return repr(math.e)
    if e.is_Add:
        return _fold("plus", [_expression(a) for a in e.args])
    if e.is_Mul:
        if e.args[0] == -1:
            return "neg(%s)" % _expression(sympy.Mul(*e.args[1:]))
        return _fold("mult", [_expression(a) for a in e.args])
    if e.is_Pow:
        base, exponent = e.args
        if exponent == sympy.Rational(1, 2):
            return "sqrt(%s)" % _expression(base)
        if exponent == -1:
            return "div(1,%s)" % _expression(base)
        return "pow(%s,%s)" % (_expression(base), _expression(exponent))
    if e.func in _functions:
        name = _functions[e.func]
        if name in ("min", "max"):
            return _fold(name, [_expression(a) for a in e.args])
        return "%s(%s)" % (name, ",".join(_expression(a) for a in e.args))
    raise RuntimeError("The symbolic expression %s cannot be written as a function text." % e)


def _serializeFunction(x):
    """Text of an item of a symbolic function: a matrix text for arrays, else an expression."""
    if isinstance(x, numpy.ndarray):
        if x.ndim == 1:
            return "[" + ";".join(_expression(v) for v in x) + "]"
        if x.ndim == 2:
            return "[" + ";".join(",".join(_expression(v) for v in row) for row in x) + "]"
        raise RuntimeError("Only vectors and matrices can be part of a symbolic function.")
    return _expression(x)
