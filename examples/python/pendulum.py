"""A pendulum built in Python through the binding: a rod of 1 m and 1 kg turning about one
end, released horizontally, integrated for 2 s; its angle is read back from the plot file.

Run it with the interpreter the binding is built for (Debian's, which has numpy and h5py),
the build tree's bin on the module path; it writes Pendulum.jvkh5 in the working directory:

    PYTHONPATH=build/default/bin /usr/bin/python3 examples/python/pendulum.py
"""
import h5py
import numpy as np

import jorvak

system = jorvak.DynamicSystemSolver("Pendulum")
rod = jorvak.RigidBody("Rod")
pivot = jorvak.FixedRelativeFrame("P", np.array([-0.5, 0.0, 0.0]))  # the end, from the centre
rod.addFrame(pivot)
rod.setFrameOfReference(system.getFrameI())
rod.setFrameForKinematics(pivot)
rod.setMass(1.0)
rod.setInertiaTensor(np.diag([0.001, 1 / 12, 1 / 12]))
rod.setRotation(jorvak.RotationAboutZAxis_VecV())
rod.setPlotFeature(jorvak.cvar.generalizedPosition, True)
system.addObject(rod)
system.getJorvakEnvironment().setAccelerationOfGravity(np.array([0.0, -9.81, 0.0]))
system.initialize()

integrator = jorvak.DOPRI5Integrator()
integrator.setEndTime(2.0)
integrator.setPlotStepSize(0.01)
integrator.setSystem(system)
# The run's end closes its plot file: it is read at once, the system kept.
integrator.integrate()

# The body's plot data: one row per plot step, the time first, then the columns its plot
# features chose, named by the attribute "Column Label".
with h5py.File("Pendulum.jvkh5", "r") as f:
    data = f["/objects/Rod/data"]
    label = data.attrs["Column Label"][1]
    t, angle = data[:, 0], data[:, 1]
lowest = np.argmin(angle)
print(f"{label} of the rod: from {angle[0]:.3f} to {angle[lowest]:.3f} rad, at {t[lowest]:.2f} s "
      f"({len(t)} rows)")
