# Builds a resource script and every file it names into a program, as the resource compiler links them into a
# Windows program: a generated C++ source adds each of them, before the program starts, to the program's resources
# under RT_RCDATA with its file name (platform::AddResource), where the layer finds them with FindResourceA.
#
# Included, it gives korvash_embed_resources(). Run as a script,
#   cmake -DSCRIPT=<folder>/<name>.rc -DOUTPUT=<file>.cpp -P EmbedResources.cmake
# it writes that source.

# korvash_resource_files(script out): the files the script's ICON statements name, as paths in the script's folder.
# Fails when one is not a plain file name there, or no such file exists: the program would lack it. A statement is
# read as the layer's parser (platform/win32/resources.cpp) reads it: `<id> ICON "<file>"` at the start of a line,
# white space being any of space, tab, CR, VT and FF and none needed between the three parts (`101 ICON"a.bmp"`).
function(korvash_resource_files script out)
  file(READ "${script}" text)
  string(ASCII 11 12 vtff)
  set(space "[ \t\r${vtff}]*")
  string(REGEX MATCHALL "(^|\n)${space}[0-9]+${space}ICON${space}\"[^\"\n]*\"" statements "${text}")
  get_filename_component(folder "${script}" DIRECTORY)
  set(files)
  foreach(statement IN LISTS statements)
    string(REGEX REPLACE ".*\"([^\"]*)\"$" "\\1" name "${statement}")
    if(name STREQUAL "" OR name MATCHES "[/\\\\]" OR name MATCHES "^\\.")
      message(FATAL_ERROR "${script}: the icon \"${name}\" is not a file name in ${folder}")
    endif()
    if(NOT EXISTS "${folder}/${name}" OR IS_DIRECTORY "${folder}/${name}")
      message(FATAL_ERROR "${script}: the icon \"${name}\" is missing from ${folder}")
    endif()
    list(APPEND files "${folder}/${name}")
  endforeach()
  list(REMOVE_DUPLICATES files)
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

# korvash_embed_resources(target script): an object library that puts the script and the files it names into every
# program linking it. The source is made again when any of them changes; the list of files is read again at the
# next configure, which a change of the script starts.
function(korvash_embed_resources target script)
  korvash_resource_files("${script}" files)
  get_filename_component(name "${script}" NAME_WE)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}_resources.cpp)
  add_custom_command(
    OUTPUT ${source}
    COMMAND ${CMAKE_COMMAND} -DSCRIPT=${script} -DOUTPUT=${source} -P ${CMAKE_SOURCE_DIR}/cmake/EmbedResources.cmake
    DEPENDS ${script} ${files} ${CMAKE_SOURCE_DIR}/cmake/EmbedResources.cmake
    COMMENT "Building ${script} and the files it names into a source"
    VERBATIM)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${script}")
  add_library(${target} OBJECT ${source})
  target_link_libraries(${target} PUBLIC platform_win32)
endfunction()

# The C++ array of one file's bytes, 16 to a line, in *out.
function(korvash_bytes_array file variable out)
  file(READ "${file}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REPEAT "0x..," 16 line)
  string(REGEX REPLACE "(${line})" "\\1\n" bytes "${bytes}")
  string(REGEX REPLACE "\n$" "" bytes "${bytes}")
  set(${out} "const unsigned char ${variable}[] = {\n${bytes}\n};\n" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT SCRIPT OR NOT OUTPUT)
    message(FATAL_ERROR "usage: cmake -DSCRIPT=<script.rc> -DOUTPUT=<source.cpp> -P ${CMAKE_CURRENT_LIST_FILE}")
  endif()
  korvash_resource_files("${SCRIPT}" files)
  get_filename_component(scriptName "${SCRIPT}" NAME)
  set(arrays "")
  set(adds "")
  set(index 0)
  foreach(file IN ITEMS ${SCRIPT} ${files})
    get_filename_component(name "${file}" NAME)
    file(SIZE "${file}" size)
    if(size EQUAL 0)
      string(APPEND adds "    platform::AddResource(\"${name}\", RT_RCDATA, nullptr, 0);\n")
    else()
      korvash_bytes_array("${file}" kResource${index} array)
      string(APPEND arrays "\n// ${name}\n${array}")
      string(APPEND adds "    platform::AddResource(\"${name}\", RT_RCDATA, kResource${index}, sizeof kResource${index});\n")
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  file(WRITE "${OUTPUT}"
    "// Made at build time from ${scriptName} and the files it names: the program's resources, added before it starts.\n"
    "#include \"platform/win32/module_resources.h\"\n"
    "\n"
    "namespace {\n"
    "${arrays}"
    "\n"
    "struct ProgramResources {\n"
    "  ProgramResources() {\n"
    "${adds}"
    "  }\n"
    "} programResources;\n"
    "\n"
    "}  // namespace\n")
endif()
