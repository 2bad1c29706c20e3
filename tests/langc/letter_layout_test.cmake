# The letter rules of American English learned from a part of the dictionary,
# written as trees of groups (split into small groups, so that groups of one
# guard follow each other) and flat, by context length: both compiled with
# the language's other sources give the same transcription for every word of
# that part and for made-up words.
file(STRINGS ${DICT} lines)
set(part)
set(n 0)
foreach(line IN LISTS lines)
  math(EXPR keep "${n} % 97")
  if(keep EQUAL 0)
    string(APPEND part "${line}\n")
  endif()
  math(EXPR n "${n} + 1")
endforeach()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/trees ${WORK}/flat)
file(WRITE ${WORK}/dict.txt "${part}")
file(GLOB sources ${ENUS}/*.lang)
list(REMOVE_ITEM sources ${ENUS}/51-learned.lang)
foreach(layout trees flat)
  execute_process(COMMAND ${PYTHON} ${ENUS}/make_letter_rules.py --dict ${WORK}/dict.txt --layout ${layout}
                          --group-bytes 600 --out ${WORK}/${layout}/51-learned.lang
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "make_letter_rules.py --layout ${layout} failed")
  endif()
  set(all ${sources} ${WORK}/${layout}/51-learned.lang)
  list(SORT all COMPARE FILE_BASENAME)
  execute_process(COMMAND ${LANGC} compile ${all} -o ${WORK}/${layout}.prl RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the ${layout} rules do not compile")
  endif()
endforeach()
file(STRINGS ${WORK}/trees/51-learned.lang groups REGEX "^ +group ")
list(LENGTH groups nested)
if(nested LESS 10)
  message(FATAL_ERROR "the trees hold only ${nested} nested groups")
endif()
execute_process(COMMAND ${SWEEP} --dict ${WORK}/dict.txt --made-up 3000 ${WORK}/flat.prl ${WORK}/trees.prl
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the two layouts transcribe words differently")
endif()
