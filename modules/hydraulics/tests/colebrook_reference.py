# Colebrook's friction factor by brentq: for each k < count the lines "node Re λ" at
# Re = 2320·1.1^k and "mid Re λ" at 1.05 times that. Arguments: roughness, diameter, count.
import sys
from math import log10, sqrt
from scipy.optimize import brentq

ks, d, count = float(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3])

def lam(Re):
    return brentq(lambda l: -2 * log10(ks / (3.71 * d) + 2.51 / (Re * sqrt(l))) - 1 / sqrt(l), 1e-4, 0.1,
                  xtol=1e-15, rtol=1e-15)

for k in range(count):
    Re = 2320 * 1.1 ** k
    print("node", repr(Re), repr(lam(Re)))
    print("mid", repr(1.05 * Re), repr(lam(1.05 * Re)))
