# Lays out the Octave package in STAGE/vord and packs it into TARBALL.
# Run by the octave_package target (cmake -P) with ROOT, STAGE, MANIFEST,
# VERSION, DATE and TARBALL set.
set(pkg ${STAGE}/vord)
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${pkg}/inst ${pkg}/src/modules ${pkg}/src/help ${pkg}/src/frame
                    ${pkg}/src/wfdb/src ${pkg}/src/wfdb/include/wfdb)

set(VORD_PACKAGE_VERSION ${VERSION})
set(VORD_PACKAGE_DATE ${DATE})
configure_file(${ROOT}/packaging/DESCRIPTION.in ${pkg}/DESCRIPTION @ONLY)
file(COPY ${ROOT}/packaging/INDEX ${ROOT}/packaging/COPYING DESTINATION ${pkg})
file(COPY ${ROOT}/packaging/src/Makefile ${ROOT}/cmake/mexfunction.map DESTINATION ${pkg}/src)
file(COPY ${ROOT}/matlab/Contents.m DESTINATION ${pkg}/src/help)

file(GLOB lib_files ${ROOT}/wfdb/src/*.cpp ${ROOT}/wfdb/src/*.hpp)
file(COPY ${lib_files} DESTINATION ${pkg}/src/wfdb/src)
file(GLOB headers ${ROOT}/wfdb/include/wfdb/*.h)
file(COPY ${headers} DESTINATION ${pkg}/src/wfdb/include/wfdb)
file(GLOB frame_files ${ROOT}/frame/*)
file(COPY ${frame_files} DESTINATION ${pkg}/src/frame)

file(STRINGS ${MANIFEST} entries)
foreach(entry ${entries})
  string(REGEX MATCH "^([a-z]+) (.*)$" _ "${entry}")
  if(CMAKE_MATCH_1 STREQUAL "module")
    file(COPY ${CMAKE_MATCH_2} DESTINATION ${pkg}/src/modules)
  elseif(CMAKE_MATCH_1 STREQUAL "help")
    file(COPY ${CMAKE_MATCH_2} DESTINATION ${pkg}/src/help)
  elseif(CMAKE_MATCH_1 STREQUAL "inst")
    file(COPY ${CMAKE_MATCH_2} DESTINATION ${pkg}/inst)
  elseif(CMAKE_MATCH_1 STREQUAL "private")
    file(COPY ${CMAKE_MATCH_2} DESTINATION ${pkg}/inst/private)
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -E tar czf ${TARBALL} vord
                WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "packing ${TARBALL} failed")
endif()
