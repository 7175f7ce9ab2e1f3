# Compiles a one-line file including each internal header of the platform layer, as code outside the layer would:
# every one must be refused with the layer's message. Run with -DCXX=<compiler> -DSOURCE_DIR=<repository root>.
file(GLOB_RECURSE headers RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/platform/*/internal/*.h)
list(LENGTH headers count)
if(count EQUAL 0)
  message(FATAL_ERROR "no internal headers found under ${SOURCE_DIR}/platform")
endif()
set(probe ${CMAKE_CURRENT_BINARY_DIR}/internal_header_probe.cpp)
foreach(header IN LISTS headers)
  file(WRITE ${probe} "#include \"${header}\"\n")
  execute_process(COMMAND ${CXX} -std=c++17 -fsyntax-only -I${SOURCE_DIR} ${probe}
                  RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
  if(result EQUAL 0 OR NOT errors MATCHES "internal to the platform layer")
    message(SEND_ERROR "${header} can be included from outside the platform layer")
  endif()
endforeach()
message(STATUS "${count} internal headers refused outside the platform layer")
