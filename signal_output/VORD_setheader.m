% VORD_SETHEADER  Write a record's header from signal descriptions.
%
%   VORD_setheader(RECORD, S, NSIG)
%
%   Writes RECORD.hea describing the first NSIG elements of S (in element
%   order), with the sampling frequency, counter frequency, base time and date
%   the library holds. Unlike VORD_osigfopen, the nsamp and cksum fields of S
%   are written as given. Typical use: S = VORD_isigopen(OLD), change fields,
%   VORD_setheader(NEW, S, numel(S)). The header stays open for VORD_putinfo.
%   The samples given to VORD_putvec so far are written to their files
%   first.
%
%   The header never states more samples than reached the files: for an
%   element of S that describes the open output signal of the same number
%   (same file name), an nsamp larger than the frames every output signal
%   file holds is lowered to that number, with the checksums of what the
%   files hold (no length, 0, where that cannot be told), when a signal file
%   has refused samples; the failure is then raised at once. The same holds
%   as for VORD_newheader while a FLAC stream holds its last block, and for
%   how the header replaces the old one (a temporary file renamed over it).
%
%   Write failures: samples, headers, info texts and annotations that the
%   library could not write are never reported as written. A failure the call
%   that met it could not raise (the library buffers samples and annotations)
%   is raised at the latest by the next VORD_newheader, VORD_setheader,
%   VORD_wfdbflush, VORD_oannclose or VORD_wfdbquit, as "Failure: <the
%   library's message naming the file>", once. With a WFDB library other than
%   VORD's own, only failures that library returns as a status are raised.
%
%   Inputs:
%     RECORD  record name (a non-char RECORD gives the empty name, refused by
%             the library).
%     S       signal description struct array with all 14 fields.
%     NSIG    number of elements of S to describe (truncated toward zero;
%             negative values wrap and are refused).
%
%   Errors:
%     "VORD_setheader needs RECORD, S and NSIG."  fewer than three inputs.
%     "NSIG must be numeric." / "NSIG must not be empty."
%     "NSIG must be <= length(S)"                 S has fewer elements.
%     "The signal description must be a struct array."  S is not a struct.
%     "The signal description has no field '<name>'."  a field is missing.
%     "Field '<name>' of element <i> of the signal description must hold a
%      number."
%     "No sampling frequency is set: call VORD_setsampfreq before writing a
%      header."                                  nothing written.
%     "Failure: the header was not written: <message>"  the library could not
%                                                 write it.
%     "Failure: <message>"                        a write failure (see above).
%
%   See also VORD_newheader, VORD_putinfo, VORD_isigopen, VORD_setsampfreq.

%!error <needs RECORD, S and NSIG> VORD_setheader('x', struct())
%!error <NSIG must be <= length\(S\)> VORD_setheader('x', struct('a', {1, 2}), 3)
%!error <NSIG must be <= length\(S\)> VORD_setheader('x', struct('a', 1), -1)
%!error <has no field 'fname'> VORD_setheader('x', struct('a', 1), 1)

%!test
%! unwind_protect
%!   VORD_wfdbquit();
%!   VORD_setcfreq(0);  % left by earlier header reads
%!   VORD_setsampfreq(100);
%!   s = struct('fname', {'vsh.dat', 'vsh.dat', 'x'}, 'desc', {'one', 'two', 'three'}, 'units', 'uV', ...
%!              'gain', {1/3, 1e5, 1}, 'initval', {-5.7, 3, 0}, 'group', 0, 'fmt', 16, 'spf', {1, 2, 1}, ...
%!              'bsize', 0, 'adcres', 16, 'adczero', 0, 'baseline', {0, 7, 0}, 'nsamp', 42, ...
%!              'cksum', {70000, -1, 0});
%!   VORD_setheader('vsh', s, 2.9);
%!   assert(fileread('vsh.hea'), ["vsh 2 100 42\r\nvsh.dat 16 0.333333333333/uV 16 0 -5 4464 0 one\r\n" ...
%!                                "vsh.dat 16x2 100000(7)/uV 16 0 3 -1 0 two\r\n"]);
%!   VORD_setheader('vsh0', s, 0);
%!   assert(fileread('vsh0.hea'), "vsh0 0 100 0\r\n");
%! unwind_protect_cleanup
%!   VORD_wfdbquit();
%!   VORD_setcfreq(0);  % left by earlier header reads
%!   delete('vsh.hea', 'vsh0.hea');
%! end_unwind_protect
