/* mex.h: MEX interface of the stand-in host (see mexstub.hpp for the
 * stand-in's own controls). Only the standard names are declared: modules
 * built for Octave call the same names, and MATLAB maps them to its sized
 * forms itself.
 */
#ifndef VORD_MEXSTUB_MEX_H
#define VORD_MEXSTUB_MEX_H

#include "matrix.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The entry every module defines. */
void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);

/* Raises an error in the host; never returns. */
#ifdef __cplusplus
[[noreturn]]
#endif
void mexErrMsgTxt(const char *message);
#ifdef __cplusplus
[[noreturn]]
#endif
void mexErrMsgIdAndTxt(const char *id, const char *format, ...);
void mexWarnMsgTxt(const char *message);
int mexPrintf(const char *format, ...);

#ifdef __cplusplus
}
#endif

#endif /* VORD_MEXSTUB_MEX_H */
