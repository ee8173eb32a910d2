"""The pieces a modeller writes a flat project of: a system of bodies, contours and links under
gravity -y and one integrator, each as the XML text the runner reads. The families put them
together; nothing here knows a family."""

URI = {"project": "http://www.jorvak.org/JorvakXML", "plexary": "http://www.jorvak.org/Plexary",
       "jorvak": "http://www.jorvak.org/Jorvak"}

G = 9.81


def num(x):
    """A number as the XML gets it: shortest exact form."""
    return repr(float(x))


def vec(values):
    return "[" + ";".join(num(v) for v in values) + "]"


def mat(rows):
    return "[" + ";".join(",".join(num(v) for v in r) for r in rows) + "]"


# Plane normals: the plane's normal is the x axis of its frame.
NORMAL_UP = "[0,-1,0;1,0,0;0,0,1]"


def frame(name, position=(0, 0, 0), orientation=None):
    text = f'<FixedRelativeFrame name="{name}"><relativePosition>{vec(position)}</relativePosition>'
    if orientation:
        text += f"<relativeOrientation>{orientation}</relativeOrientation>"
    return text + "</FixedRelativeFrame>"


def plane(name, frame_name):
    return f'<Plane name="{name}"><frameOfReference ref="../Frame[{frame_name}]"/></Plane>'


def planar_contour(name, nodes, function, frame_name=None):
    ref = f'<frameOfReference ref="../Frame[{frame_name}]"/>' if frame_name else ""
    return (f'<PlanarContour name="{name}">{ref}<nodes>{vec(nodes)}</nodes><contourFunction>{function}'
            "</contourFunction><open>1</open></PlanarContour>")


def piecewise_linear_curve(points, parameters=None):
    """A planar curve through the points (x, y) in the order given, at the parameters (default:
    the points' indices): the outside (where contacts act) is to the right of the direction of
    travel."""
    rows = ";".join(f"{num(x)},{num(y)},0" for x, y in points)
    xs = ";".join(num(p) for p in (parameters if parameters is not None else range(len(points))))
    return (f"<PiecewisePolynomFunction><x>[{xs}]</x><y>[{rows}]</y>"
            '<interpolationMethod>"piecewiseLinear"</interpolationMethod></PiecewisePolynomFunction>')


def vector_function(*components):
    return "<VectorValuedFunction><components>" + "".join(components) + "</components></VectorValuedFunction>"


def linear(a1, a0=0.0):
    return f"<LinearFunction><a0>{num(a0)}</a0><a1>{num(a1)}</a1></LinearFunction>"


def constant(a0):
    return f"<ConstantFunction><a0>{num(a0)}</a0></ConstantFunction>"


def quadratic(a0, a1, a2):
    return f"<QuadraticFunction><a0>{num(a0)}</a0><a1>{num(a1)}</a1><a2>{num(a2)}</a2></QuadraticFunction>"


def sinusoidal(amplitude, frequency, phase=0.0, offset=0.0):
    return (f"<SinusoidalFunction><amplitude>{num(amplitude)}</amplitude><frequency>{num(frequency)}</frequency>"
            f"<phase>{num(phase)}</phase><offset>{num(offset)}</offset></SinusoidalFunction>")


def point_body(name, q0, u0, translation="TranslationAlongYAxis", mass=1.0, contours=None, reference=None, frames="",
               inertia="[0.01,0,0;0,0.01,0;0,0,0.01]", rotation=""):
    """A body carrying a point contour P at its frame C, moved by the translation named (and
    the rotation element given, translation None: none) relative to the frame referenced (the
    system's I by default)."""
    contours = contours if contours is not None else '<Point name="P"><frameOfReference ref="../Frame[C]"/></Point>'
    ref = f'<frameOfReference ref="{reference}"/>' if reference else ""
    return (f'<RigidBody name="{name}"><plotFeature value="jv:generalizedPosition">1</plotFeature>'
            '<plotFeature value="jv:generalizedVelocity">1</plotFeature>'
            f"<generalizedInitialPosition>{vec(q0)}</generalizedInitialPosition>"
            f"<generalizedInitialVelocity>{vec(u0)}</generalizedInitialVelocity>{ref}"
            f"{'<frames>' + frames + '</frames>' if frames else ''}"
            f"<contours>{contours}</contours><mass>{num(mass)}</mass><inertiaTensor>{inertia}</inertiaTensor>"
            + (f"<stateDependentTranslation><{translation}/></stateDependentTranslation>" if translation else "")
            + f"{rotation}</RigidBody>")


