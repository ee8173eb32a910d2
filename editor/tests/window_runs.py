#!/usr/bin/env python3
"""Runs the editor program with --autoExit, each run in a fresh directory that is its HOME:
every shipped model and project opens (status 0), bad input ends with status 1 and its
message on standard error, a preview the runner refuses ends with status 1, and an
installation without the runner cannot start.

Usage: window_runs.py <jorvakgui> <examples directory> <library directory>
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

PROGRAM = EXAMPLES = LIBRARIES = None


def run(arguments, cwd, program=None, extra=None):
    env = dict(os.environ, HOME=cwd, **(extra or {}))
    env.pop("XDG_CONFIG_HOME", None)
    # Sanitizer builds: the editor alone starts with Mesa's driver preloaded (see CMakeLists.txt).
    preload = env.pop("JORVAKGUI_TEST_PRELOAD", None)
    if preload:
        env["LD_PRELOAD"] = preload
    p = subprocess.run([program or PROGRAM, "--autoExit"] + arguments, cwd=cwd, env=env,
                       capture_output=True, text=True, timeout=300)
    return p.returncode, p.stderr, p.stdout


def nested(levels):
    return "<e>" * levels + "</e>" * levels


EMBEDDING = """<JorvakProject xmlns="http://www.jorvak.org/JorvakXML" xmlns:pv="http://www.jorvak.org/Plexary">
  <pv:Embed href="model.jvkmx"/>
  <DOPRI5Integrator xmlns="http://www.jorvak.org/Jorvak"/>
