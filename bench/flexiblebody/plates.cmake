# The annular plates: the elastic force of the disk against BLAS, and the NURBS disk surface
# rebuilt from its kept factorisations against a fresh interpolation.
jorvak_add_benchmark(flexiblebody_plates
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/plates_bench.cc
  LIBS jorvakFlexibleBody jorvak_testsupport jorvak_kernel_test_objects)
