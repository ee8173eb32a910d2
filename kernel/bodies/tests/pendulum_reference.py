# Pendulum of the rigid-body tests: a body of mass 1 and inertia 0.01 about its centre,
# hung 0.5 above its centre on an axis along z, gravity 9.81 along -y, phi(0) = 0.5,
# phi'(0) = 0. Prints phi at t = 0.5, 1, 2 (SciPy DOP853, tight tolerances) and the energy.
import numpy as np
from scipy.integrate import solve_ivp

m, l, I, g = 1.0, 0.5, 0.01, 9.81


def f(t, y):
    return [y[1], -m * g * l * np.sin(y[0]) / (m * l * l + I)]


sol = solve_ivp(f, (0, 2), [0.5, 0.0], method="DOP853", rtol=1e-13, atol=1e-14, t_eval=[0.5, 1.0, 2.0])
for t, phi in zip(sol.t, sol.y[0]):
    print("%.1f %.15e" % (t, phi))
print("energy %.15e" % (-m * g * l * np.cos(0.5)))
