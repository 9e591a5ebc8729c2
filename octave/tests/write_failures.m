% Write paths that fail, in Octave: a failure of any write is raised at the
% latest where the data must be durable (VORD_newheader, VORD_setheader,
% VORD_wfdbflush, VORD_oannclose, VORD_wfdbquit), naming the file, and what
% was reported written is on the disk. A full disk is a 64 KB tmpfs mounted
% inside the test's own folder (root only; skipped otherwise) or /dev/full.

%!function ok = can_mount ()
%!  ok = exist ('/dev/full', 'file') && fixtures ('can_mount');
%!endfunction

%!function unmount (mnt)
%!  try
%!    VORD_wfdbquit ();
%!  catch
%!  end
%!  fixtures ('unmount', mnt);
%!endfunction

%!function S = two_signals (file)
%!  S = struct ('fname', file, 'desc', {'a', 'b'}, 'units', 'mV', 'gain', 200, ...
%!              'initval', 0, 'group', 0, 'fmt', 16, 'spf', 1, 'bsize', 0, ...
%!              'adcres', 12, 'adczero', 0, 'baseline', 0);
%!endfunction

%!function msg = raised (f)
%!  msg = '';
%!  try
%!    f ();
%!  catch err
%!    % Octave puts the module's name before a MEX error's message.
%!    msg = regexprep (err.message, '^VORD_\w+: ', '');
%!  end
%!endfunction

%!function line = first_line (file)
%!  line = strtok (fileread (file), sprintf ('\r\n'));
%!endfunction

%!testif ; can_mount ()
%! % Three putvec calls of 10000 rows take more than the 64 KB disk holds: they
%! % are accepted (buffered), and the header write reports the loss, names the
%! % file, and states the rows the file holds; what reached the file is intact
%! % and reads back to that length without a checksum error.
%! mnt = fixtures ('mount_small', 64);
%! unwind_protect
%!   VORD_setsampfreq (250);
%!   VORD_osigfopen (two_signals ('small/t.dat'));
%!   X = mod (reshape (0:59999, 30000, 2) * 7, 4001) - 2000;
%!   for k = 0:2
%!     VORD_putvec (X(k * 10000 + (1:10000), :));
%!   end
%!   msg = raised (@() VORD_newheader ('t'));
%!   assert (msg, 'Failure: write error in signal group 0: small/t.dat: No space left on device');
%!   got = fixtures ('read', 'small/t.dat');
%!   want = fixtures ('int16le', X);
%!   assert (numel (got) > 0 && numel (got) < numel (want));
%!   assert (got, want(1:numel (got)));
%!   n = floor (numel (got) / 4);   % whole rows of two 16-bit samples
%!   assert (first_line ('t.hea'), sprintf ('t 2 250 %d', n));
%!   assert (raised (@() VORD_wfdbquit ()), '');  % reported once
%!   VORD_isigopen ('t');
%!   assert (VORD_getvec (2), X(1:n, :));
%! unwind_protect_cleanup
%!   unmount (mnt);
%! end_unwind_protect

%!testif ; can_mount ()
%! % After a VORD_wfdbflush that raises nothing, every row written is in the
%! % file; the flush that finds the disk full raises, and the rows flushed
%! % before stay intact.
%! mnt = fixtures ('mount_small', 64);
%! unwind_protect
%!   VORD_setsampfreq (250);
%!   VORD_osigfopen (two_signals ('small/f.dat'));
%!   X = mod (reshape (0:47999, 24000, 2) * 13, 3001) - 1500;
%!   VORD_putvec (X(1:4000, :));
%!   VORD_wfdbflush ();
%!   assert (fixtures ('read', 'small/f.dat'), fixtures ('int16le', X(1:4000, :)));
%!   VORD_putvec (X(4001:end, :));
%!   msg = raised (@() VORD_wfdbflush ());
%!   assert (msg, 'Failure: write error in signal group 0: small/f.dat: No space left on device');
%!   got = fixtures ('read', 'small/f.dat');
%!   want = fixtures ('int16le', X);
%!   assert (numel (got) >= 16000 && numel (got) < numel (want));
%!   assert (got, want(1:numel (got)));
%!   VORD_newheader ('f');  % already reported: nothing more to raise
%!   assert (first_line ('f.hea'), sprintf ('f 2 250 %d', floor (numel (got) / 4)));
%! unwind_protect_cleanup
%!   unmount (mnt);
%! end_unwind_protect

