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

# The WFDB library the modules link: ours, or one installed on the system
# (-DVORD_INSTALLED_WFDB=ON, looked for under WFDB_ROOT and the usual places).
# The modules use only the library's public C interface.
option(VORD_INSTALLED_WFDB "Link the modules against an installed WFDB library instead of ours" OFF)
if(VORD_INSTALLED_WFDB)
  find_path(WFDB_INSTALLED_INCLUDE_DIR wfdb/wfdb.h HINTS ${WFDB_ROOT}/include REQUIRED NO_CMAKE_PATH)
  find_library(WFDB_INSTALLED_LIBRARY wfdb HINTS ${WFDB_ROOT}/lib REQUIRED NO_CMAKE_PATH)
  get_filename_component(WFDB_INSTALLED_LIBRARY_DIR ${WFDB_INSTALLED_LIBRARY} DIRECTORY)
  # Our extensions' header (weak declarations, null over that library) from
  # a folder of its own, searched after the installed headers: that
  # library's wfdb.h is the one the modules see.
  set(_vord_extensions_dir ${CMAKE_BINARY_DIR}/vord_extensions/include)
  configure_file(${PROJECT_SOURCE_DIR}/wfdb/include/wfdb/vord_extensions.h
                 ${_vord_extensions_dir}/wfdb/vord_extensions.h COPYONLY)
  add_library(vord_wfdb INTERFACE)
  target_include_directories(vord_wfdb INTERFACE ${WFDB_INSTALLED_INCLUDE_DIR} ${_vord_extensions_dir})
  target_link_libraries(vord_wfdb INTERFACE ${WFDB_INSTALLED_LIBRARY})
  set(VORD_MODULE_RPATH ${WFDB_INSTALLED_LIBRARY_DIR})
  message(STATUS "Modules link the installed WFDB library ${WFDB_INSTALLED_LIBRARY}")
else()
  add_library(vord_wfdb ALIAS wfdb)
  set(VORD_MODULE_RPATH "\$ORIGIN/../lib")
endif()

set(VORD_ALL_MODULES "" CACHE INTERNAL "")

function(vord_add_module name)
  if(VORD_MEX_HOST STREQUAL "matlab")
    vord_add_matlab_module(${name})
    return()
  endif()
  add_library(${name} MODULE ${name}.cpp)
  target_link_libraries(${name} PRIVATE vord_wfdb vord_mex_api)
  target_link_options(${name} PRIVATE
    "-Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/mexfunction.map")
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    SUFFIX "${VORD_MEX_SUFFIX}"
    LIBRARY_OUTPUT_DIRECTORY ${VORD_MEX_OUTPUT_DIRECTORY}
    BUILD_RPATH "${VORD_MODULE_RPATH}"
    INSTALL_RPATH "${VORD_MODULE_RPATH}")
  # The help text (and Octave tests) of a module sit beside its MEX file.
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name}.m)
    configure_file(${CMAKE_CURRENT_SOURCE_DIR}/${name}.m ${VORD_MEX_OUTPUT_DIRECTORY}/${name}.m COPYONLY)
  endif()
  set(VORD_ALL_MODULES ${VORD_ALL_MODULES} ${name} CACHE INTERNAL "")
endfunction()
