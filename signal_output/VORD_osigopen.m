% VORD_OSIGOPEN  Open output signals described by a template record's header.
%
%   S = VORD_osigopen(RECORD, NSIG)
%
%   Reads the header of RECORD (found through the WFDB path) and opens its
%   first NSIG signals for writing, creating their signal files in the current
%   folder (truncating existing ones). Open output signals are closed first,
%   unless RECORD starts with '+', which adds the new signals after them.
%   Reading the header sets the record's parameters (frequency, base time,
%   length) as any header read does. The signal files the template names
%   must stay inside the folder the record is written to: an absolute name
%   or a '..' component is refused (VORD_osigfopen takes any name you give).
%   The template's skews and byte offsets are not carried over: they describe
%   the template's own files (a prolog the new files do not have); set a skew
%   for the new record with VORD_wfdbsetskew.
%
%   Inputs:
%     RECORD  record name (char array); a trailing '.hea' is ignored.
%     NSIG    number of signals to open (truncated toward zero).
%   Output:
%     S       NSIG-by-1 signal description struct array (fields fname, desc,
%             units, gain, initval, group, fmt, spf, bsize, adcres, adczero,
%             baseline, nsamp, cksum), one element per opened signal.
%
%   Errors:
%     "Two input arguments required."          unless exactly two inputs.
%     "RECORD must be a string."               RECORD is not a char array.
%     "NSIG must be numeric." / "NSIG must not be empty."
%     "NSIG must be a number of signals from 0 to 1048576."
%     "Failure: incorrect header file format"  the header cannot be parsed.
%     "Failure: unable to read header file"    no such header.
%     "Failure: unable to open output signal(s)"  too few signals in the
%                                              header, a file outside the
%                                              folder, or a file that cannot
%                                              be made.
%     "Unknown error"                          other statuses (printed first).
%     "Number of outputs does not match NSIG"
%
%   See also VORD_osigfopen, VORD_putvec, VORD_newheader, VORD_wfdbquit.

%!error <Two input arguments required.> VORD_osigopen('x')
%!error <Two input arguments required.> VORD_osigopen('x', 1, 2)
%!error <RECORD must be a string.> VORD_osigopen(1, 2)
%!error <NSIG must be a number of signals> VORD_osigopen('x', -1)
%!error <Failure: unable to read header file> VORD_osigopen('vord_no_such_template', 1)

%!test
%! unwind_protect
%!   VORD_wfdbquit();
%!   f = fopen('vosot.hea', 'w');
%!   fprintf(f, 'vosot 2 250\r\nvosot_a.dat 212 100/mV 11 5 7 0 0 first\r\nvosot_b.dat 16x0 50(3) 16 1 -4 0 0\r\n');
%!   fclose(f);
%!   s = VORD_osigopen('vosot', 2.9);
%!   assert(size(s), [2 1]);
%!   assert(fieldnames(s)', {'fname', 'desc', 'units', 'gain', 'initval', 'group', 'fmt', ...
%!                            'spf', 'bsize', 'adcres', 'adczero', 'baseline', 'nsamp', 'cksum'});
%!   assert(s(1).fname, 'vosot_a.dat');
%!   assert(s(1).desc, 'first');
%!   assert(s(1).units, 'mV');
%!   assert([s(1).gain s(1).adcres s(1).adczero s(1).initval s(1).fmt], [100 11 5 7 212]);
%!   assert([s(2).group s(2).spf s(2).baseline s(2).initval s(2).nsamp], [1 1 3 -4 0]);
%!   VORD_putvec([1 2; 3 4]);
%!   VORD_wfdbquit();
%!   f = fopen('vosot_b.dat', 'r'); b = fread(f, Inf, 'uint8')'; fclose(f);
%!   assert(b, [2 0 4 0]);
%! unwind_protect_cleanup
%!   VORD_wfdbquit();
%!   delete('vosot.hea', 'vosot_a.dat', 'vosot_b.dat');
%! end_unwind_protect

%!test
%! unwind_protect
%!   f = fopen('vosot1.hea', 'w'); fprintf(f, 'vosot1 1 250\r\nvosot1.dat 16 200 12 0 0\r\n'); fclose(f);
%!   try
%!     VORD_osigopen('vosot1', 2);
%!     error('no error raised');
%!   catch err
%!     assert(! isempty(strfind(err.message, 'Failure: unable to open output signal(s)')), err.message);
%!   end
%!   s = VORD_osigopen('vosot1', 0);
%!   assert(size(s), [0 1]);
%!   assert(numel(fieldnames(s)), 14);
%! unwind_protect_cleanup
%!   VORD_wfdbquit();
%!   delete('vosot1.hea');
%!   if exist('vosot1.dat', 'file'), delete('vosot1.dat'); end
%! end_unwind_protect
