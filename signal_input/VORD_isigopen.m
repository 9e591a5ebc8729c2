% VORD_ISIGOPEN  Open the input signals of a WFDB record.
%
%   S = VORD_isigopen(RECORD)
%
%   Opens the input signals of record RECORD (a string, e.g. '100s') for
%   reading and returns their descriptions. The signals stay open for
%   VORD_getvec, VORD_getframe, VORD_isigsettime and the other input modules
%   until another record is opened or VORD_wfdbquit is called.
%
%   Output:
%     S   N-by-1 struct array, one element per signal in the record's order,
%         with the fields fname, desc, units (strings) and gain, initval,
%         group, fmt, spf, bsize, adcres, adczero, baseline, nsamp, cksum
%         (doubles). A record without signals gives a 0-by-1 struct array
%         with the same fields.
%
%   Errors:
%     'One input argument required.'          not exactly one input
%     'RECORD must be a string.'              RECORD is not a char array
%     'Failure: unable to read header file'   the header cannot be found or read
%     'Failure: incorrect header file format' the header is malformed
%     'Unknown error'                         any other failure (its code is
%                                             printed first as "Error code: N")
%
%   See also VORD_getvec, VORD_getframe, VORD_isigsettime, VORD_osigopen,
%   VORD_setheader, VORD_wfdbquit.

%!error <One input argument required.> VORD_isigopen()
%!error <One input argument required.> VORD_isigopen('a', 'b')
%!error <RECORD must be a string.> VORD_isigopen(100)
%!error <Failure: unable to read header file> VORD_isigopen('no-such-record-anywhere')
