# MATLAB modules (VORD_MEX_HOST=matlab), made by FindMatlab's matlab_add_mex:
# MATLAB's own export map and MEX suffix (.mexa64 on Linux), the 32-bit
# compatible array API (MX_COMPAT_32, as `mex -compatibleArrayDims`), our
# library through an $ORIGIN-relative RPATH. Used only when MATLAB is found.
find_package(Matlab COMPONENTS MX_LIBRARY)
if(NOT Matlab_FOUND)
  message(FATAL_ERROR "VORD_MEX_HOST=matlab, but no MATLAB was found: set Matlab_ROOT_DIR to its folder")
endif()

function(vord_add_matlab_module name)
  set(help "")
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name}.m)
    set(help DOCUMENTATION ${CMAKE_CURRENT_SOURCE_DIR}/${name}.m)   # copied beside the module
  endif()
  matlab_add_mex(NAME ${name} MODULE R2017b SRC ${name}.cpp LINK_TO vord_wfdb ${help})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/frame)
  target_compile_definitions(${name} PRIVATE MX_COMPAT_32)
  set_target_properties(${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${VORD_MEX_OUTPUT_DIRECTORY}
    BUILD_RPATH "\$ORIGIN/../lib"
    INSTALL_RPATH "\$ORIGIN/../lib")
  set(VORD_ALL_MODULES ${VORD_ALL_MODULES} ${name} CACHE INTERNAL "")
endfunction()
