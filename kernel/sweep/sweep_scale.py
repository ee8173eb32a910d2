"""The scale axis: a family's model written in other units of mass and of length. Every input of
a dimension is multiplied by its unit's factor (a mass by m, a length by l, gravity by l so that
the motion keeps its times, a force by m l, a moment and an inertia by m l^2), the system's
tolerances of gaps, their speeds and accelerations and the integrator's absolute tolerance with
the lengths, its tolerances of forces and impulses by m l, and the plotted rows are read back in
the family's units, so that every invariant and closed form of the family holds at its own
bounds. An input left at its default is one of the model's too: the system's tolerances and
corrections, and the thickness of the contours that are passed through from behind, are written
at their defaults in the new unit. What the runner decides in the model's own units, and not in
ratios of what it reads, shows as a case of this axis that fails where its base case holds.

A model holding an input whose dimension is not known here is not rescaled along lengths (or
masses): `NotScalable` names the element, and the family runs without that point of the axis."""
import re

import sweep_models as m

# (name, mass factor, length factor) of the axis, each once at the family's base point.
SCALES = (("mass*1e-3", 1e-3, 1.0), ("mass*1e4", 1e4, 1.0), ("length*1e-3", 1.0, 1e-3), ("length*1e2", 1.0, 1e2))

# Inputs by element: (power of mass, power of length).
DIMENSIONS = {
    "mass": (1, 0), "inertiaTensor": (1, 2),
    "relativePosition": (0, 1), "accelerationOfGravity": (0, 1),
    "radius": (0, 1), "baseRadius": (0, 1), "topRadius": (0, 1), "innerRadius": (0, 1), "outerRadius": (0, 1),
    "length": (0, 1), "width": (0, 1), "height": (0, 1), "module": (0, 1), "backlash": (0, 1),
    "roundingRadius": (0, 1), "thickness": (0, 1), "unloadedLength": (0, 1),
    "generalizedRelativePositionTolerance": (0, 1), "generalizedRelativeVelocityTolerance": (0, 1),
    "generalizedRelativePositionCorrectionValue": (0, 1), "generalizedRelativeVelocityCorrectionValue": (0, 1),
    # The system's tolerances of accelerations (with the lengths, times kept), of forces and of
    # impulses (forces times a time: both of mass times length), and a projection's of gaps.
    "generalizedRelativeAccelerationTolerance": (0, 1), "generalizedForceTolerance": (1, 1),
    "generalizedImpulseTolerance": (1, 1), "projectionTolerance": (0, 1),
    # The flexible body's mass integrals, and its modal stiffness and damping (forces on a
    # modal coordinate of the body's own: one of mass only while lengths keep their unit).
    "flex:mass": (1, 0), "flex:positionIntegral": (1, None), "flex:positionPositionIntegral": (1, None),
    "flex:shapeFunctionIntegral": (1, None), "flex:positionShapeFunctionIntegral": (1, None),
    "flex:shapeFunctionShapeFunctionIntegral": (1, None), "flex:stiffnessMatrix": (1, None),
    "flex:dampingMatrix": (1, None), "flex:ele": (0, None),
    # Contours' shapes and parameters, of lengths or angles as the contour takes them.
    "controlPoints": (0, 1), "knotVector": (0, 0), "nodes": (0, None), "xiNodes": (0, None),
    "etaNodes": (0, None), "xiKnotVector": (0, None), "etaKnotVector": (0, None), "initialGuess": (0, None),
    # The regularized laws: a stiffness (N/m) and a damping (N s/m) are of mass only; a speed.
    "stiffnessCoefficient": (1, 0), "dampingCoefficient": (1, 0), "marginalVelocity": (0, 1),
    # A tyre's section, and the Magic Formula's vertical stiffness and damping, nominal load,
    # radius and relaxation length per cornering stiffness (of a load, at a speed).
    "contourParameters": (0, 1), "cz": (1, 0), "dz": (1, 0), "Fz0": (1, 1), "R0": (0, 1),
    "c1Rel": (-1, 0), "c2Rel": (-1, -1), "c3Rel": (-1, -2),
}
# The Magic Formula's coefficients of shape, peak, curvature and stiffness per load: ratios.
MAGIC_FORMULA_RATIOS = re.compile(r"(p[KDE][xy]\d+|q[HBDE]z\d+|rB[xy]\d|C[xyt]|Cxal|Cga|Ega|Cyka|scaleFactor\w+)$")
# Functions of a speed (a friction coefficient of the sliding speed): their argument rescaled.
SPEED_FUNCTIONS = ("frictionFunction",)
# Functions whose value has a dimension: wrapped in a factor on their value.
FUNCTIONS = {"forceFunction": (1, 1), "momentFunction": (1, 2), "generalizedNormalForceFunction": (1, 1)}
# Functions of time whose value has none (a prescribed angle).
DIMENSIONLESS_FUNCTIONS = ("timeDependentRotation",)
# Functions of a contour's shape or a prescribed place: of lengths, kept while lengths keep their unit.
SHAPE_FUNCTIONS = ("contourFunction", "radiusFunction", "timeDependentTranslation")
# Inputs without a dimension, or of time.
DIMENSIONLESS = {
    "restitutionCoefficient", "frictionCoefficient", "numberOfTeeth", "startTime", "endTime", "plotStepSize",
    "stepSize", "maximumStepSize", "initialStepSize", "minimumStepSize", "relativeToleranceScalar", "forceDirection", "momentDirection", "relativeOrientation",
    "maximumNumberOfContacts", "plotFeature", "pv:evaluator", "formalism", "open", "interpolation",
    "externalToothed", "solid", "initialProjection", "helixAngle", "pressureAngle", "pitchAngle", "flex:nodeNumbers",
    "flex:open", "flex:interpolation", "toleranceForPositionConstraints", "theta", "disableAngleWarning",
    "numberOfControlPoints", "numberOfEtaControlPoints", "numberOfXiControlPoints", "openEta", "openXi",
    "degree", "etaDegree", "xiDegree",
}
# The contours whose thickness is used (passed through from behind, their open ends rounded by
# it), and its default: a length of the model's units.
CONTOURS_WITH_THICKNESS = ("LineSegment", "PlanarContour", "PlanarNurbsContour", "SpatialContour",
                           "SpatialNurbsContour", "Edge")
