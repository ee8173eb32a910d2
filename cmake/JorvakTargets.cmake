# Helpers that give every target of the suite the same build-tree layout, warnings and
# run paths. The build tree mirrors the install tree (bin/, lib/, share/), so that
# programs and tests find their libraries and data without installing.

set(JORVAK_BUILD_BIN_DIR   ${PROJECT_BINARY_DIR}/bin)
set(JORVAK_BUILD_LIB_DIR   ${PROJECT_BINARY_DIR}/lib)
set(JORVAK_BUILD_SHARE_DIR ${PROJECT_BINARY_DIR}/share)
set(JORVAK_BUILD_TEST_DIR  ${PROJECT_BINARY_DIR}/tests)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${JORVAK_BUILD_BIN_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${JORVAK_BUILD_LIB_DIR})
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${JORVAK_BUILD_LIB_DIR})
set(CMAKE_INSTALL_LIBDIR lib)
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
set(CMAKE_SKIP_BUILD_RPATH OFF)
set(CMAKE_BUILD_WITH_INSTALL_RPATH ON)

# Flags for everything we compile. No value-changing floating-point optimisation
# anywhere: integrator counters and results must be reproducible.
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math)
if(JORVAK_WERROR)
  add_compile_options(-Werror)
endif()
if(JORVAK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(JORVAK_SANITIZE=1)
endif()
# Libraries and programs record only the libraries they use (Debian's linker records every
# library named on the command line), so that a program maps and binds no library that none
# of its own code calls: start-up time is paid per mapped library.
add_link_options(LINKER:--as-needed)
# Code that loads modules or plug-ins ORs RTLD_DEEPBIND into its dlopen flags only when
# JORVAK_LOAD_DEEPBIND is 1 (never in sanitizer builds).
if(JORVAK_LOAD_DEEPBIND)
  add_compile_definitions(JORVAK_LOAD_DEEPBIND=1)
else()
  add_compile_definitions(JORVAK_LOAD_DEEPBIND=0)
endif()

# jorvak_add_subdirectories(folder... [TESTS folder...] [ELSEWHERE folder...]): adds the
# folders below the current source folder, in the order given, then the TESTS folders when
# the tests are built (JORVAK_BUILD_TESTS; a build without them looks for none of their
# packages), and stops the configuration when another folder there has a CMakeLists.txt and
# is not named as added ELSEWHERE (under an option): a component, a test folder or a
# benchmark joins the build by being listed, never by being found, and never drops out
# silently.
function(jorvak_add_subdirectories)
  cmake_parse_arguments(ARG "" "" "TESTS;ELSEWHERE" ${ARGN})
  file(GLOB _present LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(_file ${_present})
    get_filename_component(_dir ${_file} DIRECTORY)
    if(NOT _dir IN_LIST ARG_UNPARSED_ARGUMENTS AND NOT _dir IN_LIST ARG_TESTS AND NOT _dir IN_LIST ARG_ELSEWHERE)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${_dir} has a CMakeLists.txt but is not "
                          "listed in ${CMAKE_CURRENT_LIST_FILE}: add it to the list (a test folder "
                          "after TESTS), or remove it")
    endif()
  endforeach()
  foreach(_dir ${ARG_UNPARSED_ARGUMENTS})
    add_subdirectory(${_dir})
  endforeach()
  if(JORVAK_BUILD_TESTS)
    foreach(_dir ${ARG_TESTS})
      add_subdirectory(${_dir})
    endforeach()
  endif()
endfunction()
if(JORVAK_FUZZ)
  # Coverage for libFuzzer in every library; the fuzz programs link the fuzzer itself.
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "JORVAK_FUZZ needs clang (libFuzzer); use the fuzz preset")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# jorvak_no_undefined(<target>): the link fails on a symbol the target uses but no library
# it links defines. Not in the fuzz build: clang leaves the sanitizer runtime to the
# program, so libraries and modules refer to it undefined.
function(jorvak_no_undefined target)
  if(NOT JORVAK_FUZZ)
    target_link_options(${target} PRIVATE LINKER:--no-undefined)
  endif()
endfunction()

