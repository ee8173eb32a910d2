# Beams in redundant coordinates: the state derivative of planar and spatial open beams and
# rings; the planar open beam also against the same element loop with LAPACK's band
# Cholesky called directly.
jorvak_add_benchmark(flexiblebody_rcm
  SOURCES rcm_planar.cc rcm_spatial.cc
  LIBS jorvakFlexibleBody jorvak_testsupport jorvak_kernel_test_objects Jorvak::OpenBLAS)
