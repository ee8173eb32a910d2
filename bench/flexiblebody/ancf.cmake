# The beams in absolute nodal coordinates: the state derivative of open beams of 16 … 256
# elements against a hand-coded Eigen version with a banded solve, and the spatial element's
# closed-form forces against 3-point Gauss quadrature over Eigen fixed-size matrices (Eigen
# from Debian's libeigen3-dev, a benchmark peer only; LAPACK's dpbtrs from OpenBLAS).
jorvak_bench_peers_found(bench_flexiblebody_ancf Eigen3)
if(bench_flexiblebody_ancf)
  jorvak_add_benchmark(flexiblebody_ancf
    SOURCES ancf_evaluation_bench.cc ancf_forces_bench.cc
    LIBS jorvakFlexibleBody jorvak_kernel_test_objects jorvak_allocation_counter Eigen3::Eigen Jorvak::OpenBLAS)
endif()
