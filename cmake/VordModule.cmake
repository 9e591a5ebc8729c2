# vord_add_module(<name>): one gateway module from <name>.cpp in the calling
# folder and the frame, linked against our WFDB library, exporting only
# mexFunction.

add_library(vord_mex_api INTERFACE)
if(VORD_MEX_HOST STREQUAL "stub")
  target_include_directories(vord_mex_api INTERFACE ${PROJECT_SOURCE_DIR}/mexstub/include)
elseif(VORD_MEX_HOST STREQUAL "octave")
  find_program(MKOCTFILE mkoctfile REQUIRED)
  execute_process(COMMAND ${MKOCTFILE} -p OCTINCLUDEDIR
                  OUTPUT_VARIABLE OCTAVE_INCLUDE_DIR OUTPUT_STRIP_TRAILING_WHITESPACE)
  # -idirafter: Octave's folder holds error.h, version.h ... that must not
  # shadow the system headers.
  target_compile_options(vord_mex_api INTERFACE "SHELL:-idirafter ${OCTAVE_INCLUDE_DIR}")
  include(${PROJECT_SOURCE_DIR}/cmake/OctaveLinkCheck.cmake)
elseif(VORD_MEX_HOST STREQUAL "matlab")
  # Modules are made by FindMatlab's matlab_add_mex (vord_add_matlab_module).
  include(${PROJECT_SOURCE_DIR}/matlab/VordMatlab.cmake)
else()
  message(FATAL_ERROR "VORD_MEX_HOST must be stub, octave or matlab")
endif()
target_include_directories(vord_mex_api INTERFACE ${PROJECT_SOURCE_DIR}/frame)

set(VORD_ALL_MODULES "" CACHE INTERNAL "")

function(vord_add_module name)
  if(VORD_MEX_HOST STREQUAL "matlab")
    vord_add_matlab_module(${name})
    return()
  endif()
  add_library(${name} MODULE ${name}.cpp)
  target_link_libraries(${name} PRIVATE wfdb vord_mex_api)
  target_link_options(${name} PRIVATE
    "-Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/mexfunction.map")
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    SUFFIX "${VORD_MEX_SUFFIX}"
    LIBRARY_OUTPUT_DIRECTORY ${VORD_MEX_OUTPUT_DIRECTORY}
    BUILD_RPATH "\$ORIGIN/../lib"
    INSTALL_RPATH "\$ORIGIN/../lib")
  # The help text (and Octave tests) of a module sit beside its MEX file.
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name}.m)
    configure_file(${CMAKE_CURRENT_SOURCE_DIR}/${name}.m ${VORD_MEX_OUTPUT_DIRECTORY}/${name}.m COPYONLY)
  endif()
  set(VORD_ALL_MODULES ${VORD_ALL_MODULES} ${name} CACHE INTERNAL "")
endfunction()
