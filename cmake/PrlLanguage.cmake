# prl_add_language(<code> [DICTIONARY file] [LEXICON source...] [REG file])
#
# Builds the language of the current folder (languages/<code>/):
#   1. its *.lang sources, compiled together in name order, become <code>.prl
#      in the build folder;
#   2. with DICTIONARY (a file of WORD<tab>symbols lines), the sources are
#      first compiled alone (<code>-rules.prl); prl-lexprune runs every
#      dictionary word that the LEXICON sources do not define through that
#      file's letter-to-sound rules and keeps only the words they get wrong
#      as 40-dict.lang in the build folder, which joins the sources in name
#      order; the share the rules get right goes to rule-accuracy.txt;
#   3. the file is installed to PRL_LANGUAGE_DIR and its REG file (default
#      <code>.reg) imported into the machine registry store, by `cmake
#      --install` or the target install-voice-<target>.
#
# Targets: prl_lang_<id> (and prl_lang_<id>_rules with a dictionary), where
# <id> is the code without its punctuation (en-us: enus). Variables in the
# cache: PRL_<ID>_LANG, PRL_<ID>_RULES_LANG. The global property
# PRL_LANGUAGES lists the codes; for each, PRL_LANGUAGE_<code>_{DIR,FILE,REG,
# TARGET} say where its folder, file and .reg are and which target builds it
# (the shared voice tests read them).
function(prl_add_language code)
  cmake_parse_arguments(L "" "DICTIONARY;REG" "LEXICON" ${ARGN})
  if(L_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "prl_add_language(${code}): unknown arguments ${L_UNPARSED_ARGUMENTS}")
  endif()
  string(REGEX REPLACE "[^A-Za-z0-9]" "" id "${code}")
  string(TOLOWER "${id}" id)
  string(TOUPPER "${id}" ID)
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${code}.prl)
  if(NOT L_REG)
    set(L_REG ${code}.reg)
  endif()
  if(NOT IS_ABSOLUTE ${L_REG})
    set(L_REG ${dir}/${L_REG})
  endif()

  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.lang)
  list(SORT sources)
  if(NOT sources)
    message(FATAL_ERROR "prl_add_language(${code}): ${dir} has no .lang sources")
  endif()
  set(PRL_${ID}_LANG ${out} CACHE INTERNAL "Language file ${code}")

  if(L_DICTIONARY)
    set(rules_out ${CMAKE_CURRENT_BINARY_DIR}/${code}-rules.prl)
    set(PRL_${ID}_RULES_LANG ${rules_out} CACHE INTERNAL "Language file ${code} without its dictionary")
    set(dict_lang ${CMAKE_CURRENT_BINARY_DIR}/40-dict.lang)
    set(report ${CMAKE_CURRENT_BINARY_DIR}/rule-accuracy.txt)
    prl_compile_language(TARGET prl_lang_${id}_rules SOURCES ${sources} OUTPUT ${rules_out})
    set(excludes)
    set(lexicon)
    foreach(src ${L_LEXICON})
      if(NOT IS_ABSOLUTE ${src})
        set(src ${dir}/${src})
      endif()
      list(APPEND excludes --exclude ${src})
      list(APPEND lexicon ${src})
    endforeach()
    set(dictionary ${L_DICTIONARY})
    if(NOT IS_ABSOLUTE ${dictionary})
      set(dictionary ${dir}/${dictionary})
    endif()
    add_custom_command(
      OUTPUT ${dict_lang} ${report}
      COMMAND prl-lexprune --dict ${dictionary} --out ${dict_lang} ${excludes} --rules ${rules_out} --report
              ${report}
      DEPENDS prl-lexprune ${dictionary} ${lexicon} prl_lang_${id}_rules ${rules_out}
      COMMENT "Pruning the dictionary of ${code}"
      VERBATIM)
    # The pruned dictionary takes its place among the sources by its name.
    list(APPEND sources ${dict_lang})
    list(SORT sources COMPARE FILE_BASENAME)
  endif()
  prl_compile_language(TARGET prl_lang_${id} SOURCES ${sources} OUTPUT ${out})
  prl_install_voice(TARGET prl_lang_${id} FILE ${out} REG ${L_REG})

  set_property(GLOBAL APPEND PROPERTY PRL_LANGUAGES ${code})
  set_property(GLOBAL PROPERTY PRL_LANGUAGE_${code}_DIR ${dir})
  set_property(GLOBAL PROPERTY PRL_LANGUAGE_${code}_FILE ${out})
  set_property(GLOBAL PROPERTY PRL_LANGUAGE_${code}_REG ${L_REG})
  set_property(GLOBAL PROPERTY PRL_LANGUAGE_${code}_TARGET prl_lang_${id})
endfunction()

