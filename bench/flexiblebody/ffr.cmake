# The floating-frame-of-reference bodies: a body without modes against a rigid body of equal
# inertia, a body that only deforms against a hand-written modal ODE, the nonlinear stiffness
# at 10 and 20 modes, and the assembly of 100 spring–mass elements against a plain loop.
jorvak_add_benchmark(flexiblebody_ffr
  SOURCES ffr_bodies_bench.cc
  LIBS jorvakFlexibleBody jorvak_kernel_test_objects jorvak_allocation_counter)
