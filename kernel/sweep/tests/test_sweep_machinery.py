"""The sweep's own rules: how a listed case passes, and how the scale axis rewrites a model."""
import os
import re
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

import numpy as np  # noqa: E402

import sweep  # noqa: E402
import sweep_axes  # noqa: E402
import sweep_cases  # noqa: E402
import sweep_models as m  # noqa: E402
import sweep_scale  # noqa: E402


class ListedCases(unittest.TestCase):
    REFUSAL = "model.jorvak.xml:2: Integrator DASPK failed with istate = -8: the iteration matrix is singular"

    def test_status_by_line_checks_and_what_the_runs_said(self):
        said = sweep.Known("Integrator DASPK failed with istate = -8")
        unsaid = sweep.Known("wrong, unsaid: the point sinks into the slope")
        ended = sweep.Known("status 1")
        quiet = "Info: done\nstatus 0"
        cases = [  # listed, holds, outputs, status
            (None, True, [quiet], "holds"),
            (None, False, [quiet], "FAILS"),
            (said, False, [self.REFUSAL + "\nstatus 1"], "known said"),
            # A listed case failing without saying its words fails: the words beside it are a claim.
            (said, False, [quiet], "FAILS"),
            (said, True, [self.REFUSAL], "now holds"),
            (unsaid, False, [quiet], "known unsaid"),
            (unsaid, True, [quiet], "now holds"),
            (ended, False, ["Exception in slvLS\nstatus 1"], "known said"),
            (ended, False, [quiet], "FAILS"),
            # A comparison: the words of either run compared.
            (said, False, [quiet, self.REFUSAL], "known said"),
        ]
        for listed, holds, outputs, status in cases:
            with self.subTest(listed=listed and listed.words, holds=holds, outputs=outputs):
                self.assertEqual(sweep.verdict(listed, holds, outputs), status)

    def test_said_gives_the_output_and_how_the_run_ended(self):
        class Run:
            output, status, timed_out, seconds = "Warn: model.jorvak.xml:2: no convergence", 0, False, 3.0
        self.assertTrue(sweep.Known("no convergence").said_by([sweep.said(Run())]))
        Run.timed_out = True
        self.assertIn("timed out after 3 s", sweep.said(Run()))

    def test_reading_the_list(self):
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
            f.write("# a comment\n\ndrop code=DOPRI5 | the words  # and a comment\n"
                    "hop code=LSODI | wrong, unsaid: sinks 2 mm\n")
        try:
            known = sweep.read_known(f.name)
            self.assertEqual(known["drop code=DOPRI5"].words, "the words")
            self.assertFalse(known["drop code=DOPRI5"].unsaid)
            self.assertTrue(known["hop code=LSODI"].unsaid)
            self.assertEqual(known["hop code=LSODI"].words, "sinks 2 mm")
        finally:
            os.unlink(f.name)
        for bad in ("drop code=DOPRI5\n", "drop code=DOPRI5 | \n", "drop code=DOPRI5 | wrong, unsaid:\n"):
            with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
                f.write("# header\n" + bad)
            try:
                with self.subTest(line=bad), self.assertRaisesRegex(ValueError, re.escape(f.name) + ":2: expected"):
                    sweep.read_known(f.name)
            finally:
                os.unlink(f.name)


def small_model():
    """A ball on a plane pushed by a force of time, a wheel turning about z (its angle no
    length), one setting given, under DOPRI5."""
    ball = m.point_body("Ball", [0.5], [2.0])
    wheel = m.point_body("Wheel", [0.25], [1.0], translation=None, contours="",
                         rotation="<stateDependentRotation><RotationAboutZAxis/></stateDependentRotation>")
    links = m.contact("Impact", "../Contour[Ground]", "../Object[Ball]/Contour[P]", mu=0.3) + \
        m.push("Lift", "Ball", [0, 1, 0], m.constant(3.0))
    system = m.system("S", frames=m.frame("F", (0, 0.2, 0), m.NORMAL_UP), contours=m.plane("Ground", "F"),
                      objects=ball + wheel, links=links, settings={"gTol": 1e-6})
    return m.project(system, m.CODES["DOPRI5"].xml(0, 1, 1e-3, 1e-8))


