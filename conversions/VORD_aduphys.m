% VORD_ADUPHYS  Convert ADC units to physical units.
%
%   P = VORD_aduphys(S, V)
%
%   P(i) = (V(i) - baseline) / gain, with each V(i) truncated toward zero
%   to an integer sample value first.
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
%   See also VORD_physadu, VORD_adumuv, VORD_muvadu, VORD_isigopen.

%!test
%! VORD_wfdbquit();
%! assert(VORD_aduphys(0, 100), 0.5);
%! assert(VORD_aduphys(0, [100 200; -200 10.7]), [0.5 1; -1 0.05]);
%! assert(VORD_aduphys(1.9, [100; -10.7]), [0.5; -0.05]);
%! assert(size(VORD_aduphys(0, zeros(0, 5))), [0 5]);
%! assert(VORD_aduphys(0, 100, 'ignored'), 0.5);
%! assert(VORD_aduphys(0, [200+5i 400]), [1 2]);
%!error <needs a signal number and an array of values> VORD_aduphys(0)
%!error <The values must be a double array.> VORD_aduphys(0, int32(5))
%!error <The values must not be sparse.> VORD_aduphys(0, sparse([1; 0; 2]))
%!error <The signal number must be a double.> VORD_aduphys('0', 5)
%!error <The signal number must not be empty.> VORD_aduphys([], 5)
