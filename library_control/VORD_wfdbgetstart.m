% VORD_WFDBGETSTART  Byte offset of an open input signal's samples in its file.
%
%   N = VORD_wfdbgetstart(S)
%
%   N is the number of bytes (the prolog) before sample 0 in the file of open
%   input signal S, as the header gives it. For S = 0 with no signals open it
%   is the first signal's offset in the last header read; otherwise 0 when S
%   is not an open input signal.
%
%   S is truncated toward zero to an unsigned 32-bit signal number; only its
%   first element counts.
%
%   Errors:
%     "One input argument required"  unless exactly one input is given.
%     "S must be numeric."  when S is a cell or struct array.
%     "S must not be empty."  when S is empty.
%
%   See also VORD_wfdbsetstart, VORD_wfdbgetskew, VORD_isigopen.

%!function write_fixture()
%!  fid = fopen('vst.hea', 'w');
%!  fprintf(fid, 'vst 2 100 4\r\nvst0.dat 16+6 200 12 0 0\r\nvst1.dat 16+512 200 12 0 0\r\n');
%!  fclose(fid);
%!  fid = fopen('vst0.dat', 'w');
%!  fwrite(fid, zeros(1, 6), 'uint8'); fwrite(fid, [1 2 3 4], 'int16', 0, 'ieee-le');
%!  fclose(fid);
%!  fid = fopen('vst1.dat', 'w');
%!  fwrite(fid, zeros(1, 512), 'uint8'); fwrite(fid, [5 6 7 8], 'int16', 0, 'ieee-le');
%!  fclose(fid);
%!endfunction

%!error <One input argument required> VORD_wfdbgetstart()
%!error <One input argument required> VORD_wfdbgetstart(1, 2)
%!error <S must be numeric.> VORD_wfdbgetstart({1})

%!test
%! % The current folder is in the WFDB path of the test run.
%! write_fixture();
%! unwind_protect
%!   VORD_wfdbquit();
%!   VORD_isigopen('vst');
%!   assert(VORD_wfdbgetstart(0), 6);
%!   assert(VORD_wfdbgetstart(1), 512);
%!   assert(VORD_wfdbgetstart(1.7), 512);
%!   assert(VORD_wfdbgetstart(2), 0);
%!   assert(VORD_getvec(2, 2), [1 5; 2 6]);
%! unwind_protect_cleanup
%!   VORD_wfdbquit();
%!   delete('vst.hea', 'vst0.dat', 'vst1.dat');
%! end_unwind_protect
