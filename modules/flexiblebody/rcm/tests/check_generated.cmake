# Runs the generator of the planar closed forms into the build tree and compares its output
# with the committed source: a model changed in the generator but not regenerated, or a
# generated file edited by hand, fails the build here. On agreement it touches STAMP.
# Arguments: PYTHON, GENERATOR, COMMITTED, OUTPUT, STAMP.
execute_process(COMMAND ${PYTHON} ${GENERATOR} ${OUTPUT} RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed (${status}):\n${errors}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${COMMITTED} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "${COMMITTED} is not what ${GENERATOR} writes (see ${OUTPUT}); "
                      "regenerate it: ${PYTHON} ${GENERATOR} ${COMMITTED}")
endif()
file(TOUCH ${STAMP})
