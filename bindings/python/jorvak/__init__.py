"""The Jorvak kernel in Python: every class of the binding modules under one name.

Vectors and matrices are numpy arrays. Methods returning a non-const reference hand out
views on the kernel's memory (writing into them writes into the kernel); all others copy.
"""

from ._jorvak_part050 import *  # noqa: F401,F403
from ._jorvak_part100 import *  # noqa: F401,F403
from ._jorvak_part125 import *  # noqa: F401,F403
from ._jorvak_part150 import *  # noqa: F401,F403
from ._jorvak_part200 import *  # noqa: F401,F403
from ._jorvak_part250 import *  # noqa: F401,F403
from ._jorvak_part275 import *  # noqa: F401,F403
from ._jorvak_part280 import *  # noqa: F401,F403
from ._jorvak_part300 import *  # noqa: F401,F403
from ._jorvak_part350 import *  # noqa: F401,F403
from .jorvakControl import *  # noqa: F401,F403
from . import _jorvak_part050

# The kernel's global objects (plot features, initialisation flags): every module has a cvar,
# the kernel's are those of part050.
cvar = _jorvak_part050.cvar


def registerClass(cls, ns, localName):
    """Registers the Python class cls (derived from a kernel element) with the object factory
    under the XML name {ns}localName, so that models can use it."""
    _jorvak_part050._registerClass(cls, ns, localName)
