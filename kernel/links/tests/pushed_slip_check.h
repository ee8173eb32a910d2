#ifndef JORVAK_KERNEL_LINKS_TESTS_PUSHED_SLIP_CHECK_H
#define JORVAK_KERNEL_LINKS_TESTS_PUSHED_SLIP_CHECK_H

// The closed form of a body of 1 kg at rest under a friction limit mu m g (mu 0.2), pushed by
// A sin 2 pi (t - t0), A = 1.2 mu m g, for the model runs of its slips.

#include <string>

namespace pushed_slip {

// Python checking the body Box's velocity in the plot file `file` (a Python expression) to
// `tol` (a Python variable), read in the unit of length `unit` (a Python expression: the model
// written in other units has its speeds divided by it): stuck until the push reaches mu m g at t1, then
// m v' = A sin 2 pi s - mu m g until v = 0 (the push is below the limit there: it sticks), and the
// same backwards half a period later.
inline std::string check(const std::string &file, const std::string &t0, const std::string &unit = "1") {
  return "b = h5py.File(" + file + ", \"r\")[\"objects/Box/data\"]\n"
         "t, u = col(b, \"time\") - " + t0 + ", columns(b, \"generalized velocity\")[:, 0] / (" + unit + ")\n" + R"py(
A, limit, w = 1.2 * 0.2 * 9.81, 0.2 * 9.81, 2 * np.pi
t1 = np.arcsin(limit / A) / w
slip = lambda s: A / w * (np.cos(w * t1) - np.cos(w * s)) - limit * (s - t1)
lo, hi = 0.25, 0.5
for _ in range(60):
    lo, hi = ((lo + hi) / 2, hi) if slip((lo + hi) / 2) > 0 else (lo, (lo + hi) / 2)
k = np.floor(2 * t)
s = t - k / 2
close(u, np.where((s > t1) & (s < lo), (-1)**k * slip(s), 0), tol, "stick, slip and stick again")
)py";
}

} // namespace pushed_slip

#endif
