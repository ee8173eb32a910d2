# Compiles the generated Java sources of one directory and packs them: cmake -DSOURCES=<dir>
# -DCLASSES=<dir> -DJAR=<file> -DJAVAC=<javac> -DJARTOOL=<jar> -P make_jar.cmake. The sources
# are globbed here, at build time, because the generator decides their names.
file(GLOB _sources ${SOURCES}/*.java)
file(REMOVE_RECURSE ${CLASSES})
file(MAKE_DIRECTORY ${CLASSES})
execute_process(COMMAND ${JAVAC} -nowarn -d ${CLASSES} ${_sources} RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "javac failed")
endif()
execute_process(COMMAND ${JARTOOL} cf ${JAR} -C ${CLASSES} . RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "jar failed")
endif()
