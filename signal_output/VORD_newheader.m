% VORD_NEWHEADER  Write the header of a record for the open output signals.
%
%   VORD_newheader(RECORD)
%
%   Writes the samples given to VORD_putvec so far to their files, then
%   RECORD.hea in the current folder (plus any folder part of RECORD)
%   describing the open output signals as written so far: their initial
%   values, checksums and sample counts, the sampling frequency
%   (VORD_setsampfreq), counter frequency, base time and date
%   (VORD_setbasetime). Call it after the last VORD_putvec. The header stays
%   open for VORD_putinfo until the next header write, VORD_osigfopen,
%   VORD_osigopen or VORD_wfdbquit.
%
%   The header never states more samples than reached the files: once a
%   signal file has refused samples, the header states the frames that every
%   signal file holds in full, with their checksums (read back from the
%   files), or no length (0) where that cannot be told (standard output);
%   and the failure is raised (unless it was raised before, by VORD_putvec or
%   VORD_wfdbflush). A FLAC signal file (formats 508, 516, 524) receives its
%   last block (up to 4096 frames) only when its stream ends: until then the
%   header states the whole blocks the file holds, and closing the signals
%   (VORD_wfdbquit, VORD_osigfopen, VORD_osigopen) writes it again with every
%   frame, or, when those last writes fail, with the frames the file holds
%   (the file cut back to its last whole FLAC frame).
%
%   The header replaces the old one whole: it is written to a temporary file
%   beside it (".RECORD.hea.<n>.tmp") and renamed over it, so that a reader
%   finds the old header or the new one, never an empty or partial one. The
%   old header's mode is kept. When RECORD.hea is a symbolic link, the file
%   it names is replaced and the link stays; a link to nothing is refused. A
%   header that may not be written is not replaced; in a folder where no new
%   file may be made, a header that may be written is rewritten in place
%   (without that guarantee). If the header cannot be
%   written or renamed, the old header stays as it was and the temporary file
%   is removed.
%
%   Write failures: samples, headers, info texts and annotations that the
%   library could not write are never reported as written. A failure the call
%   that met it could not raise (the library buffers samples and annotations)
%   is raised at the latest by the next VORD_newheader, VORD_setheader,
%   VORD_wfdbflush, VORD_oannclose or VORD_wfdbquit, as "Failure: <the
%   library's message naming the file>", once. With a WFDB library other than
%   VORD's own, only failures that library returns as a status are raised.
%
%   Input:
%     RECORD  record name: letters, digits, '_', '~', '-' and '/' only.
%
%   Errors:
%     "VORD_newheader needs a record name."  no input.
%     "RECORD must be a string."             RECORD is not a char array.
%     "No sampling frequency is set: call VORD_setsampfreq before writing a
%      header."                              a header of frequency 0 would
%                                            not be readable; nothing written.
%     "Failure: the header was not written: <message>"  the library could not
%                                            write it (illegal name, a file
%                                            that cannot be created, a full
%                                            disk).
%     "Failure: <message>"                   a write failure (see above).
%
%   See also VORD_setheader, VORD_putinfo, VORD_osigfopen, VORD_putvec.

%!error <needs a record name> VORD_newheader()
%!error <RECORD must be a string.> VORD_newheader(5)

%!test
%! unwind_protect
%!   VORD_wfdbquit();
%!   VORD_setcfreq(0);  % left by earlier header reads
%!   s = struct('fname', {'vnh.dat', 'vnh.dat', 'vnhb.dat'}, 'desc', {'ECG lead I', 'ECG lead II', 'BP'}, ...
%!              'units', {'mV', '', 'mmHg'}, 'gain', {200, 0, 12.5}, 'initval', 0, 'group', {0, 0, 1}, ...
%!              'fmt', {212, 212, 16}, 'spf', 1, 'bsize', 0, 'adcres', {12, 12, 16}, 'adczero', 0, ...
%!              'baseline', {0, 5, 0});
%!   VORD_osigfopen(s);
%!   VORD_putvec([-100 0 1000; 150 -10 1000; 150 0 1000; 150 0 1000; 150 0 1010]);
%!   VORD_setsampfreq(360);
%!   VORD_setbasetime('12:34:56.789 01/02/2003');
%!   VORD_newheader('vnh');
%!   VORD_putinfo({'an info string', ' second info'});
%!   VORD_wfdbquit();
%!   VORD_setcfreq(0);  % left by earlier header reads
%!   expected = ["vnh 3 360 5 12:34:56.789 01/02/2003\r\n" ...
%!               "vnh.dat 212 200/mV 12 0 -100 500 0 ECG lead I\r\n" ...
%!               "vnh.dat 212 0(5) 12 0 0 -10 0 ECG lead II\r\n" ...
%!               "vnhb.dat 16 12.5/mmHg 16 0 1000 5010 0 BP\r\n" ...
%!               "#an info string\r\n# second info\r\n"];
%!   assert(fileread('vnh.hea'), expected);
%!   % Read back with the input modules: the same samples.
%!   S = VORD_isigopen('vnh');
%!   assert(numel(S), 3);
%!   assert(VORD_getvec(3, 5), [-100 0 1000; 150 -10 1000; 150 0 1000; 150 0 1000; 150 0 1010]);
%! unwind_protect_cleanup
%!   VORD_wfdbquit();
%!   VORD_setcfreq(0);  % left by earlier header reads
%!   delete('vnh.hea', 'vnh.dat', 'vnhb.dat');
%! end_unwind_protect

%!test
%! % An illegal name: nothing written, the library's message raised.
%! VORD_wfdbquit();
%! VORD_setsampfreq(250);
%! try
%!   VORD_newheader('bad.name');
%!   error('no error raised');
%! catch err
%!   assert(regexprep(err.message, '^VORD_\w+: ', ''), 'Failure: the header was not written: init: illegal character 46 in record name');
%! end
%! assert(! exist('bad.name.hea', 'file'));
%! VORD_wfdbquit();

%!error <No sampling frequency is set> VORD_wfdbquit(), VORD_newheader('vnh_nofreq')

%!test
%! % A signal file that takes nothing: raised here, naming it; no length claimed.
%! if ! isempty(stat('/dev/full'))
%!   VORD_wfdbquit();
%!   VORD_setcfreq(0);
%!   VORD_osigfopen(struct('fname', '/dev/full', 'desc', 'a', 'units', 'mV', 'gain', 200, ...
%!                         'initval', 0, 'group', 0, 'fmt', 16, 'spf', 1, 'bsize', 0, ...
%!                         'adcres', 12, 'adczero', 0, 'baseline', 0));
%!   VORD_putvec(ones(100, 1));
%!   VORD_setsampfreq(250);
%!   try
%!     VORD_newheader('vnh_full');
%!     error('no error raised');
%!   catch err
%!     assert(regexprep(err.message, '^VORD_\w+: ', ''), 'Failure: write error in signal group 0: /dev/full: No space left on device');
%!   end
%!   assert(strncmp(fileread('vnh_full.hea'), "vnh_full 1 250 0\r\n", 18));
%!   VORD_wfdbquit();
%!   delete('vnh_full.hea');
%! end
