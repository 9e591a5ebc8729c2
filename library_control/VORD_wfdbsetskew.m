% VORD_WFDBSETSKEW  Set the skew that the next header writes for an output signal.
%
%   VORD_wfdbsetskew(S, K)
%
%   Sets the skew of open output signal S to K frames; VORD_newheader and
%   VORD_setheader then write it (as K times the signal's samples per frame).
%   Ignored when S is not an open output signal. Reading is not affected.
%
%   S is truncated toward zero to an unsigned 32-bit signal number, K to a
%   signed 32-bit integer (values out of range give -2^31); only the first
%   element of each counts.
%
%   Errors:
%     "Two input arguments required"  unless exactly two inputs are given.
%     "S must be numeric."  when S is a cell or struct array.
%     "S must not be empty."  when S is empty.
%     "K must be numeric."  when K is a cell or struct array.
%     "K must not be empty."  when K is empty.
%
%   See also VORD_wfdbgetskew, VORD_newheader, VORD_setheader.

%!error <Two input arguments required> VORD_wfdbsetskew()
%!error <Two input arguments required> VORD_wfdbsetskew(0)
%!error <Two input arguments required> VORD_wfdbsetskew(0, 1, 2)
%!error <K must not be empty.> VORD_wfdbsetskew(0, [])

%!test
%! % No output signal open: ignored.
%! VORD_wfdbquit();
%! VORD_wfdbsetskew(0, 5);

%!test
%! unwind_protect
%!   VORD_wfdbquit();
%!   VORD_setsampfreq(100);
%!   s = struct('fname', 'vss.dat', 'desc', 'x', 'units', 'mV', 'gain', 200, ...
%!              'initval', 0, 'group', 0, 'fmt', 16, 'spf', 1, 'bsize', 0, ...
%!              'adcres', 12, 'adczero', 0, 'baseline', 0);
%!   VORD_osigfopen(s);
%!   VORD_wfdbsetskew(0, 3.9);
%!   VORD_putvec([1; 2; 3]);
%!   VORD_newheader('vss');
%!   VORD_wfdbquit();
%!   text = fileread('vss.hea');
%!   assert(! isempty(strfind(text, 'vss.dat 16:3 ')), text);
%! unwind_protect_cleanup
%!   VORD_wfdbquit();
%!   delete('vss.hea', 'vss.dat');
%! end_unwind_protect
