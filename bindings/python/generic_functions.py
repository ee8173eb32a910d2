#!/usr/bin/env python3
"""Writes the generator's view of the kernel's generic time and state functions.

Usage: generic_functions.py <output .i> --wrapped <interface>... --include <header>...
                            --sources <registration .cc>... [--only <class>... | --without <class>...]

--wrapped: the imported interfaces; the function signatures they wrap (JORVAK_FUNCTION) are not
wrapped again. --include: headers of the imported classes, which the generated casts name.
--only, --without: the classes of this output (a part of the package each).

The classes (ConstantFunction<Ret(Arg)>, CompositeFunction<Ret(Inner(Arg))>, ...) are partial
specialisations on their signature, which SWIG 4.1 instantiates without substituting Ret and
Arg. It reads one full explicit specialisation per signature instead, declarations only,
written here from the signatures each class's source file registers with the object factory
(the one list of them); the wrappers compile against the real headers. A derivative is declared
only when the bindings convert its type (a row vector is left out); a signature of a type the
bindings do not convert is refused.
"""
import pathlib
import re
import sys

from header_docs import opening_line, quoted

REGISTRATION = re.compile(r"^JORVAK_OBJECTFACTORY_REGISTERCLASS\(jorvakNamespace,\s*(\w+)<(.+)>\)\s*$", re.M)

# The matrix library's types the bindings exchange as numpy arrays, as the signatures name them.
MATRIX = {"VecV", "Vec", "Vec2", "Vec3", "RotMat3", "MatV", "Mat", "Mat3xV", "Mat3x2"}


def derivative(ret, arg):
    """The type of the partial derivative of a ret with respect to an arg (None: not converted)."""
    if arg == "double":
        return "Vec3" if ret == "RotMat3" else ret
    if ret == "double":
        return None  # a row vector
    return {("VecV", "VecV"): "MatV", ("Vec3", "VecV"): "Mat3xV", ("RotMat3", "VecV"): "Mat3xV",
            ("Vec3", "Vec2"): "Mat3x2", ("Vec", "Vec"): "Mat"}.get((ret, arg))


def cxx(name):
    return "talvix::" + name if name in MATRIX else name


def function(sig):
    """Jorvak::Function<...> of a signature given as (ret, [args])."""
    ret, args = sig
    return "Jorvak::Function<%s(%s)>" % (cxx(ret), ", ".join(cxx(a) for a in args))


