"""A model element written in Python: a linear spring-damper between two frames.

Its generalized force along the line of the frames' origins is
lambda = -(c (d - l0) + k v), d the distance, v its rate, so that a stretched spring pulls the
frames together. Importing the package registers the element as {urn:jorvak-test:python-spring}PythonSpring.
"""
import jorvak

NS = "urn:jorvak-test:python-spring"


def _value(e, name):
    child = e.find(f"{{{NS}}}{name}")
    if child is None or child.text is None:
        raise ValueError(f"PythonSpring: the element {{{NS}}}{name} with a number is missing.")
    return float(child.text)


class PythonSpring(jorvak.FixedFrameLink):
    def __init__(self):
        super().__init__("PythonSpring")
        self.nF = 1  # one force, no moment
        self.stiffness = 0.0
        self.damping = 0.0
        self.unloadedLength = 0.0

    def initializeUsingXML(self, e):
        super().initializeUsingXML(e)  # name, plot features, connect
        self.stiffness = _value(e, "stiffnessCoefficient")
        self.damping = _value(e, "dampingCoefficient")
        self.unloadedLength = _value(e, "unloadedLength")

    def isActive(self):
        return True

    def gActiveChanged(self):
        return False

    def isSingleValued(self):
        return True

    def updateGeneralizedForces(self):
        x = self.evalGeneralizedRelativePosition()[0] - self.unloadedLength
        v = self.evalGeneralizedRelativeVelocity()[0]
        # Written into the kernel's lambda through its view.
        self._lambda[0] = -(self.stiffness * x + self.damping * v)
        self.updla = False


jorvak.registerClass(PythonSpring, NS, "PythonSpring")