DEFAULT_THICKNESS = 0.01
# The system's tolerances of a dimension that the settings axis does not vary, with their
# defaults, and the order the system takes all of them in. The projection's is absent: where a
# model gives none each link's gaps are projected to a share of its own gap tolerance.
SOLVER_TOLERANCE_DEFAULTS = {"gddTol": 1e-12, "laTol": 1e-12, "LaTol": 1e-10}
SOLVER_TOLERANCE_ELEMENTS = {"gddTol": "generalizedRelativeAccelerationTolerance",
                             "laTol": "generalizedForceTolerance", "LaTol": "generalizedImpulseTolerance"}
TOLERANCE_ORDER = ["gTol", "gdTol", "gddTol", "laTol", "LaTol", "gCorr", "gdCorr"]
# Files of data a model reads (a tyre's property file): their values keep the file's units.
DATA_FILES = ("inputDataFileName",)
# The integrator's absolute tolerances: with the lengths where they shrink (a coarser one would
# let the code err by more than the family's bounds); where they grow the tolerance is kept.
ABSOLUTE_TOLERANCES = ("absoluteToleranceScalar", "thresholdScalar")
# A body's translations, the number of its generalized positions that are lengths (first).
TRANSLATIONS = {"TranslationAlongXAxis": 1, "TranslationAlongYAxis": 1, "TranslationAlongZAxis": 1,
                "TranslationAlongAxesXY": 2, "TranslationAlongAxesXYZ": 3}


class NotScalable(Exception):
    pass


