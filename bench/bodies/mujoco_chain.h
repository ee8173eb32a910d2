#ifndef BENCH_BODIES_MUJOCO_CHAIN_H
#define BENCH_BODIES_MUJOCO_CHAIN_H

// A planar chain of N links in MuJoCo, the peer of the kernel's chains in the benchmarks: each
// link hangs on a hinge about z at the end of the link before it (the first at the origin),
// without geometry, so that nothing collides and no constraint acts. The model is written as
// MJCF into a virtual file and compiled from there.

#include <cstring>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include <mujoco/mujoco.h>

namespace bench_mujoco {

struct ChainGeometry {
  int n;
  double mass, inertia[3];  // principal inertia about the centre, in the link's axes
  double centre[3];         // the centre from the link's joint
  double next[3];           // the next link's joint from this link's joint
  double gravity[3];
  double timestep{0.002};
  bool rk4{false};
};

inline std::string chainXml(const ChainGeometry &c) {
  std::ostringstream x;
  x.precision(17);
  auto v3 = [&x](const double *v) -> std::ostringstream & {
    x << v[0] << ' ' << v[1] << ' ' << v[2];
    return x;
  };
  x << "<mujoco model=\"chain\"><option timestep=\"" << c.timestep << "\" integrator=\""
    << (c.rk4 ? "RK4" : "Euler") << "\" gravity=\"";
  v3(c.gravity) << "\"/><worldbody>";
  for (int i = 0; i < c.n; ++i) {
    const double zero[3] = {0, 0, 0};
    x << "<body name=\"L" << i << "\" pos=\"";
    v3(i == 0 ? zero : c.next) << "\"><joint name=\"J" << i << "\" type=\"hinge\" axis=\"0 0 1\"/>"
                               << "<inertial mass=\"" << c.mass << "\" pos=\"";
    v3(c.centre) << "\" diaginertia=\"";
    v3(c.inertia) << "\"/>";
  }
  for (int i = 0; i < c.n; ++i) x << "</body>";
  x << "</worldbody></mujoco>";
  return x.str();
}

// The compiled model and its data, released together.
struct Chain {
  mjModel *m{nullptr};
  mjData *d{nullptr};
  explicit Chain(const ChainGeometry &c) {
    const std::string xml = chainXml(c);
    auto vfs = std::make_unique<mjVFS>();  // a few MB: not on the stack
    mj_defaultVFS(vfs.get());
    if (mj_makeEmptyFileVFS(vfs.get(), "chain.xml", static_cast<int>(xml.size())) != 0)
      throw std::runtime_error("MuJoCo: no room for the chain model in the virtual file system");
    std::memcpy(vfs->filedata[mj_findFileVFS(vfs.get(), "chain.xml")], xml.data(), xml.size());
    char error[1000] = "";
    m = mj_loadXML("chain.xml", vfs.get(), error, sizeof error);
    mj_deleteVFS(vfs.get());
    if (!m) throw std::runtime_error(std::string("MuJoCo: the chain model does not compile: ") + error);
    d = mj_makeData(m);
  }
  Chain(const Chain &) = delete;
  Chain &operator=(const Chain &) = delete;
  ~Chain() {
    if (d) mj_deleteData(d);
    if (m) mj_deleteModel(m);
  }
};

} // namespace bench_mujoco

#endif