%!testif ; can_mount ()
%! % Annotations on the full disk: all 40000 are accepted into the buffers,
%! % closing the annotator raises, and the bytes on the disk are the start of
%! % the file (N at 1, 2, 3, ...: the word 01 04 each).
%! mnt = fixtures ('mount_small', 64);
%! unwind_protect
%!   VORD_annopen ('small/r', struct ('name', 'atr', 'stat', 'WFDB_WRITE'));
%!   n = 40000;
%!   A = struct ('time', num2cell (1:n), 'anntyp', 1, 'subtyp', 0, 'chan', 0, 'num', 0, 'aux', '');
%!   VORD_putann (0, A);
%!   msg = raised (@() VORD_oannclose (0));
%!   assert (msg, 'Failure: oannclose: write error on annotation file small/r.atr: No space left on device');
%!   got = fixtures ('read', 'small/r.atr');
%!   assert (numel (got) > 0 && numel (got) < 2 * n);
%!   want = repmat (uint8 ([1 4]), 1, n);
%!   assert (got, want(1:numel (got)));
%! unwind_protect_cleanup
%!   unmount (mnt);
%! end_unwind_protect

%!testif ; can_mount ()
%! % FLAC: the last block reaches the file only at VORD_wfdbquit, after the
%! % header. Until then the header states the whole blocks the file holds; a
%! % disk that fills up before the end is raised, and the record reads back,
%! % without an error, as far as the header says.
%! mnt = fixtures ('mount_small', 64);
%! unwind_protect
%!   VORD_setsampfreq (250);
%!   S = two_signals ('small/fl.dat');
%!   [S.fmt] = deal (516);
%!   VORD_osigfopen (S);
%!   X = mod (reshape (0:11999, 6000, 2) * 7, 4001) - 2000;
%!   VORD_putvec (X);
%!   VORD_newheader ('fl');
%!   assert (first_line ('fl.hea'), 'fl 2 250 4096');
%!   system (sprintf ('dd if=/dev/zero of="%s/filler" bs=4k 2>/dev/null', mnt));
%!   assert (raised (@() VORD_wfdbquit ()), ...
%!           'Failure: osigclose: write error in signal group 0: small/fl.dat: No space left on device');
%!   assert (first_line ('fl.hea'), 'fl 2 250 4096');
%!   VORD_isigopen ('fl');
%!   assert (VORD_getvec (2), X(1:4096, :));
%! unwind_protect_cleanup
%!   unmount (mnt);
%! end_unwind_protect

%!testif ; can_mount ()
%! % A header that does not fit on the disk is raised, and so is an info text.
%! mnt = fixtures ('mount_small', 64);
%! unwind_protect
%!   VORD_setsampfreq (250);
%!   VORD_osigfopen (two_signals ('small/h.dat'));
%!   VORD_putvec (zeros (20000, 2));   % fills the disk at the header's flush
%!   msg = raised (@() VORD_newheader ('small/h'));
%!   assert (strncmp (msg, 'Failure: ', 9));
%!   assert (! isempty (strfind (msg, 'No space left on device')), msg);
%! unwind_protect_cleanup
%!   unmount (mnt);
%! end_unwind_protect

%!testif ; exist ('/dev/full', 'file')
%! % A signal file that takes nothing: the header write raises, naming it.
%! VORD_setsampfreq (250);
%! VORD_osigfopen (two_signals ('/dev/full'));
%! VORD_putvec (ones (5000, 2));
%! assert (raised (@() VORD_newheader ('full')), ...
%!         'Failure: write error in signal group 0: /dev/full: No space left on device');
%! assert (first_line ('full.hea'), 'full 2 250 0');
%! VORD_wfdbquit ();

%!test
%! % Descriptions that would give an unreadable record, or overwrite one
%! % group's file with another's, are raised; nothing is opened.
%! VORD_setsampfreq (250);
%! cases = {'a b.dat', 'illegal file name for signal 0';
%!          sprintf('a\nb.dat'), 'illegal file name for signal 0';
%!          '', 'illegal file name for signal 0'};
%! for i = 1:rows (cases)
%!   S = two_signals (cases{i, 1});
%!   msg = raised (@() VORD_osigfopen (S));
%!   assert (msg, ['Failure: incorrect signal description: osigfopen: ' cases{i, 2}]);
%! end
%! S = [two_signals('x.dat'); two_signals('y.dat')];
%! S = S(:);
%! [S.fname] = deal ('x.dat', 'x.dat', 'y.dat', 'x.dat');
%! [S.group] = deal (0, 0, 1, 2);
%! assert (raised (@() VORD_osigfopen (S)), ...
%!         'Failure: incorrect signal description: osigfopen: file x.dat is named by the groups of signals 0 and 3');
%! S = two_signals ('d.dat');
%! S(1).desc = repmat ('x', 1, 10000);
%! assert (raised (@() VORD_osigfopen (S)), ...
%!         'Failure: incorrect signal description: osigfopen: error in specification of signal 0');
%! assert (! exist ('x.dat', 'file') && ! exist ('d.dat', 'file'));
%! % No frequency: the header is refused, not written with frequency 0.
%! VORD_setsampfreq (0);
%! VORD_osigfopen (two_signals ('z.dat'));
%! assert (raised (@() VORD_newheader ('z')), ...
%!         'No sampling frequency is set: call VORD_setsampfreq before writing a header.');
%! assert (! exist ('z.hea', 'file'));
%! VORD_wfdbquit ();

