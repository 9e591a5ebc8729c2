% VORD_GETINFO  Info strings of a record.
%
%   INFO = VORD_getinfo(RECORD)
%
%   Returns the info strings of record RECORD (the comment lines of its
%   header after the record and signal lines, then the '#' lines of its
%   .info file) as an N-by-1 cell array of strings, in file order; a record
%   without info strings gives '' (an empty string, not a cell array).
%
%   Errors:
%     'One input argument required.'   not exactly one input
%     'RECORD must be a string.'       RECORD is not a char array
%
%   See also VORD_putinfo, VORD_sampfreq, VORD_isigopen.

%!error <One input argument required.> VORD_getinfo()
%!error <RECORD must be a string.> VORD_getinfo(3)
%!test
%! f = fopen('gi.hea', 'w');
%! fprintf(f, 'gi 0 100\r\n# one\r\n#two\r\n');
%! fclose(f);
%! C = VORD_getinfo('gi');
%! assert(C, {' one'; 'two'});
%!test
%! f = fopen('gj.hea', 'w');
%! fprintf(f, 'gj 0 100\r\n#only\r\n');
%! fclose(f);
%! assert(VORD_getinfo('gj'), {'only'});
%!test
%! assert(VORD_getinfo('no-such-record-anywhere'), '');
%!testif ; ! isempty (getenv ('VORD_SHARED_RECORDS'))
%! % A multi-segment master header's comment lines are info strings too.
%! assert(size(VORD_getinfo('multi')), [19 1]);
