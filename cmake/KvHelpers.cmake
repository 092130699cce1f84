# Adds every direct subfolder of DIR that has a CMakeLists.txt.
function(kv_add_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir}
       ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# kv_add_test(NAME [HEADLESS] SOURCES a.cpp b.cpp LIBS lib1 lib2)
# One GoogleTest executable run by ctest, offscreen Qt, sandboxed registry and program folder
# (tests/support provides the sandbox helpers; each test makes its own temporary folders).
# HEADLESS: a QCoreApplication and no widgets in the program, for code that must run without them.
function(kv_add_test name)
  if(NOT KV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "HEADLESS" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KV_TEST_DIR})
  if(T_HEADLESS)
    target_link_libraries(${name} PRIVATE ${T_LIBS} kv_testsupport_headless GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} kv_testsupport GTest::gtest GTest::gmock)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KV_BUILD_BIN=${KV_PROGRAM_DIR};ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()

# kv_add_bench(NAME SOURCES a.cpp LIBS lib1): a benchmark program, run by `make bench`, never by ctest.
function(kv_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench-bin)
  target_link_libraries(${name} PRIVATE ${B_LIBS} kv_bench_common)
endfunction()

# kv_portable_program(TARGET): code of a program passed on to other machines (the flyer player).
# Its objects name no folder of this machine (source or build), so it does not carry the maker's
# paths, and it is never built with the sanitizers: their runtimes are not on the machines it
# goes to (and their checks record every source path).
function(kv_portable_program target)
  target_compile_options(${target} PRIVATE
    -fno-sanitize=all
    -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
    -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)
  target_link_options(${target} PRIVATE -fno-sanitize=all)
endfunction()
