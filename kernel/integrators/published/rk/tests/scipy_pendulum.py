#!/usr/bin/python3
"""Angle of the planar pendulum (mass 1, length 1) theta'' = -g sin(theta) from theta0 at rest,
by SciPy's solve_ivp at rtol 1e-12: one line "t theta" per time given on the command line
after g and theta0."""
import sys

import numpy as np
from scipy.integrate import solve_ivp

g, theta0 = float(sys.argv[1]), float(sys.argv[2])
times = np.array(sorted(float(a) for a in sys.argv[3:]))
sol = solve_ivp(lambda t, y: [y[1], -g * np.sin(y[0])], (0.0, times[-1]), [theta0, 0.0],
                method="DOP853", rtol=1e-12, atol=1e-14, t_eval=times)
for t, th in zip(sol.t, sol.y[0]):
    print(f"{t:.17g} {th:.17g}")
