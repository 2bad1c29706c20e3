# prl_compile_language(TARGET name SOURCES src... OUTPUT file)
#
# Compiles language sources into a language file at build time with
# prl-langc. A SOURCES entry that is a directory stands for its *.lang files
# in name order. The target builds with ALL; other targets that read the
# file add a dependency on it.
function(prl_compile_language)
  cmake_parse_arguments(L "" "TARGET;OUTPUT" "SOURCES" ${ARGN})
  if(NOT L_TARGET OR NOT L_OUTPUT OR NOT L_SOURCES)
    message(FATAL_ERROR "prl_compile_language: TARGET, SOURCES and OUTPUT are required")
  endif()
  set(files)
  foreach(src ${L_SOURCES})
    if(NOT IS_ABSOLUTE ${src})
      set(src ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endif()
    if(IS_DIRECTORY ${src})
      file(GLOB found CONFIGURE_DEPENDS ${src}/*.lang)
      list(SORT found)
      list(APPEND files ${found})
    else()
      list(APPEND files ${src})
    endif()
  endforeach()
  get_filename_component(out_dir ${L_OUTPUT} DIRECTORY)
  add_custom_command(
    OUTPUT ${L_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND prl-langc compile ${files} -o ${L_OUTPUT}
    DEPENDS prl-langc ${files}
    COMMENT "Compiling language ${L_TARGET}"
    VERBATIM)
  add_custom_target(${L_TARGET} ALL DEPENDS ${L_OUTPUT})
endfunction()