def value(xml, element, index=0):
    return [float(x) for x in sweep_scale.NUMBER.findall(re.findall(rf"<{element}>([^<]*)</{element}>", xml)[index])]


class ScaleAxis(unittest.TestCase):
    def test_every_input_in_the_new_units(self):
        base = small_model()
        for mass, length in ((1e4, 1.0), (1.0, 1e-3), (1.0, 1e2)):
            with self.subTest(mass=mass, length=length):
                scaled = sweep_scale.Scaled(base, mass, length)
                xml = scaled.xml
                self.assertEqual(value(xml, "mass", 0) + value(xml, "mass", 1), [mass, mass])
                self.assertAlmostEqual(value(xml, "inertiaTensor")[0], 0.01 * mass * length ** 2)
                self.assertEqual(value(xml, "relativePosition"), [0, 0.2 * length, 0])
                self.assertAlmostEqual(value(xml, "accelerationOfGravity")[1], -m.G * length)
                # The ball's height is a length, the wheel's angle is not.
                self.assertEqual(value(xml, "generalizedInitialPosition", 0), [0.5 * length])
                self.assertEqual(value(xml, "generalizedInitialVelocity", 0), [2.0 * length])
                self.assertEqual(value(xml, "generalizedInitialPosition", 1), [0.25])
                self.assertEqual(value(xml, "frictionCoefficient"), [0.3])
                # The force of time in the new units: its value times m l.
                self.assertIn(f"<outerFunction>{m.linear(mass * length)}</outerFunction>", xml)
                self.assertEqual(value(xml, "absoluteToleranceScalar"), [1e-8 * min(length, 1.0)])
                self.assertEqual(value(xml, "relativeToleranceScalar"), [1e-8])
                if length != 1:
                    # Every gap tolerance given, the one set kept, all in the new unit, where the system takes them.
                    self.assertIn("</environments><generalizedRelativePositionTolerance>", xml)
                    self.assertAlmostEqual(value(xml, "generalizedRelativePositionTolerance")[0], 1e-6 * length)
                    self.assertAlmostEqual(value(xml, "generalizedRelativeVelocityCorrectionValue")[0],
                                           m.SETTING_DEFAULTS["gdCorr"] * length)
                    self.assertEqual(xml.count("<generalizedRelativePositionTolerance>"), 1)
                else:
                    self.assertEqual(value(xml, "generalizedRelativePositionTolerance"), [1e-6])
                # The tolerances of accelerations, forces and impulses at their defaults in the new
                # units, in the order the system takes them.
                self.assertAlmostEqual(value(xml, "generalizedRelativeAccelerationTolerance")[0], 1e-12 * length)
                self.assertAlmostEqual(value(xml, "generalizedForceTolerance")[0] / (mass * length), 1e-12)
                self.assertAlmostEqual(value(xml, "generalizedImpulseTolerance")[0] / (mass * length), 1e-10)
                self.assertLess(xml.index("<generalizedRelativeVelocityTolerance>"),
                                xml.index("<generalizedRelativeAccelerationTolerance>"))
                self.assertLess(xml.index("<generalizedImpulseTolerance>"),
                                xml.index("<generalizedRelativePositionCorrectionValue>"))
                # The rows read back in the family's units.
                self.assertEqual(scaled.unscale("links/Impact", "generalized force (0)"), mass * length)
                self.assertEqual(scaled.unscale("links/Impact", "generalized relative position (0)"), length)
                self.assertEqual(scaled.unscale("objects/Ball", "generalized position (0)"), length)
                self.assertEqual(scaled.unscale("objects/Wheel", "generalized velocity (0)"), 1.0)
                self.assertEqual(scaled.unscale("objects/Ball", "time"), 1.0)
                self.assertEqual(scaled.unscale("observers/Energy", "kinetic energy"), mass * length ** 2)

    def test_a_spring_of_the_links_own_length_scales_its_coefficients_not_its_force(self):
        # Laid out over lines as a modeller writes it: the law of the gap and its speed is not
        # wrapped as a force of time (which the runner refuses), its coefficients and unloaded
        # length carry the units.
        spring = ('<SpringDamper name="Spring"><forceFunction>\n  <LinearSpringDamperForce><stiffnessCoefficient>4530'
                  "</stiffnessCoefficient><dampingCoefficient>2</dampingCoefficient></LinearSpringDamperForce>\n"
                  "</forceFunction><unloadedLength>0.07785</unloadedLength></SpringDamper>")
        base = small_model().replace("<links>", "<links>" + spring, 1)
        for mass, length in ((1e4, 1.0), (1.0, 1e-3)):
            with self.subTest(mass=mass, length=length):
                xml = sweep_scale.Scaled(base, mass, length).xml
                self.assertNotIn("CompositeFunction", re.search(r"<SpringDamper .*?</SpringDamper>", xml, re.S).group())
                self.assertAlmostEqual(value(xml, "stiffnessCoefficient")[0], 4530 * mass)
                self.assertAlmostEqual(value(xml, "dampingCoefficient")[0], 2 * mass)
                self.assertAlmostEqual(value(xml, "unloadedLength")[0], 0.07785 * length)

    def test_an_input_of_no_known_dimension_keeps_the_model_off_the_axis(self):
        unknown = small_model().replace("<mass>1.0</mass>", "<mass>1.0</mass><springStiffness>5</springStiffness>", 1)
        for mass, length in ((1e-3, 1.0), (1.0, 1e2)):
            with self.subTest(mass=mass, length=length), self.assertRaisesRegex(sweep_scale.NotScalable, "springStiffness"):
                sweep_scale.Scaled(unknown, mass, length)
        # A file of data (a tyre's property file) keeps its own units: its model stays off the axis.
        with_file = small_model().replace("<mass>1.0</mass>", '<mass>1.0</mass><inputDataFileName>"t.prop"</inputDataFileName>', 1)
        for mass, length in ((1e-3, 1.0), (1.0, 1e-3)):
            with self.subTest(mass=mass, length=length), self.assertRaisesRegex(sweep_scale.NotScalable, "inputDataFileName"):
                sweep_scale.Scaled(with_file, mass, length)
        # A contour's shape function is of lengths: rescaled along masses only.
        shaped = small_model().replace("<contours>", "<contours><contourFunction>" + m.linear(2.0) + "</contourFunction>", 1)
        self.assertIn(m.linear(2.0), sweep_scale.Scaled(shaped, 1e4, 1.0).xml)
        with self.assertRaises(sweep_scale.NotScalable):
            sweep_scale.Scaled(shaped, 1.0, 1e-3)

    def test_a_polar_contour_keeps_its_angles_and_scales_its_radius(self):
        contour = ('<PlanarContour name="Arc"><nodes>[0;1.5]</nodes><contourFunction><PolarContourFunction>'
                   f"<radiusFunction>{m.constant(0.5)}</radiusFunction></PolarContourFunction></contourFunction>"
                   "<open>1</open></PlanarContour>")
        xml = sweep_scale.Scaled(small_model().replace("<contours>", "<contours>" + contour, 1), 1.0, 1e-3).xml
        self.assertIn("<nodes>[0;1.5]</nodes>", xml)
        self.assertIn(f"<outerFunction>{m.linear(1e-3)}</outerFunction></CompositeFunction></radiusFunction>", xml)

    def test_a_thickness_in_the_new_units_given_or_not(self):
        """The thickness of the contours passed through from behind is a length of the model: left
        at its default it is written in the new unit, on those contours only, where the contour
        reads it (before its frame of reference); given, it is rescaled; along masses it stays."""
        segment = ('<LineSegment name="Top"><plotFeature value="jv:position">1</plotFeature>'
                   '<frameOfReference ref="../Frame[F]"/><length>1.0</length></LineSegment>')
        polar = ('<PlanarContour name="Arc"><thickness>0.2</thickness><nodes>[0;1.5]</nodes><contourFunction>'
                 f"<PolarContourFunction><radiusFunction>{m.constant(0.5)}</radiusFunction></PolarContourFunction>"
                 "</contourFunction><open>1</open></PlanarContour>")
        base = small_model().replace("<contours>", "<contours>" + segment + polar, 1)
        for length in (1e-3, 1e2):
            with self.subTest(length=length):
                xml = sweep_scale.Scaled(base, 1.0, length).xml
                self.assertIn('<plotFeature value="jv:position">1</plotFeature><thickness>' +
                              m.num(sweep_scale.DEFAULT_THICKNESS * length) + '</thickness><frameOfReference', xml)
                self.assertIn("<PlanarContour name=\"Arc\"><thickness>" + m.num(0.2 * length) + "</thickness><nodes>", xml)
                self.assertEqual(xml.count("<thickness>"), 2)  # the plane uses none: none written
        self.assertEqual(sweep_scale.Scaled(base, 1e4, 1.0).xml.count("<thickness>"), 1)

    def test_the_base_point_along_the_axis(self):
        class Case:
            def __init__(self, **axes):
                self.axes, self.xml = axes, small_model()
                self.id = " ".join(f"{k}={v}" for k, v in axes.items())
        cases = [Case(code="DOPRI5", tol=1e-8, plot=1e-3), Case(code="DOPRI5", tol=1e-6, plot=1e-3),
                 Case(code="RADAU5", tol=1e-8, plot=1e-3), Case(code="DOPRI5", tol=1e-8, plot=1e-3, t0=1e6)]
        scaled = sweep_scale.scale_cases(cases, "default")
        self.assertEqual([c.axes["scale"] for c in scaled], [name for name, _, _ in sweep_scale.SCALES])
        self.assertTrue(all(c.axes["code"] == "DOPRI5" and c.axes["tol"] == 1e-8 and "t0" not in c.axes for c in scaled))
        self.assertEqual(cases[0].axes, {"code": "DOPRI5", "tol": 1e-8, "plot": 1e-3})  # the base case is kept


