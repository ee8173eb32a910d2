# Third-party libraries, all from Debian's packages (scripts/install-deps.sh).

# OpenBLAS, serial build, linked explicitly: its LAPACK is the one we were measured
# against, whatever the machine's BLAS/LAPACK alternatives point to.
find_library(OPENBLAS_SERIAL_LIBRARY NAMES openblas
  PATHS /usr/lib/x86_64-linux-gnu/openblas-serial /usr/lib/openblas-serial
  NO_DEFAULT_PATH REQUIRED)
find_path(OPENBLAS_SERIAL_INCLUDE_DIR cblas.h
  PATHS /usr/include/x86_64-linux-gnu/openblas-serial NO_DEFAULT_PATH REQUIRED)
add_library(Jorvak::OpenBLAS INTERFACE IMPORTED)
set_target_properties(Jorvak::OpenBLAS PROPERTIES
  INTERFACE_LINK_LIBRARIES ${OPENBLAS_SERIAL_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${OPENBLAS_SERIAL_INCLUDE_DIR})

find_library(ARPACK_LIBRARY NAMES arpack REQUIRED)
add_library(Jorvak::ARPACK INTERFACE IMPORTED)
set_target_properties(Jorvak::ARPACK PROPERTIES INTERFACE_LINK_LIBRARIES ${ARPACK_LIBRARY})

find_library(SPOOLES_LIBRARY NAMES spooles REQUIRED)
find_path(SPOOLES_INCLUDE_DIR spooles/A2.h REQUIRED)
add_library(Jorvak::SPOOLES INTERFACE IMPORTED)
set_target_properties(Jorvak::SPOOLES PROPERTIES
  INTERFACE_LINK_LIBRARIES ${SPOOLES_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${SPOOLES_INCLUDE_DIR}/spooles)

find_package(Boost 1.74 REQUIRED COMPONENTS filesystem system thread chrono regex program_options date_time)

# HDF5: the serial flavour only (pkg-config "hdf5" may name the MPI build).
set(HDF5_PREFER_PARALLEL OFF)
find_package(HDF5 COMPONENTS C HL)
if(HDF5_FOUND AND HDF5_IS_PARALLEL)
  message(FATAL_ERROR "Found a parallel HDF5; the serial flavour (libhdf5-dev) is required")
endif()

# Xerces-C 3.2: the XML helper links nodes of its DOM classes as 3.2 lays them out (and checks
# the library loaded and the links against Xerces-C's own calls at run time,
# xmlhelper/xerces_internals.cc).
find_package(XercesC 3.2)
if(XercesC_FOUND AND XercesC_VERSION VERSION_GREATER_EQUAL 3.3)
  message(FATAL_ERROR "Xerces-C 3.2 is required, found ${XercesC_VERSION}")
endif()

# Debian's python3 with numpy and h5py, not whatever interpreter is first on PATH.
set(Python3_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "Python with Debian's modules")
# The embedded interpreter of the Python evaluator (python3-dev, python3-numpy).
find_package(Python3 REQUIRED COMPONENTS Interpreter Development.Embed NumPy)

find_package(Threads REQUIRED)

# The references and peers of the tests and benchmarks only (scripts/install-deps.sh test):
# a build without them (the main job's) needs none of these packages.
if(JORVAK_BUILD_TESTS OR JORVAK_BUILD_BENCHMARKS)
  # SUNDIALS CVODE (serial vectors, dense direct solver): the independent reference solutions
  # of the integrator tests and benchmarks.
  find_library(SUNDIALS_CVODE_LIBRARY sundials_cvode REQUIRED)
  find_library(SUNDIALS_NVECSERIAL_LIBRARY sundials_nvecserial REQUIRED)
  find_library(SUNDIALS_SUNLINSOLDENSE_LIBRARY sundials_sunlinsoldense REQUIRED)
  find_library(SUNDIALS_SUNMATRIXDENSE_LIBRARY sundials_sunmatrixdense REQUIRED)
  add_library(Jorvak::CVODE INTERFACE IMPORTED)
  set_target_properties(Jorvak::CVODE PROPERTIES INTERFACE_LINK_LIBRARIES
    "${SUNDIALS_CVODE_LIBRARY};${SUNDIALS_NVECSERIAL_LIBRARY};${SUNDIALS_SUNLINSOLDENSE_LIBRARY};${SUNDIALS_SUNMATRIXDENSE_LIBRARY}")

  # SUNDIALS IDA (dense direct solver and SPGMR): the reference of the implicit
  # differential-algebraic codes in tests and benchmarks.
  find_library(SUNDIALS_IDA_LIBRARY sundials_ida REQUIRED)
  find_library(SUNDIALS_SUNLINSOLSPGMR_LIBRARY sundials_sunlinsolspgmr REQUIRED)
  add_library(Jorvak::IDA INTERFACE IMPORTED)
  set_target_properties(Jorvak::IDA PROPERTIES INTERFACE_LINK_LIBRARIES
    "${SUNDIALS_IDA_LIBRARY};${SUNDIALS_NVECSERIAL_LIBRARY};${SUNDIALS_SUNLINSOLDENSE_LIBRARY};${SUNDIALS_SUNMATRIXDENSE_LIBRARY};${SUNDIALS_SUNLINSOLSPGMR_LIBRARY}")

  # SUNDIALS CVODE's sparse direct solver KLU (SuiteSparse): the reference and benchmark peer
  # of the sparse integration codes.
  find_library(SUNDIALS_SUNLINSOLKLU_LIBRARY sundials_sunlinsolklu REQUIRED)
  find_library(SUNDIALS_SUNMATRIXSPARSE_LIBRARY sundials_sunmatrixsparse REQUIRED)
  find_library(KLU_LIBRARY klu REQUIRED)
  find_path(KLU_INCLUDE_DIR klu.h PATH_SUFFIXES suitesparse REQUIRED)
  add_library(Jorvak::CVODE_KLU INTERFACE IMPORTED)
  set_target_properties(Jorvak::CVODE_KLU PROPERTIES
    INTERFACE_LINK_LIBRARIES "${SUNDIALS_SUNLINSOLKLU_LIBRARY};${SUNDIALS_SUNMATRIXSPARSE_LIBRARY};${KLU_LIBRARY};Jorvak::CVODE"
    INTERFACE_INCLUDE_DIRECTORIES "${KLU_INCLUDE_DIR}")

  # SUNDIALS ARKODE (explicit Runge-Kutta tables): the peer of the explicit codes in the
  # benchmarks.
  find_library(SUNDIALS_ARKODE_LIBRARY sundials_arkode REQUIRED)
  add_library(Jorvak::ARKODE INTERFACE IMPORTED)
  set_target_properties(Jorvak::ARKODE PROPERTIES INTERFACE_LINK_LIBRARIES
    "${SUNDIALS_ARKODE_LIBRARY};${SUNDIALS_NVECSERIAL_LIBRARY}")
endif()