def contact(name, ref1, ref2, restitution=0.0, mu=None, spatial=False, guess=None, contacts=None):
    friction = ""
    if mu is not None:
        kind = "Spatial" if spatial else "Planar"
        friction = (f"<tangentialForceLaw><{kind}CoulombFriction><frictionCoefficient>{num(mu)}</frictionCoefficient>"
                    f"</{kind}CoulombFriction></tangentialForceLaw>")
    extra = f"<initialGuess>{vec(guess)}</initialGuess>" if guess is not None else ""
    if contacts is not None:
        extra += f"<maximumNumberOfContacts>{contacts}</maximumNumberOfContacts>"
    return (f'<Contact name="{name}"><plotFeature value="jv:generalizedRelativePosition">1</plotFeature>'
            f'<plotFeature value="jv:generalizedForce">1</plotFeature><connect ref1="{ref1}" ref2="{ref2}"/>'
            "<normalForceLaw><UnilateralConstraint/></normalForceLaw><normalImpactLaw><UnilateralNewtonImpact>"
            f"<restitutionCoefficient>{num(restitution)}</restitutionCoefficient></UnilateralNewtonImpact>"
            f"</normalImpactLaw>{friction}{extra}</Contact>")


def push(name, body, direction, function):
    """A force on the body's frame C along the world direction, of time."""
    return (f'<KineticExcitation name="{name}"><connect ref2="../Object[{body}]/Frame[C]"/>'
            f'<frameOfReference>"firstFrame"</frameOfReference><forceDirection>{vec(direction)}</forceDirection>'
            f"<forceFunction>{function}</forceFunction></KineticExcitation>")


# The settings a user may give the system: gTol, gdTol, gCorr, gdCorr by their element names.
SETTING_ELEMENTS = {"gTol": "generalizedRelativePositionTolerance", "gdTol": "generalizedRelativeVelocityTolerance",
                    "gCorr": "generalizedRelativePositionCorrectionValue",
                    "gdCorr": "generalizedRelativeVelocityCorrectionValue"}
SETTING_DEFAULTS = {"gTol": 1e-8, "gdTol": 1e-10, "gCorr": 2e-8, "gdCorr": 2e-10}
SETTING_ORDER = ["gTol", "gdTol", "gCorr", "gdCorr"]


def system(name, frames="", contours="", objects="", links="", observers="", settings=None):
    settings = settings or {}
    given = "".join(f"<{SETTING_ELEMENTS[k]}>{num(settings[k])}</{SETTING_ELEMENTS[k]}>"
                    for k in SETTING_ORDER if k in settings)
    return (f'<DynamicSystemSolver name="{name}" xmlns="{URI["jorvak"]}" xmlns:jv="{URI["jorvak"]}">'
            f"<frames>{frames}</frames><contours>{contours}</contours><groups/><objects>{objects}</objects>"
            f"<links>{links}</links><constraints/><observers>{observers}</observers><environments><JorvakEnvironment>"
            f"<accelerationOfGravity>[0;{num(-G)};0]</accelerationOfGravity></JorvakEnvironment></environments>"
            f"{given}</DynamicSystemSolver>")


