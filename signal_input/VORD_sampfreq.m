% VORD_SAMPFREQ  Sampling frequency of a record.
%
%   F = VORD_sampfreq(RECORD)
%   F = VORD_sampfreq()
%
%   Returns the sampling frequency (Hz) of record RECORD, read from its
%   header, or, with no input (or two or more, which are ignored), of the
%   library's current record (0 when there is none). In high-resolution mode
%   the frequency of the fastest signal is returned.
%
%   Errors:
%     'RECORD must be a string.'              RECORD is not a char array
%     'Failure: unable to read header file'   the header cannot be read
%     'Failure: incorrect header file format' the header is malformed
%     'Unknown error'                         any other failure (its code is
%                                             printed first as "Error code: N")
%
%   See also VORD_isigopen, VORD_setsampfreq, VORD_getspf, VORD_setgvmode.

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
%!error <RECORD must be a string.> VORD_sampfreq(1)
%!error <Failure: unable to read header file> VORD_sampfreq('no-such-record-anywhere')
%!test
%! write_record('sf');
%! assert(VORD_sampfreq('sf'), 100);
%! assert(VORD_sampfreq(), 100);
%! VORD_wfdbquit();
%! assert(VORD_sampfreq(), 0);