%!test
%! % The data file of the record open for input is not truncated.
%! X = fixtures ('fmt16', 'inrec');
%! before = fixtures ('read', 'inrec.dat');
%! VORD_isigopen ('inrec');
%! assert (raised (@() VORD_osigfopen (two_signals ('inrec.dat'))), ...
%!         'Failure: unable to open output signal(s): osigfopen: can''t open inrec.dat');
%! assert (fixtures ('read', 'inrec.dat'), before);
%! assert (VORD_getvec (2), X);
%! VORD_wfdbquit ();

%!test
%! % A template's signal file outside the folder is refused; the file is kept.
%! mkdir ('w');
%! f = fopen ('keep.dat', 'w'); fputs (f, 'precious'); fclose (f);
%! f = fopen ('w/tmpl.hea', 'w');
%! fprintf (f, 'tmpl 1 250\r\n../keep.dat 16 200 12 0 0\r\n');
%! fclose (f);
%! old = cd ('w');
%! unwind_protect
%!   assert (raised (@() VORD_osigopen ('tmpl', 1)), 'Failure: unable to open output signal(s)');
%!   assert (fileread ('../keep.dat'), 'precious');
%! unwind_protect_cleanup
%!   cd (old);
%! end_unwind_protect

%!test
%! % Annotations the file cannot store are refused before anything is written.
%! VORD_annopen ('ann', struct ('name', 'atr', 'stat', 'WFDB_WRITE'));
%! ok = struct ('time', {1, 2}, 'anntyp', 1, 'subtyp', 0, 'chan', 0, 'num', 0, 'aux', '');
%! VORD_putann (0, ok);
%! bad = {'anntyp', 59, 'Field ''anntyp'' of element 2 of the annotations must be a code from 0 to 58.';
%!        'anntyp', 64, 'Field ''anntyp'' of element 2 of the annotations must be a code from 0 to 58.';
%!        'anntyp', -1, 'Field ''anntyp'' of element 2 of the annotations must be a code from 0 to 58.';
%!        'time', 2^40, 'Field ''time'' of element 2 of the annotations must be a time from -2147483648 to 2147483647.';
%!        'time', NaN, 'Field ''time'' of element 2 of the annotations must be a time from -2147483648 to 2147483647.';
%!        'aux', ['a' char(0) 'b'], 'Field ''aux'' of element 2 of the annotations contains a NUL character.';
%!        'aux', [1 2], 'Field ''aux'' of element 2 of the annotations must be a text.';
%!        'aux', {'x'}, 'Field ''aux'' of element 2 of the annotations must be a text.'};
%! for i = 1:rows (bad)
%!   A = struct ('time', {10, 11}, 'anntyp', 1, 'subtyp', 0, 'chan', 0, 'num', 0, 'aux', '');
%!   A(2).(bad{i, 1}) = bad{i, 2};
%!   assert (raised (@() VORD_putann (0, A)), bad{i, 3});
%! end
%! VORD_oannclose (0);
%! assert (fixtures ('read', 'ann.atr'), uint8 ([1 4 1 4 0 0]));

%!test
%! % VORD_putvec of a whole matrix writes what many small calls write (two
%! % rows each: a single row of two signals is refused as not in columns).
%! VORD_setsampfreq (250);
%! X = [mod((0:69999)' * 7, 4001) - 2000, -mod((0:69999)', 3000)] + 0.75;
%! X(5, :) = [Inf -Inf];
%! X(9, :) = [NaN 3e9];
%! VORD_osigfopen (two_signals ('whole.dat'));
%! VORD_putvec (X);
%! VORD_newheader ('whole');
%! VORD_osigfopen (two_signals ('rows.dat'));
%! for i = 1:2:2000
%!   VORD_putvec (X(i:i + 1, :));
%! end
%! VORD_putvec (X(2001:end, :));  % the rest in one call
%! VORD_newheader ('rows');
%! VORD_wfdbquit ();
%! assert (fixtures ('read', 'whole.dat'), fixtures ('read', 'rows.dat'));
%! h1 = fileread ('whole.hea');
%! h2 = fileread ('rows.hea');
%! assert (strrep (h1, 'whole', 'rows'), h2);
%! S = VORD_isigopen ('whole');
%! Y = VORD_getvec (2);
%! T = fix (X);
%! T(! isfinite (X) | abs (X) >= 2^31) = -2^31;
%! T = mod (T, 65536);
%! T(T >= 32768) -= 65536;
%! assert (Y, T);