class Code:
    """An integrator: its element, whether it locates events, and the settings a tolerance gives."""

    def __init__(self, element, event_driven=True, extra=""):
        self.element, self.event_driven, self.extra = element, event_driven, extra

    @property
    def name(self):
        return self.element.replace("Integrator", "").replace("BoostOdeintDOS_", "odeint-")

    def xml(self, t0, t1, plot, tol, step=None):
        body = f"<startTime>{num(t0)}</startTime><endTime>{num(t1)}</endTime><plotStepSize>{num(plot)}</plotStepSize>"
        if self.element == "TimeSteppingSSCIntegrator":
            # Its error test takes the tolerance; its steps at most the time stepping's.
            body += (f"<absoluteToleranceScalar>{num(tol)}</absoluteToleranceScalar>"
                     f"<relativeToleranceScalar>{num(tol)}</relativeToleranceScalar>"
                     f"<maximumStepSize>{num(step)}</maximumStepSize>")
        elif self.element == "RKSuiteIntegrator":
            body += f"<relativeToleranceScalar>{num(tol)}</relativeToleranceScalar><thresholdScalar>{num(tol)}</thresholdScalar>"
        elif self.event_driven:
            body += (f"<absoluteToleranceScalar>{num(tol)}</absoluteToleranceScalar>"
                     f"<relativeToleranceScalar>{num(tol)}</relativeToleranceScalar>")
        else:
            body += f"<stepSize>{num(step)}</stepSize>"
        body += self.extra
        return f'<{self.element} xmlns="{URI["jorvak"]}">{body}</{self.element}>'


# Every event-driven code of the kernel, then the time-stepping schemes (their step from the
# tolerance: the step is the root of the tolerance, so 1e-8 steps 1e-4 s).
EVENT_CODES = [Code(e) for e in ("DOPRI5Integrator", "DOP853Integrator", "ODEXIntegrator", "RADAU5Integrator",
                                 "RADAUIntegrator", "RODASIntegrator", "SEULEXIntegrator", "LSODEIntegrator",
                                 "LSODAIntegrator", "LSODIIntegrator", "DASPKIntegrator", "PHEM56Integrator",
                                 "RKSuiteIntegrator", "BoostOdeintDOS_RKDOPRI5")]
# The schemes of fixed step without events (explicit and implicit Euler, which refuse a
# set-valued link that starts open or slipping) and the half-explicit and step-size controlled
# time stepping: each at the step of the time stepping's for a tolerance.
STEPPING_CODES = [Code(e, False) for e in ("TimeSteppingIntegrator", "ThetaTimeSteppingIntegrator", "HETS2Integrator",
                                           "TimeSteppingSSCIntegrator", "ExplicitEulerIntegrator",
                                           "ImplicitEulerIntegrator")]
# The quasi-static scheme: a sequence of force balances, run only by the families that ask for
# it (a model that has a balance at every step).
QUASI_STATIC = Code("QuasiStaticIntegrator", False)
CODES = {c.name: c for c in EVENT_CODES + STEPPING_CODES + [QUASI_STATIC]}
ON_REQUEST = {QUASI_STATIC.name}


# The index forms each DAE-capable code offers besides its default.
INDEX_FORMS = {"RADAU5": ("ODE", "DAE1", "DAE2", "DAE3", "GGL"), "RADAU": ("ODE", "DAE1", "DAE2", "DAE3", "GGL"),
               "RODAS": ("ODE", "DAE1"), "SEULEX": ("ODE", "DAE1"), "LSODI": ("ODE", "DAE2", "GGL"),
               "DASPK": ("ODE", "DAE1", "DAE2", "GGL")}


def in_form(code, form):
    """The code solving the system in the index form named."""
    return Code(code.element, code.event_driven, f'<formalism>"{form}"</formalism>')


def project(system_xml, integrator_xml):
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n<JorvakProject xmlns="{URI["project"]}" '
            f'xmlns:pv="{URI["plexary"]}"><pv:evaluator>xmlflat</pv:evaluator>{system_xml}{integrator_xml}'
            "</JorvakProject>\n")