# A constructor for Python built with all its parts: None for one is refused at the call, as by
# every parameter that takes a function over (kernel_common.i).
NEW = "%extend {{{{ {{C}}({args}) {{{{ return jorvak_binding::{setup}; }}}} }}}}"
# Per class: its members beside evaluation (placeholders {C} class, {SIG} its signature, {SPEC}
# that of its specialisation (a composite's names the inner type), {F...} function pointers),
# the derivatives it overrides, and what it adds for Python (%extend bodies).
CLASSES = {
    "ConstantFunction": (["{C}(double a0_ = 0);", "void seta0(double a0_);"], ["parDer", "parDerDirDer"]),
    "LinearFunction": (["{C}();", "{C}(double a1_);", "{C}(double a0_, double a1_);", "void seta0(double a0_);",
                        "void seta1(double a1_);"], ["parDer", "parDerDirDer"]),
    "QuadraticFunction": (["{C}();", "{C}(double a2_);", "{C}(double a1_, double a2_);",
                           "{C}(double a0_, double a1_, double a2_);", "void seta0(double a0_);",
                           "void seta1(double a1_);", "void seta2(double a2_);"], ["parDer", "parDerDirDer"]),
    "PolynomFunction": (["{C}();", "{C}(const talvix::VecV &a_);", "void setCoefficients(const talvix::VecV &a_);"],
                        ["parDer", "parDerDirDer"]),
    "SinusoidalFunction": (["{C}(double A_ = 0, double f_ = 0, double phi_ = 0, double c_ = 0);",
                            "void setAmplitude(double A_);", "void setFrequency(double f_);",
                            "void setPhase(double phi_);", "void setOffset(double c_);"], ["parDer", "parDerDirDer"]),
    "IdentityFunction": ([], ["parDer", "parDerDirDer"]),
    "SignumFunction": ([], []),
    "AbsoluteValueFunction": ([], []),
    "ModuloFunction": (["void setDenominator(double d);"], []),
    "BoundedFunction": (["void setLowerBound(double b);", "void setUpperBound(double b);"], []),
    # The combinators evaluate their parts unchecked: from Python they are built with all of
    # them (None refused), the setters replace one. A setter's parameter is named part: the part
    # it replaces may go back to its giver (kernel_common.i, JORVAK_GIVES_BACK).
    "BidirectionalFunction": ([NEW.format(args="{F} *n, {F} *p", setup="make<Jorvak::{C}<{SPEC}>>(n, p)"),
                               "void setNegativeDirectionalFunction({F} *part);",
                               "void setPositiveDirectionalFunction({F} *part);"], ["parDer", "parDerDirDer"]),
    "ContinuedFunction": ([NEW.format(args="{F} *f, {FAA} *r", setup="continued<Jorvak::{C}<{SPEC}>>(f, r)"),
                           "void setFunction({F} *part);", "void setContinuationRule({FAA} *part);"],
                          ["parDer", "parDerDirDer"]),
    "FourierFunction": (["{C}();", "{C}(double f_, const talvix::VecV &a_, const talvix::VecV &b_, double a0_ = 0, bool ap = false);",
                         "void setFrequency(double f_);", "void seta0(double a0_);", "void seta(const talvix::VecV &a_);",
                         "void setb(const talvix::VecV &b_);", "void setab(const talvix::MatV &ab);",
                         "void setAmplitudePhaseAngleForm(bool ap);"], ["parDer"]),
    "CompositeFunction": ([NEW.format(args="{FRI} *f, {FIA} *g", setup="make<Jorvak::{C}<{SPEC}>>(f, g)"),
                           NEW.format(args="{FRII} *F, {FIA} *g1, {FIA} *g2",
                                      setup="composite<Jorvak::{C}<{SPEC}>>(F, g1, g2)"),
                           "void setOuterFunction({FRI} *part);",
                           "void setOuterFunction({FRII} *part);", "void setInnerFunction({FIA} *part);",
                           "void addInnerFunction({FIA} *g);"], ["parDer", "parDerDirDer"]),
    "PiecewiseDefinedFunction": (["{C}();", "%extend {{ void addLimitedFunction({F} *function, double limit) {{ "
                                  "$self->addLimitedFunction(Jorvak::LimitedFunction<{SIG}>{{function, limit}}); }} }}"],
                                 ["parDer", "parDerDirDer"]),
    "PiecewisePolynomFunction": (["enum InterpolationMethod { cSplinePeriodic = 0, cSplineNatural, piecewiseLinear, breaksAndCoefficients };",
                                  "enum ExtrapolationMethod { error = 0, continuePolynom, linear };", "{C}();",
                                  "void reset();", "void setx(const talvix::VecV &x_);", "void sety(const talvix::MatV &y_);",
                                  "void setxy(const talvix::MatV &xy);", "void setBreaks(const talvix::VecV &b);",
                                  "void setInterpolationMethod(InterpolationMethod m);",
                                  "void setExtrapolationMethod(ExtrapolationMethod m);", "talvix::VecV getBreaks() const;",
                                  "int getPieceCount() const;", "int getDegree() const;", "void calculateSpline();",
                                  "int getPieceIndex() const;"], ["parDer", "parDerDirDer"]),
    "TabularFunction": (["{C}();", "{C}(const talvix::VecV &x_, const talvix::MatV &y_);",
                         "void setx(const talvix::VecV &x_);", "void sety(const talvix::MatV &y_);",
                         "void setxy(const talvix::MatV &xy);"], []),
    "VectorValuedFunction": (["{C}();", "void addComponent({FDA} *c);"], ["parDer", "parDerDirDer"]),
    "TwoDimensionalTabularFunction": (["{C}();", "void setx(const talvix::VecV &x_);", "void sety(const talvix::VecV &y_);",
                                       "void setz(const talvix::MatV &z_);", "void setxyz(const talvix::MatV &xyz);",
                                       "double getxMin() const;", "double getxMax() const;", "double getyMin() const;",
                                       "double getyMax() const;"], []),
    "TwoDimensionalPiecewisePolynomFunction": (["enum InterpolationMethod { cSplinePeriodic = 0, cSplineNatural, piecewiseLinear, unknownMethod };",
                                                "{C}();", "void setx(const talvix::VecV &x_);",
                                                "void sety(const talvix::VecV &y_);", "void setz(const talvix::MatV &z_);",
                                                "void setxyz(const talvix::MatV &xyz);",
                                                "void setInterpolationMethodFirstDimension(InterpolationMethod m);",
                                                "void setInterpolationMethodSecondDimension(InterpolationMethod m);"],
                                               ["parDer1", "parDer2"]),
    # Its second base, the matrix library's symbolic function, stays opaque: the expression
    # comes from the model's XML (definition).
    "SymbolicFunction": ([], ["parDer", "parDerDirDer"]),
}


