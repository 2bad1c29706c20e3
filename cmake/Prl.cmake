# Project-wide build helpers.

option(PRL_WERROR "Treat warnings as errors" ON)

add_library(prl_warnings INTERFACE)
target_compile_options(prl_warnings INTERFACE -Wall -Wextra $<$<BOOL:${PRL_WERROR}>:-Werror>)

# prl_add_subdirectories(): adds every direct child folder that has a CMakeLists.txt.
function(prl_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# prl_add_gtest(NAME name SOURCES ... LIBS ... [TEST_PREFIX prefix]): one GoogleTest executable,
# registered with CTest (each test's name after the prefix).
function(prl_add_gtest)
  cmake_parse_arguments(T "" "NAME;TEST_PREFIX" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} prl_test_env GTest::gtest GTest::gtest_main prl_warnings)
  gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST TEST_PREFIX "${T_TEST_PREFIX}"
    PROPERTIES ENVIRONMENT "PRL470_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# prl_add_plugin(name sources...): a shared library loaded at run time that
# exports exactly its entry points (hidden visibility, linked static
# libraries not exported), built into the current binary folder. It links the
# shared platform library, the same copy as the program that loads it.
function(prl_add_plugin name)
  add_library(${name} SHARED ${ARGN})
  target_link_libraries(${name} PRIVATE prl_platform prl_warnings)
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
                                           LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL)
endfunction()
