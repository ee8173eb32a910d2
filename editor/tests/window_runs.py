#!/usr/bin/env python3
"""Runs the editor program with --autoExit, each run in a fresh directory that is its HOME:
every shipped model and project opens (status 0), bad input ends with status 1 and its
message on standard error, a preview the runner refuses ends with status 1, an
installation without the runner cannot start, the runner's messages reach the terminal as
plain text, and SIGTERM or SIGINT end an editor, idle or evaluating a parameter that never
ends, with its run directory and shared memory removed, at whatever moment they come.

Usage: window_runs.py <jorvakgui> <examples directory> <library directory> [test names]

Without test names every test runs; ctest runs each test of Runs as an entry of its own, so
that they run in parallel.
"""

import os
import random
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM = EXAMPLES = LIBRARIES = None


# The seed of the SIGTERM moments unless JORVAKGUI_SIGNAL_SEED gives one.
SIGNAL_SEED = 20240917


def environment(cwd, extra=None):
    env = dict(os.environ, HOME=cwd, **(extra or {}))
    env.pop("XDG_CONFIG_HOME", None)
    # Sanitizer builds: the editor alone starts with Mesa's driver preloaded (see CMakeLists.txt).
    preload = env.pop("JORVAKGUI_TEST_PRELOAD", None)
    if preload:
        env["LD_PRELOAD"] = preload
    return env


def block_prefix(folder):
    """The start of the names of the shared-memory blocks of the files in folder (as the library
    makes them: by the folder's device and inode)."""
    st = os.stat(os.path.realpath(folder))
    return "chronakShm_%x_%x_" % (st.st_dev, st.st_ino)


def children(pid):
    """The processes whose parent is `pid`."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == pid:
            found.append(int(entry))
    return found


def cpu_ticks(pid):
    """The processor time `pid` has used so far (user and system, in clock ticks)."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def wait_until_quiet(pid, end):
    """Whether `pid` used no processor time for half a second before the time `end`."""
    ticks, since = cpu_ticks(pid), time.time()
    while time.time() < end:
        time.sleep(0.05)
        now = cpu_ticks(pid)
        if now != ticks:
            ticks, since = now, time.time()
        elif time.time() - since >= 0.5:
            return True
    return False


def wait_until_idle_with_its_run_directory(pid, seconds=120):
    """The run directory of the editor `pid` once its inline view holds the preview's series
    file and that file's shared memory exists."""
    end = time.time() + seconds
    while time.time() < end:
        for fd in os.listdir("/proc/%d/fd" % pid):
            try:
                target = os.readlink("/proc/%d/fd/%s" % (pid, fd))
            except OSError:
                continue
            if target.startswith("/dev/shm/jorvakgui_") and target.endswith(".glmrh5"):
                rundir = os.path.dirname(target)
                prefix = block_prefix(rundir)
                blocks = [n for n in os.listdir("/dev/shm") if n.startswith(prefix)]
                # The preview's runner has ended and the editor has read its results.
                if blocks and not children(pid) and wait_until_quiet(pid, end):
                    return rundir, prefix
        time.sleep(0.2)
    raise AssertionError("the editor did not open its preview in %d s" % seconds)


def wait_until_it_catches(pid, sig, seconds=60):
    """Returns once the process `pid` has a handler for the signal (its SigCgt mask)."""
    end = time.time() + seconds
    while time.time() < end:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("SigCgt:") and int(line.split()[1], 16) & (1 << (sig - 1)):
                    return
        time.sleep(0.001)
    raise AssertionError("the program caught no signal %d in %d s" % (sig, seconds))


def run_directories_of(pid):
    """The run directories whose owner file names the process `pid`."""
    found = []
    for name in os.listdir("/dev/shm"):
        owner = os.path.join("/dev/shm", name, ".owner")
        if not name.startswith("jorvakgui_"):
            continue
        try:
            with open(owner) as f:
                if f.read().split()[:1] == [str(pid)]:
                    found.append(os.path.dirname(owner))
        except (OSError, IndexError):
            pass
    return found


