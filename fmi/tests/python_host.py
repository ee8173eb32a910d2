"""An FMI 1.0 co-simulation host on Python's ctypes, as Python FMI hosts are: the FMU binary is
loaded into this interpreter, and the FMU's own Python code (a project's Python evaluator)
must run in it.

    python_host.py BINARY STEPS H RUN...

The FMU root is three directories above BINARY; its modelDescription.xml gives the GUID. Each
RUN instantiates, sets its values, initialises (start 0, stop STEPS * H), makes STEPS steps of H
and frees the instance; a RUN is "-" or a comma-separated list of VR=VALUE (real values),
prefixed "thread:" to run on a new thread of this process. Output: "log STATUS CATEGORY MESSAGE"
per logger call, "fail FUNCTION STATUS" per call that did not return fmiOK, "done RUN TIME" after
a run's steps, and at the end "env NAME=VALUE" per variable of the process's environment (the C
library's, which os.environ does not follow) that the runs set or changed."""

import ctypes
import os
import re
import sys
import threading

fmiComponent = ctypes.c_void_p
Logger = ctypes.CFUNCTYPE(None, fmiComponent, ctypes.c_char_p, ctypes.c_int, ctypes.c_char_p, ctypes.c_char_p,
                          ctypes.c_char_p)


class CallbackFunctions(ctypes.Structure):
    _fields_ = [("logger", Logger), ("allocateMemory", ctypes.c_void_p), ("freeMemory", ctypes.c_void_p),
                ("stepFinished", ctypes.c_void_p)]


def say(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


# The FMU passes each message as the one argument of the format "%s".
@Logger
def logger(component, instance, status, category, message, argument):
    text = argument if message == b"%s" and argument is not None else message
    say(f"log {status} {category.decode()} {text.decode(errors='replace')}")


def environment():
    entries = ctypes.POINTER(ctypes.c_char_p).in_dll(ctypes.CDLL(None), "environ")
    variables, k = {}, 0
    while entries[k] is not None:
        name, _, value = entries[k].partition(b"=")
        variables[name.decode()] = value.decode(errors="replace")
        k += 1
    return variables


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    binary, steps, h, runs = os.path.abspath(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3]), sys.argv[4:]
    root = os.path.dirname(os.path.dirname(os.path.dirname(binary)))
    with open(os.path.join(root, "modelDescription.xml")) as description:
        guid = re.search(r'guid="([^"]*)"', description.read()).group(1).encode()
    before = environment()
    fmu = ctypes.CDLL(binary)
    fmu.jorvak_fmiInstantiateSlave.restype = fmiComponent
    fmu.jorvak_fmiInstantiateSlave.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p,
                                               ctypes.c_double, ctypes.c_char, ctypes.c_char, CallbackFunctions,
                                               ctypes.c_char]
    fmu.jorvak_fmiSetReal.argtypes = [fmiComponent, ctypes.POINTER(ctypes.c_uint), ctypes.c_size_t,
                                      ctypes.POINTER(ctypes.c_double)]
    fmu.jorvak_fmiInitializeSlave.argtypes = [fmiComponent, ctypes.c_double, ctypes.c_char, ctypes.c_double]
    fmu.jorvak_fmiDoStep.argtypes = [fmiComponent, ctypes.c_double, ctypes.c_double, ctypes.c_char]
    fmu.jorvak_fmiTerminateSlave.argtypes = [fmiComponent]
    fmu.jorvak_fmiFreeSlaveInstance.argtypes = [fmiComponent]
    fmu.jorvak_fmiFreeSlaveInstance.restype = None
    callbacks = CallbackFunctions(logger, None, None, None)

    def run(number, values):
        component = fmu.jorvak_fmiInstantiateSlave(b"py", guid, ("file://" + root).encode(), b"", 0.0, b"\0", b"\0",
                                                   callbacks, b"\0")
        if not component:
            say("fail fmiInstantiateSlave null")
            return

        def call(name, *args):
            status = getattr(fmu, "jorvak_" + name)(component, *args)
            if status != 0:
                say(f"fail {name} {status}")
            return status == 0

        ok = True
        for vr, value in values:
            ok = ok and call("fmiSetReal", ctypes.byref(ctypes.c_uint(vr)), 1, ctypes.byref(ctypes.c_double(value)))
        ok = ok and call("fmiInitializeSlave", 0.0, b"\1", steps * h)
        t = 0.0
        for k in range(steps if ok else 0):
            if not call("fmiDoStep", k * h, h, b"\1"):
                break
            t = (k + 1) * h
        if ok:
            call("fmiTerminateSlave")
            say(f"done {number} {t!r}")
        fmu.jorvak_fmiFreeSlaveInstance(component)

    for number, spec in enumerate(runs):
        onThread = spec.startswith("thread:")
        spec = spec[len("thread:"):] if onThread else spec
        values = [] if spec == "-" else [(int(vr), float(value)) for vr, value in
                                         (item.split("=") for item in spec.split(","))]
        if onThread:
            worker = threading.Thread(target=run, args=(number, values))
            worker.start()
            worker.join()
        else:
            run(number, values)
    for name, value in sorted(environment().items()):
        if before.get(name) != value:
            say(f"env {name}={value}")


if __name__ == "__main__":
    main()