NUMBER = re.compile(r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?")
LEAF = re.compile(r"<([\w:]+)((?:\s[^>]*)?)>([^<]*)</\1>")


def times(text, factor):
    """Every number of a value (scalar, vector, matrix) times the factor."""
    if factor == 1:
        return text
    return NUMBER.sub(lambda n: m.num(float(n.group()) * factor), text)


def factor_of(dimension, mass, length, name):
    powers = (dimension[0], dimension[1])
    if powers[1] is None:
        if length != 1:
            raise NotScalable(name)
        powers = (powers[0], 0)
    return mass ** powers[0] * length ** powers[1]


def scaled(function, factor):
    return (f"<CompositeFunction><innerFunction>{function}</innerFunction><outerFunction>{m.linear(factor)}"
            "</outerFunction></CompositeFunction>")


def argument_scaled(function, factor):
    if factor == 1:
        return function
    return (f"<CompositeFunction><innerFunction>{m.linear(factor)}</innerFunction><outerFunction>{function}"
            "</outerFunction></CompositeFunction>")


class Scaled:
    """The model's text in the new units and how to read its rows back: `unscale(path, label)`
    is the factor a plotted column of the new model is divided by."""

    def __init__(self, xml, mass, length):
        self.mass, self.length = mass, length
        self.translations = {}
        self.xml = self._rescale(xml)

    def _rescale(self, xml):
        mass, length = self.mass, self.length
        kept = []

        def keep(text):
            kept.append(text)
            return f"\x00{len(kept) - 1}\x00"

        for name, dimension in FUNCTIONS.items():
            factor = factor_of(dimension, mass, length, name)
            # A regularized law's or a spring's force of the link's own gap and speed carries its
            # dimensions in its coefficients, scaled below; only a force of time is wrapped.
            xml = re.sub(rf"<{name}>(?!\s*<Linear(?:Regularized|SpringDamperForce))(.*?)</{name}>",
                         lambda f: keep(f"<{name}>{scaled(f.group(1), factor)}</{name}>"), xml, flags=re.S)
        for name in SPEED_FUNCTIONS:
            xml = re.sub(rf"<{name}>(.*?)</{name}>",
                         lambda f: keep(f"<{name}>{argument_scaled(f.group(1), 1 / length)}</{name}>"), xml, flags=re.S)
        for name in DIMENSIONLESS_FUNCTIONS:
            xml = re.sub(rf"<{name}>.*?</{name}>", lambda f: keep(f.group()), xml, flags=re.S)
        if length != 1 or mass != 1:
            xml = self._settings(xml)
        if length != 1:
            xml = self._thickness(xml, keep)
        # A polar contour: its nodes are angles, its radius function's value a length, and so is
        # a thickness given.
        def polar(c):
            text = re.sub(r"<radiusFunction>(.*?)</radiusFunction>",
                          lambda f: f"<radiusFunction>{scaled(f.group(1), length)}</radiusFunction>", c.group(), flags=re.S)
            text = re.sub(r"<thickness>([^<]*)</thickness>",
                          lambda f: f"<thickness>{times(f.group(1), length)}</thickness>", text)
            return keep(text)
        xml = re.sub(r"<PlanarContour\b[^>]*>(?:(?!</PlanarContour>).)*?<PolarContourFunction>.*?</PlanarContour>",
                     polar, xml, flags=re.S)
        for name in SHAPE_FUNCTIONS:
            if length != 1 and f"<{name}>" in xml:
                raise NotScalable(name)
            xml = re.sub(rf"<{name}>.*?</{name}>", lambda f: keep(f.group()), xml, flags=re.S)
        if length != 1:
            # An Edge's length is its default of 1 (no element gives it): it keeps the unit.
            if "<Edge " in xml:
                raise NotScalable("an Edge's length")
            xml = re.sub(r'<RigidBody name="([^"]+)".*?</RigidBody>', self._body, xml, flags=re.S)
            if re.search(r"<Joint\b[^>]*>(?:(?!</Joint>).)*<momentDirection>", xml, flags=re.S):
                raise NotScalable("a joint's moments")

        def leaf(e):
            name, attributes, value = e.groups()
            if name in DATA_FILES:
                raise NotScalable(name)
            if name in DIMENSIONS:
                return f"<{name}{attributes}>{times(value, factor_of(DIMENSIONS[name], mass, length, name))}</{name}>"
            if name in ABSOLUTE_TOLERANCES:
                return f"<{name}{attributes}>{times(value, min(length, 1.0))}</{name}>"
            if name in DIMENSIONLESS or MAGIC_FORMULA_RATIOS.match(name) or "\x00" in value or not NUMBER.search(value):
                return e.group()
            if name in ("generalizedInitialPosition", "generalizedInitialVelocity"):
                return e.group()  # the bodies' own, scaled with their translations
            raise NotScalable(name)

        xml = LEAF.sub(leaf, xml)
        while "\x00" in xml:
            xml = re.sub("\x00(\\d+)\x00", lambda k: kept[int(k.group(1))], xml)
        return xml

    def _thickness(self, xml, keep):
        """The default thickness in the new unit, written on each contour that uses it and gives
        none (after the element's plot features, where the contour reads it); kept from the
        rescale of lengths that follows."""
        def contour(c):
            name, body = c.group(1), c.group(3)
            if "<thickness>" in body:
                return c.group()
            features = re.match(r"(?:<plotFeature\b[^>]*/>|<plotFeature\b[^>]*>[^<]*</plotFeature>)*", body).group()
            value = keep(f"<thickness>{m.num(DEFAULT_THICKNESS * self.length)}</thickness>")
            return f"{c.group(2)}{features}{value}{body[len(features):]}</{name}>"
        names = "|".join(CONTOURS_WITH_THICKNESS)
        return re.sub(rf"(?=<({names})\b)(<\1\b[^>]*>)(.*?)</\1>", contour, xml, flags=re.S)

    def _settings(self, xml):
        """Every tolerance and correction of the system with a dimension given, at its value or
        its default, for the rescale that follows to write in the new units: a case of the axis
        asks of the runner what its base case asks."""
        elements = dict(m.SETTING_ELEMENTS, **SOLVER_TOLERANCE_ELEMENTS)
        given = dict(m.SETTING_DEFAULTS, **SOLVER_TOLERANCE_DEFAULTS)
        for k, element in elements.items():
            found = re.search(rf"<{element}>([^<]*)</{element}>", xml)
            if found:
                given[k] = float(found.group(1))
                xml = xml.replace(found.group(), "")
        text = "".join(f"<{elements[k]}>{m.num(given[k])}</{elements[k]}>" for k in TOLERANCE_ORDER)
        return xml.replace("</environments>", "</environments>" + text, 1)

    def _body(self, b):
        text, name = b.group(), b.group(1)
        found = re.search(r"<stateDependentTranslation><(\w+)/></stateDependentTranslation>", text)
        if re.search(r"<(stateDependent|timeDependent)Translation>", text) and not (found and found.group(1) in TRANSLATIONS):
            raise NotScalable("a translation of " + name)
        n = TRANSLATIONS[found.group(1)] if found else 0
        self.translations[name] = n
        for element in ("generalizedInitialPosition", "generalizedInitialVelocity"):
            def first(v, n=n, element=element):
                values = NUMBER.findall(v.group(1))
                values = [m.num(float(x) * (self.length if i < n else 1.0)) for i, x in enumerate(values)]
                return f"<{element}>{m.vec(values)}</{element}>"
            text = re.sub(rf"<{element}>([^<]*)</{element}>", first, text)
        return text

    def unscale(self, path, label):
        index = re.search(r"\((\d+)\)$", label)
        if path.startswith("links/"):
            if label.startswith("generalized force"):
                return self.mass * self.length
            if label.startswith(("generalized relative position", "generalized relative velocity")):
                return self.length
            return 1.0
        if path.startswith("observers/") and label.endswith(" energy"):
            return self.mass * self.length ** 2
        if path.startswith("objects/") and label.startswith(("generalized position", "generalized velocity")):
            body = path.split("/")[1]
            if self.length != 1 and body not in self.translations:
                raise NotScalable("the rows of " + body)
            return self.length if index and int(index.group(1)) < self.translations.get(body, 0) else 1.0
        return 1.0


def at_base(case, code):
    """The case at the family's base point: the base code at 1e-8, plot step 1e-3, from t = 0,
    default settings, the code's own form."""
    a = case.axes
    return (a.get("code") == code and a.get("tol", 1e-8) == 1e-8 and a.get("plot", 1e-3) == 1e-3
            and a.get("t0", 0.0) == 0.0 and a.get("settings", "default") == "default" and "form" not in a)


def scale_cases(cases, scope):
    """The family's cases at its base point (each variant; under --reduced the first) along the
    scale axis, in the units each scale names, for the models whose inputs are all known here."""
    codes = [c.axes.get("code") for c in cases]
    code = next((n for n in ("DOPRI5", "RADAU5", "LSODE", "TimeStepping") if n in codes), None)
    base = [c for c in cases if at_base(c, code)]
    if scope == "reduced":
        base = base[:1]
    return at_scales(base)


def at_scales(cases):
    """Each of the cases along the scale axis, in the units each scale names, those whose
    models' inputs are all known here."""
    import copy
    scaled_cases = []
    for case in cases:
        for name, mass, length in SCALES:
            try:
                scale = Scaled(case.xml, mass, length)
            except NotScalable:
                continue
            other = copy.copy(case)
            other.axes = dict(case.axes, scale=name)
            other.xml, other.scale = scale.xml, scale
            scaled_cases.append(other)
    return scaled_cases