# jorvak_hide_symbols(<target>): hidden visibility for everything the target compiles.
# What a library exports is marked with its export macro (TALVIX_EXPORT, ...,
# JORVAK_EXPORT): the public classes (polymorphic classes and error types included, so
# that type checks and exceptions cross library boundaries), the public free functions
# and the extern "C" entry points. Inline member functions of exported classes keep the
# class's visibility (no -fvisibility-inlines-hidden): the object factories compare the
# addresses of inline function-template instances (a class registered twice, by a library
# and by its user, is one registration), which needs one instance in the process.
function(jorvak_hide_symbols target)
  set_target_properties(${target} PROPERTIES C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden)
endfunction()

# jorvak_add_library(<target> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A shared library of the suite, versioned, with the repository root as include root
# (headers are included as "matrix/vector.h", "xmlhelper/dom.h", ...), built with
# hidden visibility: what it exports is marked with its export macro.
function(jorvak_add_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${target} SHARED ${ARG_SOURCES})
  jorvak_hide_symbols(${target})
  set_target_properties(${target} PROPERTIES
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
    INSTALL_RPATH "$ORIGIN")
  # Every symbol a library uses comes from a library it links: a missing link fails
  # here, not in some program that happens to link the library it forgot.
  jorvak_no_undefined(${target})
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  install(TARGETS ${target} EXPORT JorvakTargets
    LIBRARY DESTINATION lib ARCHIVE DESTINATION lib RUNTIME DESTINATION bin)
endfunction()

