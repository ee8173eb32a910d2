# Beams in redundant coordinates: the state derivative of open beams and rings against the
# same element loop with LAPACK's band Cholesky called directly.
jorvak_add_benchmark(flexiblebody_rcm
  SOURCES rcm_planar.cc
  LIBS jorvakFlexibleBody jorvak_testsupport jorvak_kernel_test_objects Jorvak::OpenBLAS)
