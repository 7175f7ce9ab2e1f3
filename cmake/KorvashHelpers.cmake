# Small helpers shared by the build files of every folder.

# Adds each listed folder that has a CMakeLists.txt of its own, so a folder
# joins the build as soon as it holds code.
function(korvash_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# Adds every direct subfolder that has a CMakeLists.txt.
function(korvash_add_all_subdirectories)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(dir IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${dir} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# The environment every test runs in, however it is started (ctest, the
# scripts, and the fuzz runner, which reads it from test_environment.txt in
# the build tree): leaks inside system libraries are suppressed, drawing
# uses Mesa's software renderer, sound goes to SDL's dummy driver and
# message boxes to standard error.
set(KORVASH_TEST_ENVIRONMENT
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  "LIBGL_ALWAYS_SOFTWARE=1"
  "SDL_AUDIODRIVER=dummy"
  "PLATFORM_MESSAGEBOX=stderr"
  "XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/test-cache")

# korvash_set_test_environment(test [DISPLAY] [DATA] [ENV VAR=value ...])
# Gives a CTest test that environment; DISPLAY adds SDL's X11 driver, DATA
# the generated data folder, and each ENV setting replaces the common one
# of the same name.
function(korvash_set_test_environment name)
  cmake_parse_arguments(E "DISPLAY;DATA" "" "ENV" ${ARGN})
  set(env ${KORVASH_TEST_ENVIRONMENT})
  if(E_DISPLAY)
    list(APPEND env "SDL_VIDEODRIVER=x11")
  endif()
  if(E_DATA)
    list(APPEND env "KORVASH_DATA_DIR=${KORVASH_DATA_DIR}")
  endif()
  foreach(setting IN LISTS E_ENV)
    string(REGEX REPLACE "=.*" "" variable "${setting}")
    list(FILTER env EXCLUDE REGEX "^${variable}=")
    list(APPEND env "${setting}")
  endforeach()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
endfunction()

# korvash_add_test(NAME name SOURCES ... LIBS ... [ENV VAR=value ...] [DISPLAY] [DATA])
# One GoogleTest executable, registered as one CTest test. DISPLAY marks a
# test that opens windows or draws (it needs the X display test.sh provides);
# DATA marks one that reads the generated game data folder.
function(korvash_add_test)
  cmake_parse_arguments(T "DISPLAY;DATA" "NAME" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  # Every test program in one folder, however deep its sources lie.
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_brief=1)
  set(labels unit)
  if(T_DISPLAY)
    set(labels display)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${labels}" TIMEOUT 600)
  if(T_DISPLAY)
    # Windows on the one X display would take each other's focus and input.
    set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK display)
  endif()
  set(flags)
  if(T_DISPLAY)
    list(APPEND flags DISPLAY)
  endif()
  if(T_DATA)
    list(APPEND flags DATA)
  endif()
  korvash_set_test_environment(${T_NAME} ${flags} ENV ${T_ENV})
endfunction()

# korvash_add_fuzzer(NAME name SOURCES ... LIBS ... [SEEDS folder ...])
# A libFuzzer target for a reader of outside data, kept beside its module's
# tests and built only when the compiler is clang (tests/fuzz/run.sh
# configures such a tree and builds the target korvash_fuzzers). SEEDS are
# folders of starting inputs, relative to the calling folder.
function(korvash_add_fuzzer)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS;SEEDS" ${ARGN})
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  add_executable(${F_NAME} ${F_SOURCES})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  if(NOT TARGET korvash_fuzzers)
    add_custom_target(korvash_fuzzers)
  endif()
  add_dependencies(korvash_fuzzers ${F_NAME})
  # One line of the list the runner reads: name, program, seed folders.
  set(line "${F_NAME}\t$<TARGET_FILE:${F_NAME}>")
  foreach(seeds IN LISTS F_SEEDS)
    cmake_path(ABSOLUTE_PATH seeds BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    string(APPEND line "\t${seeds}")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY KORVASH_FUZZERS "${line}")
endfunction()

# Writes, in the build tree, what the scripts read: test_environment.txt
# (the tests' environment, one VAR=value a line) and fuzzers.txt (each fuzz
# target a line: name, program and seed folders, separated by tabs).
# Called once, after every test folder has been added.
function(korvash_write_test_lists)
  list(JOIN KORVASH_TEST_ENVIRONMENT "\n" environment)
  file(WRITE ${CMAKE_BINARY_DIR}/test_environment.txt "${environment}\n")
  get_property(fuzzers GLOBAL PROPERTY KORVASH_FUZZERS)
  list(JOIN fuzzers "\n" lines)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzzers.txt CONTENT "${lines}\n")
endfunction()

# korvash_add_library(name [EXCLUDE file ...] LIBS ...)
# A static library of every .cpp file in the calling folder (and its
# subfolders listed in SUBDIRS), linked to LIBS publicly.
function(korvash_add_library name)
  cmake_parse_arguments(L "" "" "EXCLUDE;LIBS;SUBDIRS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(sub IN LISTS L_SUBDIRS)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  foreach(ex IN LISTS L_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${L_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${L_LIBS})
  endif()
endfunction()