</JorvakProject>
"""


class Runs(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="jorvakgui-runs-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def fresh(self, name):
        d = os.path.join(self.dir, name)
        os.makedirs(d)
        return d

    def test_every_shipped_model_and_project_opens(self):
        models = os.path.join(EXAMPLES, "models")
        shipped = [os.path.join(models, f) for f in sorted(os.listdir(models)) if f.endswith(".jorvak.xml")]
        projects = os.path.join(EXAMPLES, "projects")
        # A project folder is opened as the folder: its first *.jvkx by name.
        shipped += [os.path.join(projects, d) for d in sorted(os.listdir(projects))]
        self.assertGreater(len(shipped), 2)
        for i, path in enumerate(shipped):
            with self.subTest(path=path):
                status, err, _ = run([path], self.fresh(str(i)))
                self.assertEqual(status, 0, err)

    def test_bad_input_ends_with_status_1_and_names_the_file(self):
        cases = [
            ("truncated project", "<r><a>k</a><b>x</r>", None, "Unable load or parse XML file: {project}"),
            ("truncated model", EMBEDDING, "<r><a>k</a><b>x</r>", "Unable to load or parse XML file: {model}"),
            ("deep project", nested(1001), None, "The elements are nested deeper than 1000 levels."),
            ("deep model", EMBEDDING, nested(1001), "The elements are nested deeper than 1000 levels."),
        ]
        for name, project, model, expected in cases:
            with self.subTest(case=name):
                d = self.fresh(name.replace(" ", "_"))
                with open(os.path.join(d, "p.jvkx"), "w") as f:
                    f.write(project)
                if model is not None:
                    with open(os.path.join(d, "model.jvkmx"), "w") as f:
                        f.write(model)
                status, err, _ = run(["p.jvkx"], d)
                self.assertEqual(status, 1, err)
                self.assertIn(expected.format(project=os.path.join(d, "p.jvkx"),
                                              model=os.path.join(d, "model.jvkmx")), err)

    def test_a_missing_embedded_file_is_said_on_standard_error_and_waits_for_nobody(self):
        # The falling body with its body embedded from a file that is not there.
        with open(os.path.join(EXAMPLES, "models", "falling_body.jorvak.xml")) as f:
            model = re.sub(r'<RigidBody name="Body0">.*?</RigidBody>', '<pv:Embed href="gone.jvkmx"/>', f.read(),
                           flags=re.S)
        d = self.fresh("missing")
        with open(os.path.join(d, "p.jvkx"), "w") as f:
            f.write(model)
        status, err, _ = run(["p.jvkx"], d)
        self.assertEqual(status, 1, err)
        self.assertIn("which cannot be found:\n\n'gone.jvkmx'", err)

    def test_without_opengl_the_editor_runs_without_its_3d_view(self):
        project = os.path.join(EXAMPLES, "projects", "pendulum_chain")
        status, err, _ = run([project], self.fresh("nogl"), extra={"QT_XCB_GL_INTEGRATION": "none"})
        self.assertEqual(status, 0, err)
        self.assertIn("No 3D view: the display offers no OpenGL.", err)

    def test_a_project_below_url_characters_opens(self):
        d = os.path.join(self.fresh("odd"), "a#b %41?")
        shutil.copytree(os.path.join(EXAMPLES, "projects", "pendulum_chain"), d)
        status, err, _ = run([os.path.join(d, "pendulum_chain.jvkx")], os.path.dirname(d))
        self.assertEqual(status, 0, err)

    def test_a_wrapping_runner_sees_the_preview_and_a_refusal_ends_with_status_1(self):
        # An installation whose runner is a script: it runs the real one (or, asked to, refuses
        # the model as the runner does, an error span and status 1), then copies the run
        # directory as the run left it.
        prefix = self.fresh("prefix")
        real_bin = os.path.dirname(PROGRAM)
        os.makedirs(os.path.join(prefix, "bin"))
        os.symlink(LIBRARIES, os.path.join(prefix, "lib"))
        os.symlink(os.path.dirname(os.path.dirname(EXAMPLES)), os.path.join(prefix, "share"))
        os.symlink(os.path.join(real_bin, "jorvakxml"), os.path.join(prefix, "bin", "jorvakxml"))
        program = os.path.join(prefix, "bin", "jorvakgui")
        shutil.copy(PROGRAM, program)
        copy = os.path.join(prefix, "rundir")
        runner = os.path.join(prefix, "bin", "jorvakflatxml")
        with open(runner, "w") as f:
            f.write("#!/bin/sh\n"
                    "if [ -n \"$REFUSE\" ]; then\n"
                    "  printf '<span class=\"JORVAKGUI_ERROR\">the model is refused</span>\\n'; rc=1\n"
                    "else\n"
                    "  '%s' \"$@\"; rc=$?\n"
                    "fi\n"
                    "rm -rf '%s'; cp -r \"$(pwd)\" '%s'; echo $rc > '%s.rc'\n"
                    "exit $rc\n" % (os.path.join(real_bin, "jorvakflatxml"), copy, copy, copy))
        os.chmod(runner, 0o755)
        project = os.path.join(EXAMPLES, "projects", "pendulum_chain")

        status, err, _ = run([project], self.fresh("chain"), program)
        self.assertEqual(status, 0, err)
        with open(copy + ".rc") as f:
            self.assertEqual(f.read().strip(), "0")  # the runner took the flat file
        with open(os.path.join(copy, "Project.flat.jvkx")) as f:
            flat = f.read()
        # The preview: the system renamed, its plotting switched off, the scene written.
        self.assertIn('name="JVK_tmp"', flat)
        self.assertRegex(flat, r'<plotFeatureRecursive value="plotRecursive">(0|false)</plotFeatureRecursive>')
        self.assertTrue(os.path.exists(os.path.join(copy, "JVK_tmp.glmrx")))

        status, err, out = run([project], self.fresh("refused"), program, {"REFUSE": "1"})
        self.assertEqual(status, 1, err)
        self.assertIn("the model is refused", out)

    def test_without_the_runner_the_editor_cannot_start(self):
        # A copy of the program in an installation whose bin/ lacks jorvakxml.
        prefix = self.fresh("prefix")
        os.makedirs(os.path.join(prefix, "bin"))
        os.symlink(LIBRARIES, os.path.join(prefix, "lib"))
        program = os.path.join(prefix, "bin", "jorvakgui")
        shutil.copy(PROGRAM, program)
        status, err, _ = run([], self.fresh("run"), program)
        self.assertEqual(status, 1, err)
        self.assertRegex(err, r"Failed to call jorvakxml --dumpXMLCatalog /\S*jorvakgui_[0-9a-f-]+/\.jorvakxml\.catalog\.xml\.")


if __name__ == "__main__":
    PROGRAM, EXAMPLES, LIBRARIES = sys.argv[1:4]
    unittest.main(argv=sys.argv[:1])