def run(arguments, cwd, program=None, extra=None, address_space=None):
    """The editor's status, standard error and output; `address_space`: its limit in bytes
    (ulimit -v)."""
    env = environment(cwd, extra)
    limit = None
    if address_space:
        def limit():
            resource.setrlimit(resource.RLIMIT_AS, (address_space, address_space))
    p = subprocess.run([program or PROGRAM, "--autoExit"] + arguments, cwd=cwd, env=env,
                       capture_output=True, text=True, timeout=300, preexec_fn=limit)
    return p.returncode, p.stderr, p.stdout


def free_bodies(bodies):
    """A flat project of free bodies, each on a spring to the world, with literal values."""
    body = ('<RigidBody name="B%d"><generalizedInitialPosition>[1.1;0;0;0;0;0]</generalizedInitialPosition>'
            '<mass>1</mass><inertiaTensor>[0.01,0,0;0,0.01,0;0,0,0.01]</inertiaTensor>'
            '<stateDependentTranslation><TranslationAlongAxesXYZ/></stateDependentTranslation>'
            '<stateDependentRotation><RotationAboutAxesXYZ/></stateDependentRotation></RigidBody>\n')
    spring = ('<SpringDamper name="S%d"><connect ref2="../Object[B%d]/Frame[C]"/><forceFunction>'
              '<LinearSpringDamperForce><stiffnessCoefficient>100</stiffnessCoefficient>'
              '<dampingCoefficient>1</dampingCoefficient></LinearSpringDamperForce></forceFunction>'
              '<unloadedLength>1</unloadedLength></SpringDamper>\n')
    return ('<?xml version="1.0"?>\n<JorvakProject xmlns="http://www.jorvak.org/JorvakXML" '
            'xmlns:pv="http://www.jorvak.org/Plexary">\n<pv:evaluator>xmlflat</pv:evaluator>\n'
            '<DynamicSystemSolver name="FreeBodies" xmlns="http://www.jorvak.org/Jorvak">\n'
            '<frames/><contours/><groups/><objects>\n' + "".join(body % i for i in range(bodies)) +
            '</objects><links>\n' + "".join(spring % (i, i) for i in range(bodies)) +
            '</links><constraints/><observers/><environments><JorvakEnvironment><accelerationOfGravity>'
            '[0;-9.81;0]</accelerationOfGravity></JorvakEnvironment></environments>\n</DynamicSystemSolver>\n'
            '<DOPRI5Integrator xmlns="http://www.jorvak.org/Jorvak"><endTime>0.1</endTime></DOPRI5Integrator>\n'
            '</JorvakProject>\n')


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
        # JORVAKGUI_SHIPPED_SHARE="<k>/<n>" opens every n-th of them from the k-th on (ctest
        # runs the shares in parallel).
        k, n = (int(m) for m in os.environ.get("JORVAKGUI_SHIPPED_SHARE", "0/1").split("/"))
        for i, path in list(enumerate(shipped))[k::n]:
            with self.subTest(path=path):
                status, err, _ = run([path], self.fresh(str(i)))
                self.assertEqual(status, 0, err)

    def test_bad_input_ends_with_status_1_and_names_the_file(self):
        cases = [
            ("truncated project", "<r><a>k</a><b>x</r>", None, "Unable load or parse XML file: {project}"),
            ("truncated model", EMBEDDING, "<r><a>k</a><b>x</r>", "Unable to load or parse XML file: {model}"),
            ("deep project", nested(1001), None, "The elements are nested deeper than 1000 levels."),
            ("deep model", EMBEDDING, nested(1001), "The elements are nested deeper than 1000 levels."),
            # Nobody writes into the FIFO: reading it would block for ever.
            ("FIFO project", None, None, "Unable load or parse XML file: {project}: {project} is not a regular file."),
        ]
        for name, project, model, expected in cases:
            with self.subTest(case=name):
                d = self.fresh(name.replace(" ", "_"))
                if project is None:
                    os.mkfifo(os.path.join(d, "p.jvkx"))
                else:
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

    def test_bad_input_names_its_line_on_the_terminal(self):
        with open(os.path.join(EXAMPLES, "models", "falling_body.jorvak.xml")) as f:
            model = f.read()
        misspelt = model.replace("relativeToleranceScalar", "relativeToleranceScalr")
        cases = [
            ("document type", model.replace("?>", "?>\n<!DOCTYPE JorvakProject [<!ENTITY e SYSTEM \"/etc/hostname\">]>", 1),
             r"line 2, column 10: A document type declaration \(DOCTYPE\) is not accepted"),
            # Refused when the preview is made: the message with the file and the element's line, no HTML.
            ("misspelt setting", misspelt,
             r"p\.jvkx:%d: .*relativeToleranceScalr" % (misspelt[:misspelt.index("relativeToleranceScalr")].count("\n") + 1)),
        ]
        for name, text, expected in cases:
            with self.subTest(case=name):
                d = self.fresh(name.replace(" ", "_"))
                with open(os.path.join(d, "p.jvkx"), "w") as f:
                    f.write(text)
                status, err, out = run(["p.jvkx"], d)
                self.assertEqual(status, 1, err + out)
                self.assertRegex(err + out, expected)
                self.assertNotIn("<span", err + out)

    def test_the_runners_messages_reach_the_terminal_as_plain_text(self):
        project = os.path.join(EXAMPLES, "projects", "pendulum_chain")
        status, err, out = run([project], self.fresh("chain"))
        self.assertEqual(status, 0, err)
        self.assertIn("Info: Done initializing stage 3/3", out)
        self.assertNotIn("<span", out + err)
        self.assertNotIn("&lt;", out + err)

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

    def end_by_signal(self, arguments, cwd, sig, run_directory):
        """Starts the editor, sends it the signal once `run_directory(pid)` has returned its run
        directory and the prefix of its shared memory, and checks the clean end: status
        128 + signal, both gone. Returns what the editor wrote on standard error."""
        p = subprocess.Popen([PROGRAM] + arguments, cwd=cwd, env=environment(cwd),
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        try:
            rundir, shm = run_directory(p.pid)
            p.send_signal(sig)
            _, err = p.communicate(timeout=60)
        finally:
            if p.poll() is None:
                p.kill()
                p.wait()
        self.assertEqual(p.returncode, 128 + sig, err)
        self.assertFalse(os.path.exists(rundir))
        self.assertEqual([n for n in os.listdir("/dev/shm") if n.startswith(shm)], [])
        return err

    def test_sigterm_and_sigint_end_the_editor_with_its_run_directory_and_shared_memory(self):
        project = os.path.join(EXAMPLES, "projects", "pendulum_chain")
        for sig in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=sig.name):
                self.end_by_signal([project], self.fresh(sig.name), sig, wait_until_idle_with_its_run_directory)

    def test_a_signal_during_an_endless_evaluation_ends_the_editor_with_its_run_directory(self):
        # A caller's time-out while the editor evaluates a parameter that never ends.
        with open(os.path.join(EXAMPLES, "models", "falling_body.jorvak.xml")) as f:
            model = f.read()
        model = model[model.find("<JorvakProject"):]
        endless = [("python", "\nopen(%r, 'w').close()\nwhile True:\n  pass\nret = 1\n", "KeyboardInterrupt"),
                   ("octave", "fclose(fopen(%r, 'w')); while true, end; ret = 1", "Interrupt exception"),
                   # One long call of a builtin, which sees no interrupt: the editor ends anyway.
                   ("python", "\nopen(%r, 'w').close()\nret = sum(range(10**11))*0+0.5\n",
                    "did not end when asked to stop")]

        def evaluating(started):
            def run_directory(pid):
                end = time.time() + 120
                while not os.path.exists(started) and time.time() < end:
                    time.sleep(0.1)
                self.assertTrue(os.path.exists(started), "the evaluation did not start")
                # The run directory is the one whose series file the inline view holds.
                rundirs = set()
                for fd in os.listdir("/proc/%d/fd" % pid):
                    try:
                        target = os.readlink("/proc/%d/fd/%s" % (pid, fd))
                    except OSError:
                        continue
                    if target.startswith("/dev/shm/jorvakgui_"):
                        rundirs.add(os.path.dirname(target))
                self.assertEqual(len(rundirs), 1, rundirs)
                # The endless loop runs once the editor has spent a tenth of a second of
                # processor time past the mark the evaluation left.
                ticks = cpu_ticks(pid) + os.sysconf("SC_CLK_TCK") // 10
                while cpu_ticks(pid) < ticks and time.time() < end:
                    time.sleep(0.05)
                self.assertGreaterEqual(cpu_ticks(pid), ticks, "the evaluation does not run")
                rundir = rundirs.pop()
                return rundir, block_prefix(rundir)
            return run_directory

        for case, (evaluator, code, interrupted) in enumerate(endless):
            for sig in (signal.SIGTERM, signal.SIGINT):
                with self.subTest(case=case, evaluator=evaluator, signal=sig.name):
                    cwd = self.fresh("%s%d%s" % (evaluator, case, sig.name))
                    started = os.path.join(cwd, "started")
                    with open(os.path.join(cwd, "endless.jvkx"), "w") as f:
                        f.write('<pv:Embed xmlns:pv="http://www.jorvak.org/Plexary"><pv:Parameter>'
                                '<pv:scalarParameter name="a">%s</pv:scalarParameter></pv:Parameter>%s</pv:Embed>\n'
                                % (code % started, model.replace(">xmlflat<", ">%s<" % evaluator, 1)))
                    err = self.end_by_signal(["--autoExit", "endless.jvkx"], cwd, sig, evaluating(started))
                    self.assertIn(interrupted, err)

    def test_sigterm_at_any_moment_ends_the_editor_with_status_143_and_its_run_directory_gone(self):
        # Opening, previewing, idle or already closing: the moments are drawn from a fixed seed,
        # so that every run tries the same ones; JORVAKGUI_SIGNAL_SEED draws others (the seed
        # is printed, so that a failure repeats as it was).
        seed = int(os.environ.get("JORVAKGUI_SIGNAL_SEED", SIGNAL_SEED))
        print("SIGTERM moments: JORVAKGUI_SIGNAL_SEED=%d" % seed, file=sys.stderr)
        draw = random.Random(seed)
        moments = []
        for attempt in range(50):
            # One in four while the window is being made (before it exists, or opens its project).
            delay = draw.uniform(0.0, 0.3) if draw.random() < 0.25 else draw.uniform(0.3, 4.0)
            twice = draw.random() < 0.2  # a second signal while the first one's end runs
            moments.append((attempt, delay, twice, draw.uniform(0.0, 0.3) if twice else None))
        # JORVAKGUI_SIGNAL_ATTEMPTS="<first>:<end>" tries only those (ctest runs the slices in
        # parallel); the moments of each attempt stay what the seed draws.
        first, end = (int(n) for n in os.environ.get("JORVAKGUI_SIGNAL_ATTEMPTS", "0:50").split(":"))
        project = os.path.join(EXAMPLES, "projects", "pendulum_chain")
        cwd = self.fresh("moments")
        for attempt, delay, twice, again in moments[first:end]:
            with self.subTest(attempt=attempt, delay=delay, twice=twice):
                p = subprocess.Popen([PROGRAM, project], cwd=cwd, env=environment(cwd),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
                try:
                    # Counted from the moment the program catches the signal: before, while its
                    # libraries load, no program can.
                    wait_until_it_catches(p.pid, signal.SIGTERM)
                    time.sleep(delay)
                    owned = run_directories_of(p.pid)
                    p.send_signal(signal.SIGTERM)
                    if twice:
                        time.sleep(again)
                        p.send_signal(signal.SIGTERM)
                    _, err = p.communicate(timeout=60)
                finally:
                    if p.poll() is None:
                        p.kill()
                        p.wait()
                self.assertEqual(p.returncode, 128 + signal.SIGTERM, "seed %d: %s" % (seed, err))
                for rundir in owned + run_directories_of(p.pid):
                    self.assertFalse(os.path.exists(rundir), "seed %d" % seed)

    def test_a_project_too_large_for_the_address_space_limit_ends_with_status_1_and_names_it(self):
        # The sanitizer's shadow memory needs more address space than the limit.
        if "libasan" in os.environ.get("JORVAKGUI_TEST_PRELOAD", ""):
            self.skipTest("the address sanitizer's shadow memory exceeds the limit")
        limit = 1200 * 2**20
        falling_body = os.path.join(EXAMPLES, "models", "falling_body.jorvak.xml")
        status, err, _ = run([falling_body], self.fresh("small"), address_space=limit)
        self.assertEqual(status, 0, "a small model under the same limit: " + err)
        d = self.fresh("large")
        project = os.path.join(d, "bodies.jvkx")
        with open(project, "w") as f:
            f.write(free_bodies(20000))
        # Where the memory runs out differs from run to run (the toolkit's threads, the GL
        # driver, the parser, the items): every run ends in words.
        for attempt in range(4):
            with self.subTest(attempt=attempt):
                status, err, out = run([project], d, address_space=limit)
                self.assertEqual(status, 1, err)
                self.assertRegex(err, r"(?i)%s\S* failed: out of memory|out of memory while [a-z ]+%s" %
                                 (re.escape(project), re.escape(project)))
                for abort in ("terminate called", "Qt has caught an exception", "LLVM ERROR"):
                    self.assertNotIn(abort, err + out)

    def test_the_runner_out_of_memory_on_the_shipped_chain_says_so_and_what_it_was_writing(self):
        # The chain of 10^4 rods under the editor's limit runs out of memory while its scene is
        # written: the run says so in the one form, naming the file, not only that a write failed.
        if "libasan" in os.environ.get("JORVAKGUI_TEST_PRELOAD", ""):
            self.skipTest("the address sanitizer's shadow memory exceeds the limit")
        limit = 1200 * 2**20
        d = self.fresh("chain")
        shipped = os.path.join(EXAMPLES, "projects", "pendulum_chain")
        for name in os.listdir(shipped):
            shutil.copy(os.path.join(shipped, name), d)
        project = os.path.join(d, "pendulum_chain.jvkx")
        with open(project) as f:
            text = f.read()
        with open(project, "w") as f:
            f.write(re.sub(r'(name="n">)[^<]*', r"\g<1>10000", text))

        def limited():
            resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
        runner = os.path.join(os.path.dirname(PROGRAM), "jorvakxml")
        p = subprocess.run([runner, "--stopafterfirststep", project], cwd=d, env=environment(d, None),
                           capture_output=True, text=True, timeout=300, preexec_fn=limited)
        said = p.stdout + p.stderr
        self.assertEqual(p.returncode, 1, said[-2000:])
        self.assertRegex(said, r"Out of memory while \S.* held [0-9.]+ GB when ")
        self.assertNotRegex(said, r"Serializing the document for \S*\.glmrx failed\.")
        # Its files are left as a killed run leaves them, but not the shared-memory blocks of
        # its plot files, which no later run in this folder would clear.
        left = [name for name in os.listdir("/dev/shm") if name.startswith(block_prefix(d))]
        self.assertEqual(left, [], said[-2000:])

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
    unittest.main(argv=sys.argv[:1] + sys.argv[4:])
