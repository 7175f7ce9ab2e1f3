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

# korvash_add_test(NAME name SOURCES ... LIBS ... [ENV VAR=value ...] [DISPLAY] [DATA])
# One GoogleTest executable, registered as one CTest test. DISPLAY marks a
# test that opens windows or draws (it needs the X display test.sh provides);
# DATA marks one that reads the generated game data folder.
function(korvash_add_test)
  cmake_parse_arguments(T "DISPLAY;DATA" "NAME" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  # Every test program in one folder, as near the repository as the game's
  # own program (the layer looks for "resources" a few folders above it),
  # however deep its sources lie.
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
  # The same environment however the tests are started: leaks inside system
  # libraries are suppressed, drawing uses Mesa's software renderer, sound
  # goes to SDL's dummy driver and message boxes to standard error.
  set(env
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "LIBGL_ALWAYS_SOFTWARE=1"
    "SDL_AUDIODRIVER=dummy"
    "PLATFORM_MESSAGEBOX=stderr")
  if(T_DISPLAY)
    list(APPEND env "SDL_VIDEODRIVER=x11")
  endif()
  if(T_DATA)
    list(APPEND env "KORVASH_DATA_DIR=${KORVASH_DATA_DIR}")
  endif()
  list(APPEND env ${T_ENV})
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}")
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
