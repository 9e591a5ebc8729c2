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

%!error <RECORD must be a string.> VORD_sampfreq(1)
%!error <Failure: unable to read header file> VORD_sampfreq('no-such-record-anywhere')
%!test
%! assert(VORD_sampfreq('100s'), 360);
%! assert(VORD_sampfreq(), 360);
%! VORD_wfdbquit();
