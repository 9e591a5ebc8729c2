% VORD_NEWHEADER  Write the header of a record for the open output signals.
%
%   VORD_newheader(RECORD)
%
%   Writes RECORD.hea in the current folder (plus any folder part of RECORD)
%   describing the open output signals as written so far: their initial
%   values, checksums and sample counts, the sampling frequency
%   (VORD_setsampfreq), counter frequency, base time and date
%   (VORD_setbasetime). Call it after the last VORD_putvec. The header stays
%   open for VORD_putinfo until the next header write, VORD_osigfopen,
%   VORD_osigopen or VORD_wfdbquit. Whether the library could write the
%   header is not reported (VORD_wfdberror tells).
%
%   Input:
%     RECORD  record name: letters, digits, '_', '~', '-' and '/' only.
%
%   Errors:
%     "VORD_newheader needs a record name."  no input.
%     "RECORD must be a string."             RECORD is not a char array.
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
%! % An illegal name: nothing written, nothing raised.
%! VORD_wfdbquit();
%! VORD_newheader('bad.name');
%! assert(! exist('bad.name.hea', 'file'));
