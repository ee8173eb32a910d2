# The bending-torsion beam of 64 elements: its mass matrix with the banded factor against
# LAPACK's dpbtrf on the same matrix, and the element's forces against a hand-written linear
# Hermite beam over Eigen fixed 10 × 10 matrices (Eigen a benchmark peer only); the planar
# ring of 64 elements: its force vector against a hand-written loop of the same formulas; one
# second of the ring by DOPRI5 against SUNDIALS CVODE (Adams) and on a reduced basis.
jorvak_bench_peers_found(bench_flexiblebody_rods Eigen3)
if(bench_flexiblebody_rods)
  jorvak_add_benchmark(flexiblebody_rods
    SOURCES rods_bta_bench.cc rods_ring_bench.cc rods_ring_runs_bench.cc
    LIBS jorvakFlexibleBody jorvak_kernel_test_objects jorvak_allocation_counter jorvak_reference_problems
         jorvak_testsupport Eigen3::Eigen Jorvak::OpenBLAS)
endif()
