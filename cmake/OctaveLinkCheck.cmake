# Octave modules: the mx*/mex* functions resolve from the running Octave, so a
# name Octave lacks (an _700 variant, say) would show only when the module
# loads. Linking against Octave's libraries with --no-undefined makes it a
# link error instead; Octave has these libraries loaded already, so the
# modules' extra dependencies on them cost nothing at load time.
execute_process(COMMAND ${MKOCTFILE} -p OCTLIBDIR
                OUTPUT_VARIABLE OCTAVE_LIB_DIR OUTPUT_STRIP_TRAILING_WHITESPACE)
find_library(OCTAVE_OCTINTERP_LIBRARY octinterp HINTS ${OCTAVE_LIB_DIR} NO_DEFAULT_PATH)
find_library(OCTAVE_OCTAVE_LIBRARY octave HINTS ${OCTAVE_LIB_DIR} NO_DEFAULT_PATH)
if(OCTAVE_OCTINTERP_LIBRARY AND OCTAVE_OCTAVE_LIBRARY)
  target_link_libraries(vord_mex_api INTERFACE ${OCTAVE_OCTINTERP_LIBRARY} ${OCTAVE_OCTAVE_LIBRARY})
  target_link_options(vord_mex_api INTERFACE "-Wl,--no-undefined")
else()
  message(STATUS "Octave's libraries not found in ${OCTAVE_LIB_DIR}: modules are linked without the undefined-symbol check")
endif()