def parse_signature(text):
    """'Vec3(double(VecV))' -> (ret, inner or None, [args]); 'VecV(VecV, double)' -> (ret, None, [a, b])."""
    m = re.fullmatch(r"(\w+)\((\w+)\((\w+)\)\)", text)
    if m:
        return m.group(1), m.group(2), [m.group(3)]
    m = re.fullmatch(r"(\w+)\(([\w, ]+)\)", text)
    if not m:
        raise SystemExit("generic_functions.py: cannot read the signature " + text)
    return m.group(1), None, [a.strip() for a in m.group(2).split(",")]


def evaluation(ret, args, ders):
    """Declarations of the call and the overridden derivatives, those the bindings convert."""
    if len(args) == 1:
        (a,) = args
        out = ["%s operator()(const %s &x);" % (cxx(ret), cxx(a))]
        d = derivative(ret, a)
        if d:
            if "parDer" in ders:
                out.append("%s parDer(const %s &x);" % (cxx(d), cxx(a)))
            if "parDerDirDer" in ders:
                out.append("%s parDerDirDer(const %s &xDir, const %s &x);" % (cxx(d), cxx(a), cxx(a)))
        return out
    a1, a2 = args
    out = ["%s operator()(const %s &x1, const %s &x2);" % (cxx(ret), cxx(a1), cxx(a2))]
    for k, a in (("1", a1), ("2", a2)):
        d = derivative(ret, a)
        if d and "parDer" + k in ders:
            out.append("%s parDer%s(const %s &x1, const %s &x2);" % (cxx(d), k, cxx(a1), cxx(a2)))
    return out


WRAPPED = re.compile(r"^JORVAK_FUNCTION\((.+), (\w+)\)\s*$", re.M)


def options(argv):
    groups, key = {"--wrapped": [], "--include": [], "--sources": [], "--only": [], "--without": []}, None
    for word in argv:
        if word in groups:
            key = word
        elif key is None:
            raise SystemExit("generic_functions.py: %s before any option" % word)
        else:
            groups[key].append(word)
    return groups


