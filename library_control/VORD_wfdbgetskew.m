% VORD_WFDBGETSKEW  Skew of an open input signal, in frames.
%
%   K = VORD_wfdbgetskew(S)
%
%   K is the skew of open input signal S (numbered from 0) as its header gives
%   it, converted to frames: reading delivers frame n of S from its stored
%   frame n + K. K is 0 when S is not an open input signal.
%
%   S is truncated toward zero to an unsigned 32-bit signal number (-1 is
%   2^32 - 1, NaN is 0); only its first element counts.
%
%   Errors:
%     "One input argument required"  unless exactly one input is given.
%     "S must be numeric."  when S is a cell or struct array.
%     "S must not be empty."  when S is empty.
%
%   See also VORD_wfdbsetskew, VORD_wfdbgetstart, VORD_isigopen.

%!function write_fixture()
%!  % Two signals in two files of format 16: signal 0 with a skew of 3 samples
%!  % and a 6-byte prolog, signal 1 with a 10-byte prolog.
%!  fid = fopen('vsk.hea', 'w');
%!  fprintf(fid, 'vsk 2 100 8\r\nvsk0.dat 16:3+6 200 12 0 0\r\nvsk1.dat 16+10 200 12 0 0\r\n');
%!  fclose(fid);
%!  fid = fopen('vsk0.dat', 'w');
%!  fwrite(fid, zeros(1, 6), 'uint8'); fwrite(fid, 0:10:70, 'int16', 0, 'ieee-le');
%!  fclose(fid);
%!  fid = fopen('vsk1.dat', 'w');
%!  fwrite(fid, zeros(1, 10), 'uint8'); fwrite(fid, 100:107, 'int16', 0, 'ieee-le');
%!  fclose(fid);
%!endfunction

%!error <One input argument required> VORD_wfdbgetskew()
%!error <One input argument required> VORD_wfdbgetskew(0, 1)
%!error <S must not be empty.> VORD_wfdbgetskew([])

%!test
%! % The current folder is in the WFDB path of the test run.
%! write_fixture();
%! unwind_protect
%!   VORD_wfdbquit();
%!   VORD_isigopen('vsk');
%!   assert(VORD_wfdbgetskew(0), 3);
%!   assert(VORD_wfdbgetskew(0.9), 3);
%!   assert(VORD_wfdbgetskew(1), 0);
%!   assert(VORD_wfdbgetskew(2), 0);
%!   assert(VORD_wfdbgetskew(-1), 0);
%!   % Frame 0 of signal 0 is its stored sample 3.
%!   v = VORD_getvec(2, 1);
%!   assert(v, [30 100]);
%! unwind_protect_cleanup
%!   VORD_wfdbquit();
%!   delete('vsk.hea', 'vsk0.dat', 'vsk1.dat');
%! end_unwind_protect
