% VORD_PHYSADU  Convert physical units to ADC units.
%
%   A = VORD_physadu(S, V)
%
%   A(i) = round(V(i) * gain) + baseline (halves rounded away from zero),
%   V(i) passed unchanged.
%
%   S is the library's signal number (no offset: 0 is the first signal),
%   given as a double; its first element is used, truncated toward zero.
%   The conversion uses the gain and baseline of input signal S of the open
%   record (a gain of 0 counts as 200); when S is not an open input signal,
%   gain 200 and baseline 0. Output signals are never consulted.
%   Elements of V are taken column by column (real parts only); the result
%   has the size of V. An empty V gives an empty result of the same size.
%
%   Errors: fewer than two inputs, a signal number that is empty or not a
%   double, or values that are not a full double array are refused before the
%   library is called. Inputs after the second are ignored.
%
%   See also VORD_aduphys, VORD_adumuv, VORD_muvadu, VORD_isigopen.

%!test
%! VORD_wfdbquit();
%! assert(VORD_physadu(0, 0.5), 100);
%! assert(VORD_physadu(0, [-0.0025 0.0025 0.00249]), [-1 1 0]);
%! assert(VORD_physadu(-1, [1; 2]), [200; 400]);
%! assert(VORD_physadu(0, [1e10 -1e10]), [-2147483648 -2147483648]);
%! assert(size(VORD_physadu(0, [])), [0 0]);
%!error <needs a signal number and an array of values> VORD_physadu()
%!error <The values must be a double array.> VORD_physadu(0, single(1))
%!error <The values must not be sparse.> VORD_physadu(0, sparse([1; 0; 2]))
