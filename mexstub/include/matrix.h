/* matrix.h: MATLAB array interface of the MEX stand-in.
 *
 * Declares, with MATLAB's standard names and types, the array operations that
 * the gateway modules and their tests use. Octave's own mex.h has no matrix.h;
 * code meant for both hosts includes only mex.h.
 */
#ifndef VORD_MEXSTUB_MATRIX_H
#define VORD_MEXSTUB_MATRIX_H

#include <stddef.h>
#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct mxArray_tag mxArray;
typedef size_t mwSize;
typedef size_t mwIndex;
typedef ptrdiff_t mwSignedIndex;
typedef char mxChar; /* 8-bit characters, as in Octave */
typedef bool mxLogical;

typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;

typedef enum {
    mxUNKNOWN_CLASS = 0,
    mxCELL_CLASS,
    mxSTRUCT_CLASS,
    mxLOGICAL_CLASS,
    mxCHAR_CLASS,
    mxVOID_CLASS,
    mxDOUBLE_CLASS,
    mxSINGLE_CLASS,
    mxINT8_CLASS,
    mxUINT8_CLASS,
    mxINT16_CLASS,
    mxUINT16_CLASS,
    mxINT32_CLASS,
    mxUINT32_CLASS,
    mxINT64_CLASS,
    mxUINT64_CLASS,
    mxFUNCTION_CLASS
} mxClassID;

/* Temporaries: reclaimed when the current call ends. */
void *mxCalloc(size_t n, size_t size);
void *mxMalloc(size_t n);
void *mxRealloc(void *ptr, size_t n);
void mxFree(void *ptr);

/* Size and class */
size_t mxGetM(const mxArray *a);
size_t mxGetN(const mxArray *a);
size_t mxGetNumberOfElements(const mxArray *a);
mwSize mxGetNumberOfDimensions(const mxArray *a);
const mwSize *mxGetDimensions(const mxArray *a);
size_t mxGetElementSize(const mxArray *a);
mxClassID mxGetClassID(const mxArray *a);
const char *mxGetClassName(const mxArray *a);
bool mxIsChar(const mxArray *a);
bool mxIsCell(const mxArray *a);
bool mxIsStruct(const mxArray *a);
bool mxIsDouble(const mxArray *a);
bool mxIsSingle(const mxArray *a);
bool mxIsInt32(const mxArray *a);
bool mxIsLogical(const mxArray *a);
bool mxIsNumeric(const mxArray *a);
bool mxIsComplex(const mxArray *a);
bool mxIsEmpty(const mxArray *a);
bool mxIsSparse(const mxArray *a);

/* Data */
double *mxGetPr(const mxArray *a);
double *mxGetPi(const mxArray *a);
void *mxGetData(const mxArray *a);
void *mxGetImagData(const mxArray *a);
double mxGetScalar(const mxArray *a);
int mxGetString(const mxArray *a, char *buffer, mwSize size);
char *mxArrayToString(const mxArray *a);

/* Creation and destruction */
mxArray *mxCreateDoubleScalar(double value);
mxArray *mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity complexity);
mxArray *mxCreateNumericMatrix(mwSize m, mwSize n, mxClassID cls, mxComplexity complexity);
mxArray *mxCreateNumericArray(mwSize ndim, const mwSize *dims, mxClassID cls, mxComplexity complexity);
mxArray *mxCreateLogicalScalar(mxLogical value);
/* A sparse double matrix with room for nzmax nonzeros, all zero; its data
 * (mxGetPr) holds the nonzeros only. */
mxArray *mxCreateSparse(mwSize m, mwSize n, mwSize nzmax, mxComplexity complexity);
mxArray *mxCreateString(const char *text);
mxArray *mxCreateCharArray(mwSize ndim, const mwSize *dims);
mxArray *mxCreateCharMatrixFromStrings(mwSize m, const char **rows);
mxArray *mxCreateCellMatrix(mwSize m, mwSize n);
mxArray *mxCreateStructMatrix(mwSize m, mwSize n, int nfields, const char **fieldnames);
mxArray *mxDuplicateArray(const mxArray *a);
void mxDestroyArray(mxArray *a);

/* Cells and structs */
mxArray *mxGetCell(const mxArray *cell, mwIndex index);
void mxSetCell(mxArray *cell, mwIndex index, mxArray *value);
int mxGetNumberOfFields(const mxArray *s);
const char *mxGetFieldNameByNumber(const mxArray *s, int number);
int mxGetFieldNumber(const mxArray *s, const char *name);
mxArray *mxGetField(const mxArray *s, mwIndex index, const char *name);
void mxSetField(mxArray *s, mwIndex index, const char *name, mxArray *value);
mxArray *mxGetFieldByNumber(const mxArray *s, mwIndex index, int number);
void mxSetFieldByNumber(mxArray *s, mwIndex index, int number, mxArray *value);

#ifdef __cplusplus
}
#endif

#endif /* VORD_MEXSTUB_MATRIX_H */
