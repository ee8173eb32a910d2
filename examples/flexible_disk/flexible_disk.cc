// A spinning rubber disk built in code: a ring of 2 × 8 thick-plate sectors, clamped at its
// hub, turning at 30 rad/s while its rim swings axially. Integrated by DOPRI5 for 0.1 s; the
// system writes FlexibleDisk.jvkh5 (the disk's coordinates) and the visualisation pair
// FlexibleDisk.glmrx + FlexibleDisk.glmrh5 (the NURBS surface of the disk, one row per plot
// step) in the working directory. Prints the axial deflection of a rim node at the end.

#include <cstdio>
#include <exception>
#include <memory>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/plot_feature.h"
#include "kernel/integrators/dense_output_integrators.h"
#include "modules/flexiblebody/plates/disk_body.h"
#include "modules/flexiblebody/plates/nurbs_disk.h"
#include "xmlhelper/program_help.h"
#include "visualisation/nurbs_disk.h"
#include "visualisation/object_factory.h"

namespace {
const char usage[] =
  "Usage: flexible-disk\n"
  "Integrates a spinning flexible disk for 0.1 s and writes FlexibleDisk.jvkh5, FlexibleDisk.glmrx and\n"
  "FlexibleDisk.glmrh5 into the working directory; prints the axial deflection of a rim node.\n";
}

int main(int argc, char *argv[]) {
  // It takes no arguments: any is a mistake, not a run that writes into the working directory.
  if (const int status = Plexary::usageForArguments(argc, argv, usage); status >= 0) return status;
  try {
    Jorvak::DynamicSystemSolver sys("FlexibleDisk");
    auto *disk = new JorvakFlexibleBody::FlexibleBody2s13Disk("Disk");
    disk->setYoungsModulus(5e6);  // a rubber disk: its shear modes keep the steps long
    disk->setPoissonRatio(0.3);
    disk->setDensity(1200);
    talvix::Vec3 thickness;
    thickness(0) = 0.01;
    disk->setThicknessCoefficients(thickness);
    disk->setInnerRadius(0.05);
    disk->setOuterRadius(0.2);
    const int nr = 2, nj = 8;
    disk->setNumberElements(nr, nj);
    // Spinning, the outer ring's deflection rates alternating around the rim.
    talvix::Vec u0(disk->getqSize());
    u0(1) = 30;
    for (int j = 0; j < nj; ++j) u0(2 + 3 * (nj + j)) = j % 2 ? 0.5 : -0.5;
    disk->setu0(u0);
    auto *surface = new JorvakFlexibleBody::NurbsDisk2s("Surface");
    surface->setGlimraNurbsDisk(Glimra::ObjectFactory::create<Glimra::NurbsDisk>());
    surface->setPlotFeature(Jorvak::glimra, true);
    disk->addContour(surface);
    for (auto *f : {&Jorvak::glimra, &Jorvak::generalizedPosition, &Jorvak::generalizedVelocity})
      disk->setPlotFeature(*f, true);
    sys.addObject(disk);

    sys.initialize();
    Jorvak::DOPRI5Integrator integrator;
    integrator.setSystem(&sys);
    integrator.setEndTime(0.1);
    integrator.setPlotStepSize(1e-3);
    integrator.setAbsoluteTolerance(1e-8);
    integrator.setRelativeTolerance(1e-8);
    integrator.integrate();

    sys.resetUpToDate();
    const int rimNode = nr * nj;
    std::printf("t = %.4f: rotation angle %.6f rad, axial deflection of node %d %.6e m\n", sys.getTime(),
                disk->getq()(1), rimNode, disk->evalqExt()(2 + 3 * rimNode));
    return 0;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "flexible-disk: %s\n", e.what());
    return 1;
  }
}
