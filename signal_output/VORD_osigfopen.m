% VORD_OSIGFOPEN  Open output signals described by a signal description struct.
%
%   VORD_osigfopen(S)
%
%   Closes the open output signals (and the open output header), then opens
%   one output signal per element of S, in element order, creating the signal
%   files in the current folder. Signals that share a file stand next to each
%   other with the same fname and group; each new file takes the next group
%   number. The nsamp and cksum fields are ignored (counted anew by
%   VORD_putvec). Descriptions the library refuses are raised, and then no
%   output signal is open. VORD's library also refuses file names a header
%   cannot carry (empty, with blanks, line ends or control characters), one
%   file named by two groups, and a file it has open for reading (the data
%   of the record being read is never truncated).
%
%   Input:
%     S  signal description struct array, any shape, with at least the fields
%        fname, desc, units, gain, initval, group, fmt, spf, bsize, adcres,
%        adczero, baseline. An empty struct array closes the output signals.
%
%   Errors:
%     "VORD_osigfopen needs a signal description struct array."  no input.
%     "S must be a signal description struct array."  S is not a struct.
%     "The signal description has no field '<name>'."  a field is missing.
%     "Field '<name>' of element <i> of the signal description must hold a
%      number."
%     "Failure: incorrect signal description: <message>"  refused by the
%                                            library (its message names the
%                                            signal).
%     "Failure: unable to open output signal(s): <message>"  a file cannot
%                                            be created (read-only folder, a
%                                            file open for reading).
%     "Failure: <message>"                   closing the previous output
%                                            signals lost data (empty S).
%     "Unknown error"                        another status (printed first).
%
%   See also VORD_osigopen, VORD_putvec, VORD_newheader, VORD_setsampfreq.

%!error <needs a signal description struct array> VORD_osigfopen()
%!error <S must be a signal description struct array> VORD_osigfopen(5)
%!error <has no field 'gain'> VORD_osigfopen(struct('fname', 'x.dat', 'desc', 'd', 'units', 'mV'))

%!test
%! unwind_protect
%!   VORD_wfdbquit();
%!   VORD_setcfreq(0);  % left by earlier header reads
%!   s = struct('fname', {'vosf.dat', 'vosf.dat', 'vosfb.dat'}, 'desc', {'a', 'b', 'c'}, ...
%!              'units', 'mV', 'gain', 200, 'initval', 0, 'group', {0, 0, 1}, 'fmt', {212, 212, 16}, ...
%!              'spf', 1, 'bsize', 0, 'adcres', 12, 'adczero', 0, 'baseline', 0, 'nsamp', 99, 'cksum', 99);
%!   VORD_osigfopen(s);
%!   VORD_putvec([-100 0 7; 0 -1 8; 1 1 1]);
%!   VORD_setsampfreq(360);
%!   VORD_newheader('vosf');
%!   VORD_wfdbquit();
%!   VORD_setcfreq(0);  % left by earlier header reads
%!   text = fileread('vosf.hea');
%!   assert(text, ["vosf 3 360 3\r\nvosf.dat 212 200/mV 12 0 -100 -99 0 a\r\n" ...
%!                 "vosf.dat 212 200/mV 12 0 0 0 0 b\r\nvosfb.dat 16 200/mV 12 0 7 16 0 c\r\n"]);
%!   f = fopen('vosf.dat', 'r'); b = fread(f, Inf, 'uint8')'; fclose(f);
%!   assert(b, [hex2dec('9c') hex2dec('0f') 0 0 hex2dec('f0') hex2dec('ff') 1 0 1]);
%! unwind_protect_cleanup
%!   VORD_wfdbquit();
%!   VORD_setcfreq(0);  % left by earlier header reads
%!   delete('vosf.hea', 'vosf.dat', 'vosfb.dat');
%! end_unwind_protect

%!test
%! % A refused description is raised; nothing is created.
%! s = struct('fname', 'vosf2.dat', 'desc', 'a', 'units', 'mV', 'gain', 200, 'initval', 0, ...
%!            'group', 5, 'fmt', 16, 'spf', 1, 'bsize', 0, 'adcres', 12, 'adczero', 0, 'baseline', 0);
%! try
%!   VORD_osigfopen(s);
%!   error('no error raised');
%! catch err
%!   assert(regexprep(err.message, '^VORD_\w+: ', ''), ['Failure: incorrect signal description: ' ...
%!                        'osigfopen: incorrect file name or group for signal 0']);
%! end
%! assert(! exist('vosf2.dat', 'file'));
