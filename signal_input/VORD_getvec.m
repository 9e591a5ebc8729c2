% VORD_GETVEC  Read sample vectors of the open input signals.
%
%   A = VORD_getvec(NSIG)
%   A = VORD_getvec(NSIG, COUNT)
%   A = VORD_getvec(NSIG, COUNT, TIME)
%
%   Reads sample vectors (one value per open input signal) with the
%   library's getvec. With NSIG alone, every vector of the record is read,
%   from sample 0 to the end of the data; a read that fails on the way
%   (a short signal file, a checksum mismatch, a missing segment) raises its
%   error as with COUNT, never a shorter matrix, whatever was read or
%   sought before and in every mode (the lengths and checksums are checked
%   as on a freshly opened record, although the library stops checking them
%   after a seek). With COUNT, COUNT vectors are read from the current input
%   position; with TIME as well, the input is first positioned at sample
%   TIME (a positioning failure is not reported).
%
%   Inputs:
%     NSIG    number of values per vector: the width of A (usually the
%             number of signals VORD_isigopen returned)
%     COUNT   number of vectors to read (truncated toward zero)
%     TIME    sample number to start from (truncated toward zero; times
%             have 64 bits: samples at and beyond 2^31 are read as given)
%
%   Output:
%     A       COUNT-by-NSIG double matrix; row j holds vector j, column k
%             the samples of signal k.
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
%     'NSIG is larger than the N open input signals.'
%                                                 (columns beyond one read would
%                                                 hold no samples)
%     'COUNT is too large: the matrix cannot be made.'
%     'The first argument is too large: the matrix cannot be made.'
%     'TIME is out of range: ...'                 a TIME no sample number can
%                                                 be (NaN, Inf, 2^63 or more)
%     'NSIG must be numeric.'                     likewise COUNT and TIME;
%     'NSIG must not be empty.'                   checked before the library
%     'NSIG must not be sparse.'                  is called
%
%   See also VORD_isigopen, VORD_getframe, VORD_isigsettime, VORD_setgvmode.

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
%!error <At least one input argument.> VORD_getvec()
%!error <Too many input arguments> VORD_getvec(1, 2, 3, 4)
%!error <COUNT must not be empty.> VORD_getvec(2, [])
%!test
%! X = write_record('gv');
%! S = VORD_isigopen('gv');
%! assert(VORD_getvec(2), X);
%! assert(VORD_getvec(2, 3, 2), X(3:5, :));
%! assert(size(VORD_getvec(2, 0)), [0 2]);
%! VORD_wfdbquit();
%!error <Unexpected Failure>
%! write_record('gv');
%! S = VORD_isigopen('gv');
%! VORD_getvec(2, 7, 0);
%!test
%! % A header stating 8 frames over a file of 6: the whole read raises,
%! % also after a read and a seek (which stop the library's length checks).
%! write_record('gv');
%! f = fopen('gvs.hea', 'w');
%! fprintf(f, 'gvs 2 100 8\r\ngv.dat 16 200 16 0 10 0 0\r\ngv.dat 16 200 16 0 -1 0 0\r\n');
%! fclose(f);
%! S = VORD_isigopen('gvs');
%! for before = {'', 'read', 'seek'}
%!   switch before{1}
%!     case 'read', VORD_getvec(2, 1, 0);
%!     case 'seek', VORD_isigsettime(5);
%!   end
%!   message = '';
%!   try
%!     VORD_getvec(2);
%!   catch err
%!     message = err.message;
%!   end
%!   assert(message, 'VORD_getvec: Failure: unexpected physical end of file');
%! end
%! VORD_wfdbquit();
%!test
%! % Segments of 6 frames at 0 and 2^31 + 5 with a gap between, then a gap
%! % past 2^32 + 100: rows beyond 2^31 are read where they are.
%! X = write_record('gv');
%! f = fopen('gvbig.hea', 'w');
%! fprintf(f, 'gvbig/4 2 100 %d\r\ngv 6\r\n~ %d\r\ngv 6\r\n~ %d\r\n', 2^32 + 200, 2^31 - 1, 2^31 + 189);
%! fclose(f);
%! S = VORD_isigopen('gvbig');
%! assert(VORD_getvec(2, 3, 2^31 + 5), X(1:3, :));
%! assert(VORD_getvec(2, 3, 2^31 + 3), [-32768 -32768; -32768 -32768; X(1, :)]);
%! assert(VORD_getvec(2, 2, 2^32 + 100), -32768 * ones(2, 2));
%! VORD_isigsettime(2^31 + 9);
%! assert(VORD_getvec(2, 2), X(5:6, :));
%! VORD_wfdbquit();
%!testif ; ! isempty (getenv ('VORD_SHARED_RECORDS'))
%! % Record 100 of the shared records: 650000 vectors of 2 signals.
%! S = VORD_isigopen('100');
%! A = VORD_getvec(2);
%! assert(size(A), [650000 2]);
%! assert(sum(A), [625781133 640765524]);
%! assert(VORD_getvec(2, 3, 100), A(101:103, :));
%! VORD_wfdbquit();
