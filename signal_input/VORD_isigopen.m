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
%!error <Failure: incorrect header file format>
%! f = fopen('vordisigbad.hea', 'w');
%! fprintf(f, 'vordisigbad 1 250 -5\nvordisigbad.dat 16\n');
%! fclose(f);
%! VORD_isigopen('vordisigbad');
%!test
%! % A record written here: two signals in one file, then a third in another.
%! f = fopen('vordisig.hea', 'w');
%! fprintf(f, 'vordisig 3 250 2\n');
%! fprintf(f, 'vordisig.dat 16 100(-3)/uV 12 5 7 1234 0 first\n');
%! fprintf(f, 'vordisig.dat 16 200.25 10 0 -2 -77 0 second\n');
%! fprintf(f, 'vordisig2.dat 16 200 12 0 0 0 0\n');
%! fclose(f);
%! f = fopen('vordisig.dat', 'w'); fwrite(f, [7 -2 8 -1], 'int16'); fclose(f);
%! f = fopen('vordisig2.dat', 'w'); fwrite(f, [0 0], 'int16'); fclose(f);
%! s = VORD_isigopen('vordisig');
%! assert(size(s), [3 1]);
%! assert(fieldnames(s)', {'fname', 'desc', 'units', 'gain', 'initval', 'group', ...
%!   'fmt', 'spf', 'bsize', 'adcres', 'adczero', 'baseline', 'nsamp', 'cksum'});
%! assert({s.fname}, {'vordisig.dat', 'vordisig.dat', 'vordisig2.dat'});
%! assert({s.desc}, {'first', 'second', 'record vordisig, signal 2'});
%! assert(s(1).units, 'uV');
%! assert(isempty(s(2).units));
%! assert([s.gain], [100 200.25 200]);
%! assert([s.baseline], [-3 0 0]);
%! assert([s.initval], [7 -2 0]);
%! assert([s.cksum], [1234 -77 0]);
%! assert([s.group], [0 0 1]);
%! assert([s.nsamp], [2 2 2]);
%! VORD_wfdbquit();
%!test
%! % The struct is returned also when no output is asked for.
%! f = fopen('vordisig0.hea', 'w'); fprintf(f, 'vordisig0 0 250\n'); fclose(f);
%! VORD_isigopen('vordisig0');
%! assert(isstruct(ans));
%! assert(size(ans), [0 1]);
%! assert(numel(fieldnames(ans)), 14);
%!test
%! if isempty(getenv('VORD_SHARED_RECORDS')), return; end
%! s = VORD_isigopen('100s');
%! assert(size(s), [2 1]);
%! assert({s.fname}, {'100s.dat', '100s.dat'});
%! assert({s.desc}, {'MLII', 'V5'});
%! assert([s.fmt; s.gain; s.adcres; s.adczero; s.initval; s.cksum], ...
%!   [212 212; 200 200; 11 11; 1024 1024; 995 1011; 21537 -3962]);
%! VORD_wfdbquit();
