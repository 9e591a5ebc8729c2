% VORD_ADUMUV  Convert ADC units to microvolts.
%
%   U = VORD_adumuv(S, V)
%
%   U(i) = round(V(i) * 1000 / gain), with each V(i) truncated toward zero
%   to an integer sample value first. The baseline is not subtracted; the
%   physical unit is taken to be the millivolt.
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
%   See also VORD_muvadu, VORD_aduphys, VORD_physadu, VORD_isigopen.

%!test
%! VORD_wfdbquit();
%! assert(VORD_adumuv(0, 100), 500);
%! assert(VORD_adumuv(0, [1 -1; 10.7 -10.7]), [5 -5; 50 -50]);
%! assert(VORD_adumuv(0, 2147483647), -2147483648);
%!error <needs a signal number and an array of values> VORD_adumuv(1)
%!error <The values must be a double array.> VORD_adumuv(0, true)
%!error <The values must not be sparse.> VORD_adumuv(0, sparse([1; 0; 2]))
