# np.interp of the table given on the command line at the given points:
#   numpy_tabular.py "x0,x1,..." "y0,y1,..." v0 v1 ...   (one value per line)
import sys
import numpy as np

x = np.array([float(s) for s in sys.argv[1].split(",")])
y = np.array([float(s) for s in sys.argv[2].split(",")])
for v in sys.argv[3:]:
    print(repr(float(np.interp(float(v), x, y))))