def main():
    output = pathlib.Path(sys.argv[1])
    opts = options(sys.argv[2:])
    wrapped = set()
    for interface in opts["--wrapped"]:
        wrapped |= {name for _, name in WRAPPED.findall(pathlib.Path(interface).read_text())}
    registrations = []  # (class, signature text, its (ret, inner, args), header)
    for source in opts["--sources"]:
        path = pathlib.Path(source)
        header = "kernel/functions/" + path.stem + ".h"
        header_text = path.with_suffix(".h").read_text()
        for cls, sig in REGISTRATION.findall(path.read_text()):
            if cls not in CLASSES:
                raise SystemExit("%s: %s is registered but generic_functions.py does not describe its members"
                                 % (source, cls))
            if (opts["--only"] and cls not in opts["--only"]) or cls in opts["--without"]:
                continue
            ret, inner, args = parse_signature(sig.strip())
            unconverted = {ret, inner, *args} - MATRIX - {"double", None}
            if unconverted:
                raise SystemExit("%s: %s<%s> has a type the bindings do not convert: %s"
                                 % (source, cls, sig.strip(), ", ".join(sorted(unconverted))))
            registrations.append((cls, sig.strip(), (ret, inner, args), header, opening_line(cls, header_text)))

    bases = {}  # function type -> the Python name of its class
    classes = []
    for cls, text, (ret, inner, args), header, doc in registrations:
        own = (ret, args)
        suffix = "_".join(re.findall(r"\w+", text))
        sig_cxx = "%s(%s)" % (cxx(ret), ", ".join(cxx(a) for a in args))
        if inner:
            spec = "%s(%s(%s))" % (cxx(ret), cxx(inner), cxx(args[0]))
        else:
            spec = sig_cxx
        fields = {"C": cls, "SIG": sig_cxx, "SPEC": spec, "F": function(own)}
        used = [own]
        if len(args) == 1:
            a = args[0]
            fields.update(FAA=function((a, [a])), FDA=function(("double", [a])))
            used += [(a, [a]), ("double", [a])]
        if inner:
            fields.update(FRI=function((ret, [inner])), FRII=function((ret, [inner, inner])),
                          FIA=function((inner, args)))
            used += [(ret, [inner]), (ret, [inner, inner]), (inner, args)]
        members, ders = CLASSES[cls]
        # An enum's braces are its own: only its class is put in.
        decls = [m.replace("{C}", cls) if m.startswith("enum ") else m.format(**fields) for m in members]
        decls += evaluation(ret, args, ders)
        decls.append("%extend { void initialize() { jorvak_binding::initializeStandalone($self); } }")
        needed = [u for u in used if any(function(u) in d for d in decls)]
        for u in needed:
            bases.setdefault(function(u), "_".join([u[0]] + u[1]))
        bases.setdefault(function(own), "_".join([ret] + args))
        classes.append((cls, spec, suffix, function(own), decls, header, doc))

    lines = ["// Generated by generic_functions.py from the kernel's registrations: do not edit.", "%{"]
    for header in opts["--include"]:
        lines.append("#include \"%s\"" % header)
    for header in sorted({c[5] for c in classes}):
        lines.append("#include \"%s\"" % header)
    lines.append("%}")
    lines.append("")
    lines.append("// The functions' signatures the imported parts do not wrap.")
    for base, name in sorted(bases.items(), key=lambda b: b[1]):
        if name in wrapped:
            continue
        sig = base[len("Jorvak::Function<"):-1]
        lines.append("JORVAK_FUNCTION(%s, %s)" % (sig, name))
    lines.append("// The functions take over the functions handed to them (kernel_common.i).")
    taken = "JORVAK_TAKEN_OVER_" + output.stem.upper()
    lines.append("%%define %s %s %%enddef" % (taken, ", ".join(b + " *" for b in sorted(bases))))
    lines.append('JORVAK_TAKEN_OVER("a function", false, %s)' % taken)
    given = "JORVAK_GIVEN_PARTS_" + output.stem.upper()
    lines.append("%%define %s %s %%enddef" % (given, ", ".join(b + " *part" for b in sorted(bases))))
    lines.append('JORVAK_GIVES_BACK(%s)' % given)
    lines.append("")
    lines.append("namespace Jorvak {")
    for cls in sorted({c[0] for c in classes}):
        lines.append("template<class Sig> class %s;" % cls)
    for cls, spec, suffix, own, decls, _, doc in classes:
        if doc:
            lines.append('%%feature("docstring") %s<%s> %s;' % (cls, spec, quoted(doc)))
        lines.append("template<> class %s<%s> : public %s {" % (cls, spec, own))
        lines.append("  public:")
        lines += ["    " + d for d in decls]
        lines.append("};")
    lines.append("}")
    for cls, spec, suffix, *_ in classes:
        lines.append("%%template(%s_%s) Jorvak::%s<%s>;" % (cls, suffix, cls, spec))
    text = "\n".join(lines) + "\n"
    if not output.exists() or output.read_text() != text:
        # Direct write: a build step's output in the build tree; an interrupted build removes it and makes it again.
        output.write_text(text)


if __name__ == "__main__":
    main()
