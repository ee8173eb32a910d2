# The contours of deformable bodies: the refit of a planar NURBS contour through the nodes
# of a ring from its kept inverse collocation, against a full re-interpolation of the same
# nodes by the kernel's curve; the gaps of a node set on a plane against the kernel's
# point–plane pair, per contact point; the derivative cache of the spatial contour of a
# floating-frame body, a miss and a hit, against one surface evaluation of the kernel.
jorvak_add_benchmark(flexiblebody_contours
  SOURCES contours_refit_bench.cc contours_nodes_bench.cc contours_ffr_bench.cc
  LIBS jorvakFlexibleBody jorvak_kernel_test_objects)
