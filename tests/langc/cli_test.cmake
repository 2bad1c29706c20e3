# Round trip through the command line, a refused source, and a file the core
# would refuse.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

execute_process(COMMAND ${LANGC} dump ${FIXTURE} -o ${WORK}/dumped.lang RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dump failed: ${rc}")
endif()
execute_process(COMMAND ${LANGC} compile ${WORK}/dumped.lang -o ${WORK}/again.prl RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "compiling the dump failed: ${rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${FIXTURE} ${WORK}/again.prl RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dump and compile do not give the same file")
endif()

file(WRITE ${WORK}/bad.lang "language EN\nspeaker \"Alpha12 voice\"\nsection 0\nrule\n  CW_FROB\nend\n")
execute_process(COMMAND ${LANGC} compile ${WORK}/bad.lang -o ${WORK}/bad.prl
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "a bad source was accepted")
endif()
if(NOT err MATCHES "bad.lang:5:3: error: unknown opcode 'CW_FROB'")
  message(FATAL_ERROR "unexpected message: ${err}")
endif()
if(EXISTS ${WORK}/bad.prl OR EXISTS ${WORK}/bad.prl.tmp)
  message(FATAL_ERROR "a refused source left a file")
endif()

# A source that compiles to a file the core would refuse (here two
# parameters, where the core needs 26) is refused with the core's reason,
# and nothing is written.
file(WRITE ${WORK}/few.lang "language EN\nspeaker \"Alpha12 voice\"\nparam DU 0 0 0\nparam F1 0 0 0\n"
     "phoneme a end\nsection 0\nrule\nend\nsection 1\nrule\nend\nsection 2\nrule\nend\n")
execute_process(COMMAND ${LANGC} compile ${WORK}/few.lang -o ${WORK}/few.prl
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "a file the core refuses was written")
endif()
if(NOT err MATCHES "the core refuses the compiled file: fewer than 26 parameters")
  message(FATAL_ERROR "unexpected message: ${err}")
endif()
if(EXISTS ${WORK}/few.prl)
  message(FATAL_ERROR "a refused file was left")
endif()