# jorvak_add_library_objects(<library> <name> SOURCES ... [LIBS ...]): sources of
# <library> compiled once, as the object library <name>, and linked into <library>.
# White-box tests link <name> to reach the routines that <library> keeps hidden.
function(jorvak_add_library_objects library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  jorvak_hide_symbols(${name})
  target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  target_link_libraries(${library} PRIVATE ${name})
endfunction()

# jorvak_check_exports(<library> <list file>): the test <library>.exported-symbols compares
# the dynamic symbols the library defines with the list (cmake/check_exports.py).
function(jorvak_check_exports library list_file)
  if(JORVAK_BUILD_TESTS)
    add_test(NAME ${library}.exported-symbols
             COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/check_exports.py
                     $<TARGET_FILE:${library}> ${list_file})
  endif()
endfunction()

# Every installed header compiles on its own: jorvak_install_headers generates, per header, a
# source that includes it twice (the second time behind its include guard) and compiles
# them in the object library header_check_<subdir>, which links the header's library for
# its include paths and definitions. Part of every build with tests, so a header that
# leans on what its users happen to include before it fails the build.
set(JORVAK_HEADER_LIBRARY_matrix talvix)
set(JORVAK_HEADER_LIBRARY_xmlhelper plexaryhelper)
set(JORVAK_HEADER_LIBRARY_timeseries chronak)
set(JORVAK_HEADER_LIBRARY_visualisation glimracppinterface)
set(JORVAK_HEADER_LIBRARY_kernel jorvak)
set(JORVAK_HEADER_LIBRARY_preprocessor plexary)
set(JORVAK_HEADER_LIBRARY_runner jorvakflatxml)
set(JORVAK_HEADER_LIBRARY_viewer glimra)
function(jorvak_check_headers subdir)
  if(NOT JORVAK_BUILD_TESTS)
    return()
  endif()
  string(REGEX REPLACE "/.*" "" top ${subdir})
  set(library ${JORVAK_HEADER_LIBRARY_${top}})
  if(NOT library)
    message(FATAL_ERROR "jorvak_install_headers(${subdir}): no library is known for the folder ${top}; "
                        "add JORVAK_HEADER_LIBRARY_${top} in ${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
  endif()
  string(REPLACE "/" "_" name "header_check_${subdir}")
  set(sources)
  foreach(header ${ARGN})
    string(REGEX REPLACE "\\.h$" ".cc" source "${CMAKE_CURRENT_BINARY_DIR}/header_check/${header}")
    file(CONFIGURE OUTPUT ${source} CONTENT
         "// Generated: ${subdir}/${header} compiles on its own.\n#include \"${subdir}/${header}\"\n#include \"${subdir}/${header}\"\n")
    list(APPEND sources ${source})
  endforeach()
  add_library(${name} OBJECT ${sources})
  target_link_libraries(${name} PRIVATE ${library})
endfunction()

# jorvak_install_headers(<subdir> header...): installs public headers below include/<subdir>
# and checks that each compiles on its own (jorvak_check_headers).
function(jorvak_install_headers subdir)
  install(FILES ${ARGN} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${subdir})
  # The list of all installed headers, for the include layering test (scripts/).
  foreach(header ${ARGN})
    set_property(GLOBAL APPEND PROPERTY JORVAK_INSTALLED_HEADERS ${subdir}/${header})
  endforeach()
  jorvak_check_headers(${subdir} ${ARGN})
endfunction()

# jorvak_add_program(<target> SOURCES ... LIBS ... [MAP_FIRST ...]): a program in bin/.
# MAP_FIRST names libraries (of those the program maps anyway) that the dynamic linker is
# to load first: it looks every symbol up through the libraries in load order, so a library
# that binds thousands of its own symbols at start-up (OpenBLAS, Xerces-C) costs least at
# the front.
function(jorvak_add_program target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;MAP_FIRST" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/../lib")
  if(ARG_MAP_FIRST)
    target_link_libraries(${target} PRIVATE -Wl,--push-state,--no-as-needed ${ARG_MAP_FIRST} -Wl,--pop-state)
  endif()
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  install(TARGETS ${target} RUNTIME DESTINATION bin)
endfunction()

# jorvak_add_module_file(<name> <library>): the module file share/jorvakmodules/<name>.jorvakmodule.xml
# by which the runners load <library>, configured from its .in beside it and installed. It keeps
# the loader's placeholders of the library and schema directories; every other variable of the
# calling CMakeLists.txt (the module's namespace and schema directory) is filled in. The runners
# load every module of share/jorvakmodules: building a runner builds the module, so that no
# build of the programs alone leaves a module file without its library.
function(jorvak_add_module_file name library)
  set(JORVAKMODULE_NAMESPACE_URI "${PLEXARY_PROJECT_BASE_URI}/JorvakModule")
  set(JORVAKLIBDIR "@JORVAKLIBDIR@")
  set(JORVAKSCHEMADIR "@JORVAKSCHEMADIR@")
  set(file ${JORVAK_BUILD_SHARE_DIR}/jorvakmodules/${name}.jorvakmodule.xml)
  configure_file(${PROJECT_SOURCE_DIR}/share/jorvakmodules/${name}.jorvakmodule.xml.in ${file} @ONLY)
  install(FILES ${file} DESTINATION share/jorvakmodules)
  set_property(GLOBAL APPEND PROPERTY JORVAK_MODULE_BUILD_FILES ${file})
  add_dependencies(jorvakflatxml-program ${library})
  add_dependencies(jorvakxml-program ${library})
endfunction()

# jorvak_add_test(<target> [RUNS_MODELS] SOURCES ... LIBS ... [PROPERTIES ...]): a GoogleTest
# executable in tests/, each test registered with ctest. Tests run in the build folder of
# their CMakeLists.txt, so that a test that forgets its temporary directory cannot write
# into the checkout; fixtures are found by paths the CMakeLists.txt passes in. RUNS_MODELS:
# the test runs models by the runner program, RUNNER_PROGRAM, with the shipped examples in
# JORVAK_EXAMPLE_MODELS (built before it).
function(jorvak_add_test target)
  if(NOT JORVAK_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "RUNS_MODELS" "TIMEOUT" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${JORVAK_BUILD_TEST_DIR}
    INSTALL_RPATH "$ORIGIN/../lib")
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(ARG_RUNS_MODELS)
    target_compile_definitions(${target} PRIVATE
      RUNNER_PROGRAM="$<TARGET_FILE:jorvakflatxml-program>"
      JORVAK_EXAMPLE_MODELS="${JORVAK_BUILD_SHARE_DIR}/jorvak/examples/models")
    add_dependencies(${target} jorvakflatxml-program)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  gtest_discover_tests(${target}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} ${ARG_PROPERTIES})
endfunction()
