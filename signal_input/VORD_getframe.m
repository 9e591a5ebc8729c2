% VORD_GETFRAME  Read frames of the open input signals.
%
%   A = VORD_getframe(FRAMESIZE)
%   A = VORD_getframe(FRAMESIZE, COUNT)
%   A = VORD_getframe(FRAMESIZE, COUNT, TIME)
%
%   Reads frames (every sample of every open signal in one frame interval:
%   spf values for a signal with spf samples per frame) with the library's
%   getframe. With FRAMESIZE alone, every frame of the record is read from
%   frame 0 (counted with getframe, so also in high-resolution mode); a read
%   that fails on the way raises its error as with COUNT, never a shorter
%   matrix, whatever was read or sought before and in every mode (checked
%   as on a freshly opened record). With COUNT, COUNT frames are read from the current
%   position; with TIME as well, the input is first positioned at TIME (a
%   positioning failure is not reported).
%
%   Inputs:
%     FRAMESIZE  values per frame: the width of A (the sum of the spf fields
%                of the struct VORD_isigopen returned)
%     COUNT      number of frames to read (truncated toward zero)
%     TIME       sample number to start from (truncated toward zero; times
%                have 64 bits: samples at and beyond 2^31 are read as given)
%
%   Output:
%     A          COUNT-by-FRAMESIZE double matrix, one frame per row.
%
%   Errors:
%     'At least one input argument.'              no input
%     'Too many input arguments'                  more than three inputs
%     'Failure: checksum error'                   a checksum mismatch was read
%     'Failure: unexpected physical end of file'  a signal file is too short
%     'Unexpected Failure'                        any other failure, end of
%                                                 data included (its code is
%                                                 printed first as "Error code: N")
%     'No input signals are open.'                refused before any read, as
%     'FRAMESIZE is larger than the N samples of a frame.'
%                                                 (columns beyond one read would
%                                                 hold no samples)
%     'COUNT is too large: the matrix cannot be made.'
%     'The first argument is too large: the matrix cannot be made.'
%     'TIME is out of range: ...'                 a TIME no sample number can
%                                                 be (NaN, Inf, 2^63 or more)
%     'FRAMESIZE must be numeric.'                likewise COUNT and TIME;
%     'FRAMESIZE must not be empty.'              checked before the library
%     'FRAMESIZE must not be sparse.'             is called
%
%   See also VORD_isigopen, VORD_getvec, VORD_isigsettime.

%!function X = write_record(name)
%!  % Two signals, six frames, format 16 at 100 Hz, written byte by byte.
%!  X = [10 -1; -20 0; 300 1; -4000 2; 32767 -32767; 7 1000];
%!  f = fopen([name '.dat'], 'w');
%!  fwrite(f, X.', 'int16', 0, 'ieee-le');
%!  fclose(f);
%!  f = fopen([name '.hea'], 'w');
%!  fprintf(f, '%s 2 100 6\r\n%s.dat 16 200 16 0 10\r\n%s.dat 16 200 16 0 -1\r\n', name, name, name);
%!  fclose(f);
%!endfunction
%!error <At least one input argument.> VORD_getframe()
%!error <Too many input arguments> VORD_getframe(1, 2, 3, 4)
%!test
%! X = write_record('gf');
%! S = VORD_isigopen('gf');
%! assert(VORD_getframe(2), X);
%! assert(VORD_getframe(2, 2, 4), X(5:6, :));
%! VORD_wfdbquit();
%!test
%! % Two signals at spf 2 and 1: whole frames also in high-resolution mode,
%! % where a frame gives two sample vectors.
%! f = fopen('gfh.dat', 'w'); fwrite(f, 1:9, 'int16', 0, 'ieee-le'); fclose(f);
%! f = fopen('gfh.hea', 'w');
%! fprintf(f, 'gfh 2 100 3\r\ngfh.dat 16x2 200 12 0 0\r\ngfh.dat 16 200 12 0 0\r\n');
%! fclose(f);
%! unwind_protect
%!   VORD_setgvmode('WFDB_HIGHRES');
%!   S = VORD_isigopen('gfh');
%!   assert(VORD_getframe(3), [1 2 3; 4 5 6; 7 8 9]);
%! unwind_protect_cleanup
%!   VORD_wfdbquit();
%!   VORD_setgvmode('WFDB_LOWRES');
%! end_unwind_protect