class PairRun:
    """The rows a pair reads of a run: an angle and the energy, over 5 s."""
    status, timed_out = 0, False

    def __init__(self, angle, energy):
        self.angle, self.energy = angle, energy

    def series(self, path):
        return {"time": PairsWithinTheirEnergyErrors.T, "generalized position (0)": self.angle}

    def close(self):
        pass


class PairsWithinTheirEnergyErrors(unittest.TestCase):
    """A swing of one freedom whose frequency turns with its energy, as Bricard's linkage's (its
    angle moves up to 2.6 rad a joule its energy is off from the start), and a run of each code
    off in energy by its own error: the pairs hold such runs apart by their energy errors, and
    fail the faults they exist to find."""
    T = np.linspace(0.0, 5.0, 5001)
    COLUMN = [("objects/Rod0", "generalized position (0)")]

    @classmethod
    def swing(cls, energy_error, angle_off=0.0, energy_off=0.0, start=1.0):
        """A run started with the energy `start`, off by `energy_error` after its start, its angle
        as that energy's; `angle_off` and `energy_off` (arrays or numbers) a fault put into its
        rows."""
        frequency = 2.0 * (1.0 + 0.274 * (start - 1.0 + energy_error))
        energy = np.where(cls.T > 0, start + energy_error, start) + energy_off
        return PairRun(np.sin(frequency * cls.T) + angle_off, energy)

    @classmethod
    def turned_back(cls, energy):
        """A run on the other branch: it turns back at 2.5 s, its energy that of `energy`."""
        return PairRun(np.where(cls.T > 2.5, np.sin(2.0 * (5.0 - cls.T)), np.sin(2.0 * cls.T)), energy.energy)

    def compare(self, runs, raise_=5.2e-5, half=None):
        """The agreements of runs {(code, tol): run}, DOPRI5 at 1e-10 and its runs started
        raise_ and half of it higher given (`half`: a run of its own in place of the latter);
        each comparison's checks by its name."""
        def case(code, tol, run):
            c = sweep_cases.Case("pairs", {"code": code, "tol": tol, "plot": 1e-3}, "S", "", 5.0, None)
            c.run = run
            return c
        cases = [case(code, tol, run) for (code, tol), run in runs.items()]
        raised = [case("DOPRI5", 1e-10, self.swing(2.9e-7, start=1.0 + share * raise_)) for share in (1.0, 0.5)]
        if half is not None:
            raised[1].run = half
        base = next(c for c in cases if (c.axes["code"], c.axes["tol"]) == ("DOPRI5", 1e-10))
        energy = sweep_axes.EnergyErrors(lambda run: run.energy, lambda c: 1e-8 + 1e4 * c.axes["tol"],
                                         lambda c: (base, *raised))
        return {c.id: c.verdicts() for c in sweep_axes.agreements("pairs", cases, self.COLUMN, energy)}

    def honest(self):
        """Each code off in energy by what it loses or gains at each tolerance on the linkage."""
        return {("DOPRI5", 1e-8): self.swing(7.3e-6), ("DOPRI5", 1e-10): self.swing(2.9e-7),
                ("LSODE", 1e-8): self.swing(2.7e-5), ("LSODE", 1e-10): self.swing(-8.3e-7),
                ("RADAU5", 1e-8): self.swing(-3.6e-6), ("RADAU5", 1e-10): self.swing(-1.3e-7)}

    def test_runs_off_by_their_energy_errors_agree(self):
        for pair, checks in self.compare(self.honest()).items():
            with self.subTest(pair=pair):
                self.assertTrue(all(c.holds for c in checks), [(c.invariant, c.worst, c.bound) for c in checks])
        # LSODE at 1e-8 is 7e-5 rad off its run at 1e-10, past the accuracy of its tolerance alone.
        worst = self.compare(self.honest())["pairs code=LSODE tol=1e-08 against 1e-10 plot=0.001"][-1]
        self.assertGreater(worst.worst, 10 * sweep_axes.accuracy(m.CODES["LSODE"], 1e-8))

    def test_the_faults_a_pair_finds_fail_it(self):
        after = np.where(self.T > 1.85, 1.0, 0.0)
        every_seventh = np.where(np.arange(self.T.size) % 7 == 3, 1.0, 0.0)
        faults = [  # (what, the faulty run's code and tolerance, the run, the pair that must fail)
            ("on the other branch, its energy kept", ("LSODE", 1e-8), self.turned_back(self.swing(2.7e-5)),
             "LSODE tol=1e-08 against 1e-10"),
            # Its energy error, ten times its own bound, would allow it 2.6e-3 rad: the pair takes
            # no more of it than that bound.
            ("open by its drift, 1e-3 rad and 1e-3 J off at the end", ("RADAU5", 1e-8),
             self.swing(0.0, angle_off=2e-4 * self.T, energy_off=2e-4 * self.T), "RADAU5 tol=1e-08 against 1e-10"),
            ("a row in seven off by its interpolation, and its energy there", ("LSODE", 1e-10),
             self.swing(-8.3e-7, angle_off=0.147 * every_seventh, energy_off=0.05 * every_seventh),
             "LSODE against DOPRI5 tol=1e-10"),
            # A closure of rows that lose rank in passing, the force along the vanishing direction
            # dropped: off the branch by 1.1e-3 rad against DOPRI5 at 1e-10, and 4.3e-4 rad against
            # its own run at 1e-10 with the energy at its bound.
            ("off its branch after a passage, its energy within its bound", ("RADAU5", 1e-10),
             self.swing(-1.0e-6, angle_off=1.11e-3 * after), "RADAU5 against DOPRI5 tol=1e-10"),
            ("off its branch after a passage, its energy at its bound", ("RADAU5", 1e-8),
             PairRun(self.honest()[("RADAU5", 1e-10)].angle + 4.27e-4 * after, self.swing(1.0001e-4).energy),
             "RADAU5 tol=1e-08 against 1e-10"),
        ]
        for what, faulty, run, pair in faults:
            with self.subTest(fault=what):
                runs = {**self.honest(), faulty: run}
                checks = self.compare(runs)[f"pairs code={pair} plot=0.001"]
                self.assertFalse(checks[-1].holds, (checks[-1].worst, checks[-1].bound))

    def test_a_raise_that_measures_nothing_fails_the_pair(self):
        """A raise lost in the runs' own energy errors, or a half raise that moves the column
        otherwise a joule (the raised run on another branch): no measure, and no pair holds."""
        pair = "pairs code=RADAU5 against DOPRI5 tol=1e-10 plot=0.001"
        branch_left = self.turned_back(self.swing(0.0, start=1.0 + 2.6e-5))
        for what, raise_, half, failed in (("held", 5.2e-5, None, None), ("lost", 2e-6, None, 0),
                                           ("half on another branch", 5.2e-5, branch_left, 1)):
            with self.subTest(raise_=what):
                checks = self.compare(self.honest(), raise_, half)[pair]
                self.assertEqual([c.holds for c in checks[:2]], [i != failed for i in range(2)])


if __name__ == "__main__":
    unittest.main()