# prl_install_voice(TARGET target FILE language-file REG reg-file): installs
# one compiled language and its mode entries.
function(prl_install_voice)
  cmake_parse_arguments(V "" "TARGET;FILE;REG" "" ${ARGN})
  install(FILES ${V_FILE} DESTINATION ${PRL_LANGUAGE_DIR})
  install(CODE "execute_process(COMMAND \"$<TARGET_FILE:prl-reg>\" import \"${V_REG}\" COMMAND_ERROR_IS_FATAL ANY)")
  add_custom_target(install-voice-${V_TARGET}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PRL_LANGUAGE_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${V_FILE} ${PRL_LANGUAGE_DIR}/
    COMMAND prl-reg set ${PRL_PRODUCT_KEY} LanguageDir ${PRL_LANGUAGE_DIR}/
    COMMAND prl-reg import ${V_REG}
    DEPENDS ${V_TARGET} prl-reg
    COMMENT "Installing ${V_FILE} into ${PRL_LANGUAGE_DIR}"
    VERBATIM)
  add_dependencies(install-voices install-voice-${V_TARGET})
endfunction()

# prl_language_generator(<code> OUTPUT file COMMAND script args...)
#
# Declares a generator of the language folder: a Python script of the folder
# that writes the committed file OUTPUT of the folder. In the arguments,
# @SRC@ stands for the language folder, @OUT@ for the file to write and
# @UNITS@ for the synthesizer's units file; the script runs with
# tools/langkit on PYTHONPATH, in a scratch folder of the build (in the
# language folder for regenerate-<code>).
#
# The CTest generated.<code>.<OUTPUT> runs the generator in a scratch folder
# of the build and fails when its output differs from the committed file
# (a generated file edited by hand, or a generator changed without running
# it). The target regenerate-<code> runs every generator of the language
# over the committed files.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(PRL_UNITS_FILE ${PROJECT_SOURCE_DIR}/core/synth/synt_units.txt)
set(PRL_LANGKIT_DIR ${PROJECT_SOURCE_DIR}/tools/langkit)

function(prl_language_generator code)
  cmake_parse_arguments(G "" "OUTPUT" "COMMAND" ${ARGN})
  if(NOT G_OUTPUT OR NOT G_COMMAND)
    message(FATAL_ERROR "prl_language_generator(${code}): OUTPUT and COMMAND are required")
  endif()
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  set(work ${CMAKE_CURRENT_BINARY_DIR}/generated/${G_OUTPUT})
  list(POP_FRONT G_COMMAND script)
  string(FIND "${G_COMMAND}" "@OUT@" has_out)
  if(has_out EQUAL -1)
    message(FATAL_ERROR "prl_language_generator(${code}): ${script} takes no @OUT@ argument")
  endif()
  set(check_args)
  set(regen_args)
  foreach(arg ${G_COMMAND})
    string(REPLACE "@SRC@" "${dir}" arg "${arg}")
    string(REPLACE "@UNITS@" "${PRL_UNITS_FILE}" arg "${arg}")
    string(REPLACE "@OUT@" "${work}/${G_OUTPUT}" check_arg "${arg}")
    string(REPLACE "@OUT@" "${dir}/${G_OUTPUT}" regen_arg "${arg}")
    string(APPEND check_args " \"${check_arg}\"")
    list(APPEND regen_args "${regen_arg}")
  endforeach()

  set(check ${CMAKE_CURRENT_BINARY_DIR}/check-${G_OUTPUT}.cmake)
  file(CONFIGURE OUTPUT ${check} @ONLY CONTENT [=[
# Runs the generator of @G_OUTPUT@ into the build folder and compares.
file(REMOVE_RECURSE "@work@")
file(MAKE_DIRECTORY "@work@")
set(ENV{PYTHONPATH} "@PRL_LANGKIT_DIR@")
execute_process(COMMAND "@Python3_EXECUTABLE@" "@dir@/@script@"@check_args@
                WORKING_DIRECTORY "@work@" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "@script@ failed (${rc}):\n${out}")
endif()
execute_process(COMMAND diff -u "@dir@/@G_OUTPUT@" "@work@/@G_OUTPUT@" RESULT_VARIABLE differs OUTPUT_VARIABLE diff)
if(NOT differs EQUAL 0)
  string(SUBSTRING "${diff}" 0 4000 diff)
  message(FATAL_ERROR "@G_OUTPUT@ is not what @script@ writes: edit the generator and run "
                      "`cmake --build <build> --target regenerate-@code@`, do not edit the file.\n${diff}")
endif()
]=])
  add_test(NAME generated.${code}.${G_OUTPUT} COMMAND ${CMAKE_COMMAND} -P ${check})
  set_tests_properties(generated.${code}.${G_OUTPUT} PROPERTIES LABELS generated)

  if(NOT TARGET regenerate-${code})
    add_custom_target(regenerate-${code})
  endif()
  add_custom_target(regenerate-${code}-${G_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E env PYTHONPATH=${PRL_LANGKIT_DIR} ${Python3_EXECUTABLE} ${dir}/${script} ${regen_args}
    WORKING_DIRECTORY ${dir}
    COMMENT "Generating ${code}/${G_OUTPUT}"
    VERBATIM)
  add_dependencies(regenerate-${code} regenerate-${code}-${G_OUTPUT})
endfunction()
