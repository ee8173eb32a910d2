// Writes a visualisation file pair and a plot file, reads both back and prints what they
// hold. The model: a cube moving on a circle of radius 2 about the z axis, an arrow for its
// velocity and a coil spring from the origin to the cube.
//
//   visualisation-example [output directory]
//
// Files written in the output directory (default: the working directory):
//   circle.glmrx   the visualisation description (XML)
//   circle.glmrh5  the visualisation data (HDF5: one group per body with its series "data")
//   circle.plot.h5 a plot file with the series "cube" (time, position and speed)

#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>
#include <boost/filesystem/operations.hpp>
#include "xmlhelper/program_help.h"
#include "timeseries/file.h"
#include "timeseries/vector_serie.h"
#include "visualisation/arrow.h"
#include "visualisation/coil_spring.h"
#include "visualisation/cube.h"
#include "visualisation/group.h"
#include "visualisation/object_factory.h"

namespace {

constexpr double radius = 2;
constexpr double omega = 1;
constexpr int steps = 101;
constexpr double dt = 2 * M_PI / (steps - 1);

void writeFiles(const std::string &dir) {
  auto top = Glimra::ObjectFactory::create<Glimra::Group>();
  top->setName("circle");
  top->setFileName(dir + "/circle.glmrx");

  auto cube = Glimra::ObjectFactory::create<Glimra::Cube>();
  cube->setName("cube");
  cube->setLength(0.5);
  cube->setDiffuseColor(0.6, 0.8, 1);
  top->addObject(cube);

  auto forces = Glimra::ObjectFactory::create<Glimra::Group>();
  forces->setName("vectors");
  top->addObject(forces);
  auto velocity = Glimra::ObjectFactory::create<Glimra::Arrow>();
  velocity->setName("velocity");
  velocity->setReferencePoint(Glimra::Arrow::fromPoint);
  velocity->setDynamicColor(0.5);
  forces->addObject(velocity);
  auto spring = Glimra::ObjectFactory::create<Glimra::CoilSpring>();
  spring->setName("spring");
  spring->setSpringRadius(0.2);
  spring->setNumberOfCoils(8);
  forces->addObject(spring);

  top->write();
  top->enableSWMR();

  H5::File plot(dir + "/circle.plot.h5", H5::File::write);
  auto *serie = plot.createChildObject<H5::VectorSerie<double>>("cube")(5);
  serie->setColumnLabel({"Time", "x", "y", "z", "speed"});
  serie->setDescription("Position and speed of the cube");

  for (int i = 0; i < steps; ++i) {
    double t = i * dt, c = std::cos(omega * t), s = std::sin(omega * t);
    double x = radius * c, y = radius * s, vx = -radius * omega * s, vy = radius * omega * c;
    cube->append(std::vector<double>{t, x, y, 0, 0, 0, omega * t, 0});
    velocity->append({t, x, y, 0, vx, vy, 0, 0});
    spring->append({t, 0, 0, 0, x, y, 0, t / (2 * M_PI)});
    serie->append(std::vector<double>{t, x, y, 0, std::hypot(vx, vy)});
    top->flushIfRequested();
  }
  // Releasing the group and the plot file closes both data files (cached rows are written).
}

void readFiles(const std::string &dir) {
  auto top = Glimra::ObjectFactory::create<Glimra::Group>();
  top->setFileName(dir + "/circle.glmrx");
  top->read();
  std::cout << "visualisation file " << top->getFileName() << " (data in "
            << Glimra::Group::dataFileName(top->getFileName()) << ")\n";
  std::function<void(const std::shared_ptr<Glimra::Group> &, const std::string &)> list =
      [&](const std::shared_ptr<Glimra::Group> &group, const std::string &indent) {
        for (auto &object : group->getObjects()) {
          std::cout << indent << object->getClassName() << " " << object->getFullName();
          if (auto sub = std::dynamic_pointer_cast<Glimra::Group>(object)) {
            std::cout << "\n";
            list(sub, indent + "  ");
          } else if (auto body = std::dynamic_pointer_cast<Glimra::Body>(object)) {
            int rows = body->getRows();
            std::cout << ": " << rows << " rows";
            if (rows > 0) {
              auto last = body->getRow(rows - 1);
              std::cout << ", last row [";
              for (std::size_t i = 0; i < last.size(); ++i)
                std::printf("%s%.4g", i ? ", " : "", std::abs(last[i]) < 1e-12 ? 0.0 : last[i]);
              std::fflush(stdout);
              std::cout << "]";
            }
            std::cout << "\n";
          }
        }
      };
  list(top, "  ");

  H5::File plot(dir + "/circle.plot.h5", H5::File::read);
  auto *serie = plot.openChildObject<H5::VectorSerie<double>>("cube");
  auto labels = serie->getColumnLabel();
  auto speed = serie->getColumn(4);
  double minSpeed = speed.empty() ? 0 : speed[0], maxSpeed = minSpeed;
  for (double v : speed) {
    minSpeed = std::min(minSpeed, v);
    maxSpeed = std::max(maxSpeed, v);
  }
  std::cout << "plot file " << dir << "/circle.plot.h5: series cube (" << serie->getDescription() << "), "
            << serie->getRows() << " rows, columns";
  for (auto &l : labels)
    std::cout << " " << l;
  std::printf(", speed between %.6g and %.6g\n", minSpeed, maxSpeed);
}

}

int main(int argc, char *argv[]) {
  if (Plexary::asksForHelp(argc, argv)) {
    std::cout << "Usage: visualisation-example [<output directory>]\n"
                 "Writes circle.glmrx, circle.glmrh5 and circle.plot.h5 into <output directory> (made if\n"
                 "missing; default: the working directory), reads them back and prints what they hold.\n";
    return 0;
  }
  try {
    std::string dir = argc > 1 ? argv[1] : ".";
    // create_directories refuses "." and ".." even though they exist.
    if (!boost::filesystem::is_directory(dir))
      boost::filesystem::create_directories(dir);
    writeFiles(dir);
    readFiles(dir);
    return 0;
  } catch (const std::exception &ex) {
    std::cerr << "visualisation-example: " << ex.what() << std::endl;
    return 1;
  }
}
