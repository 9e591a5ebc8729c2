% VORD_MUVADU  Convert microvolts to ADC units.
%
%   A = VORD_muvadu(S, U)
%
%   A(i) = round(gain * U(i) / 1000), with each U(i) truncated toward zero
%   to an integer first. The baseline is not added; the physical unit is
%   taken to be the millivolt.
%
%   S is the library's signal number (no offset: 0 is the first signal),
%   given as a double; its first element is used, truncated toward zero.
%   The conversion uses the gain and baseline of input signal S of the open
%   record (a gain of 0 counts as 200); when S is not an open input signal,
%   gain 200 and baseline 0. Output signals are never consulted.
%   Elements of U are taken column by column (real parts only); the result
%   has the size of U. An empty U gives an empty result of the same size.
%
%   Errors: fewer than two inputs, a signal number that is empty or not a
%   double, or values that are not a full double array are refused before the
%   library is called. Inputs after the second are ignored.
%
%   See also VORD_adumuv, VORD_aduphys, VORD_physadu, VORD_isigopen.

%!test
%! VORD_wfdbquit();
%! assert(VORD_muvadu(0, 500), 100);
%! assert(VORD_muvadu(0, [-2 -3 3 2]), [0 -1 1 0]);
%! assert(VORD_muvadu(0, 2147483647), 429496729);
%! assert(VORD_muvadu(0, 10.7), 2);
%!error <needs a signal number and an array of values> VORD_muvadu(0)
%!error <The values must be a double array.> VORD_muvadu(0, uint8(3))
%!error <The values must not be sparse.> VORD_muvadu(0, sparse([1; 0; 2]))
