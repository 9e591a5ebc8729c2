# Contents.m beside the modules, and the target octave_package: a tarball
# that Octave's `pkg install` builds with mkoctfile (packaging/src/Makefile).
# Included after every module has been added (VORD_ALL_MODULES is complete).

configure_file(${PROJECT_SOURCE_DIR}/matlab/Contents.m ${VORD_MEX_OUTPUT_DIRECTORY}/Contents.m COPYONLY)

set(VORD_PACKAGE_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0")
set(VORD_OCTAVE_PACKAGE ${CMAKE_BINARY_DIR}/vord-${VORD_PACKAGE_VERSION}.tar.gz)

# The files that go into the package, as a list the staging script reads.
set(_vord_manifest "")
set(_vord_module_dirs "")
set(_vord_module_files "")
foreach(module ${VORD_ALL_MODULES})
  get_target_property(_dir ${module} SOURCE_DIR)
  list(APPEND _vord_module_dirs ${_dir})
  list(APPEND _vord_manifest "module ${_dir}/${module}.cpp")
  list(APPEND _vord_module_files ${_dir}/${module}.cpp)
  if(EXISTS ${_dir}/${module}.m)
    list(APPEND _vord_manifest "help ${_dir}/${module}.m")
    list(APPEND _vord_module_files ${_dir}/${module}.m)
  endif()
endforeach()
# Headers that the modules of a subsystem share sit beside them.
list(REMOVE_DUPLICATES _vord_module_dirs)
foreach(_dir ${_vord_module_dirs})
  file(GLOB _headers CONFIGURE_DEPENDS ${_dir}/*.h ${_dir}/*.hpp)
  foreach(_header ${_headers})
    list(APPEND _vord_manifest "module ${_header}")
    list(APPEND _vord_module_files ${_header})
  endforeach()
endforeach()
# The high-level layer's functions: plain .m files of the package.
file(GLOB _vord_layer CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/highlevel/*.m)
file(GLOB _vord_layer_private CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/highlevel/private/*.m)
foreach(_file ${_vord_layer})
  list(APPEND _vord_manifest "inst ${_file}")
endforeach()
foreach(_file ${_vord_layer_private})
  list(APPEND _vord_manifest "private ${_file}")
endforeach()
list(APPEND _vord_module_files ${_vord_layer} ${_vord_layer_private})
string(REPLACE ";" "\n" _vord_manifest "${_vord_manifest}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/octave_package_manifest.txt CONTENT "${_vord_manifest}\n" @ONLY)

file(GLOB _vord_package_inputs LIST_DIRECTORIES false CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/wfdb/src/*.cpp ${PROJECT_SOURCE_DIR}/wfdb/src/*.hpp
  ${PROJECT_SOURCE_DIR}/wfdb/include/wfdb/*.h ${PROJECT_SOURCE_DIR}/frame/*
  ${PROJECT_SOURCE_DIR}/packaging/* ${PROJECT_SOURCE_DIR}/packaging/src/*)

string(TIMESTAMP _vord_date "%Y-%m-%d" UTC)
add_custom_command(
  OUTPUT ${VORD_OCTAVE_PACKAGE}
  COMMAND ${CMAKE_COMMAND}
          -DROOT=${PROJECT_SOURCE_DIR}
          -DSTAGE=${CMAKE_BINARY_DIR}/octave_package
          -DMANIFEST=${CMAKE_BINARY_DIR}/octave_package_manifest.txt
          -DVERSION=${VORD_PACKAGE_VERSION}
          -DDATE=${_vord_date}
          -DTARBALL=${VORD_OCTAVE_PACKAGE}
          -P ${PROJECT_SOURCE_DIR}/cmake/OctavePackageStage.cmake
  DEPENDS ${_vord_package_inputs} ${_vord_module_files} ${CMAKE_BINARY_DIR}/octave_package_manifest.txt
          ${PROJECT_SOURCE_DIR}/cmake/OctavePackageStage.cmake
          ${PROJECT_SOURCE_DIR}/cmake/mexfunction.map ${PROJECT_SOURCE_DIR}/matlab/Contents.m
  COMMENT "Octave package ${VORD_OCTAVE_PACKAGE}"
  VERBATIM)
add_custom_target(octave_package DEPENDS ${VORD_OCTAVE_PACKAGE})

# cmake --install: PREFIX/lib holds the library, PREFIX/mex the modules, their
# help files and Contents.m (the modules' RPATH is $ORIGIN/../lib), so that
# addpath('PREFIX/mex') is all a MATLAB or Octave user needs.
install(TARGETS wfdb LIBRARY DESTINATION lib)
if(VORD_ALL_MODULES)
  install(TARGETS ${VORD_ALL_MODULES} LIBRARY DESTINATION mex)
endif()
foreach(module ${VORD_ALL_MODULES})
  get_target_property(_dir ${module} SOURCE_DIR)
  if(EXISTS ${_dir}/${module}.m)
    install(FILES ${_dir}/${module}.m DESTINATION mex)
  endif()
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/matlab/Contents.m DESTINATION mex)
# The high-level layer beside the modules it calls.
install(FILES ${_vord_layer} DESTINATION mex)
install(FILES ${_vord_layer_private} DESTINATION mex/private)
