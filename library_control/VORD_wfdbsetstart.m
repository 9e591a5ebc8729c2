% VORD_WFDBSETSTART  Set the byte offset that the next header writes for a signal file.
%
%   VORD_wfdbsetstart(S, N)
%
%   When S is an open output signal, N becomes the byte offset (prolog size)
%   written for its file by VORD_newheader or VORD_setheader. In every case N
%   is also used by the next header write for signals without an offset of
%   their own. Reading is not affected.
%
%   S is truncated toward zero to an unsigned 32-bit signal number, N to a
%   signed 32-bit integer (3e9 gives -2^31); only the first element of each
%   counts.
%
%   Errors:
%     "Two input arguments required"  unless exactly two inputs are given.
%     "S must be numeric."  when S is a cell or struct array.
%     "S must not be empty."  when S is empty.
%     "N must be numeric."  when N is a cell or struct array.
%     "N must not be empty."  when N is empty.
%
%   See also VORD_wfdbgetstart, VORD_newheader, VORD_setheader.

%!error <Two input arguments required> VORD_wfdbsetstart()
%!error <Two input arguments required> VORD_wfdbsetstart(0)
%!error <Two input arguments required> VORD_wfdbsetstart(0, 1, 2)
%!error <S must be numeric.> VORD_wfdbsetstart({}, 1)

%!test
%! unwind_protect
%!   VORD_wfdbquit();
%!   VORD_setsampfreq(100);
%!   s = struct('fname', 'vsst.dat', 'desc', 'x', 'units', 'mV', 'gain', 200, ...
%!              'initval', 0, 'group', 0, 'fmt', 16, 'spf', 1, 'bsize', 0, ...
%!              'adcres', 12, 'adczero', 0, 'baseline', 0);
%!   VORD_osigfopen(s);
%!   VORD_wfdbsetstart(0, 512.9);
%!   VORD_putvec([1; 2]);
%!   VORD_newheader('vsst');
%!   VORD_wfdbquit();
%!   text = fileread('vsst.hea');
%!   assert(! isempty(strfind(text, 'vsst.dat 16+512 ')), text);
%! unwind_protect_cleanup
%!   VORD_wfdbquit();
%!   delete('vsst.hea', 'vsst.dat');
%! end_unwind_protect
