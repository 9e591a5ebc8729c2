% What vord_write writes reads back as given, or is refused before any file
% is made, with a message naming the argument or the format's limit: ADC
% values with invalid samples, each format's limits, values a header cannot
% keep, records in folders, a failed or interrupted overwrite (a small tmpfs
% mounted in the test's own folder; a second Octave rewriting a record while
% this one reads it), and the caller's library state. The fixtures are
% written byte by byte from the formats.

%!function put (file, bytes)
%!  f = fopen (file, 'w');
%!  fwrite (f, bytes, 'uint8');
%!  fclose (f);
%!endfunction

%!function b = pack212 (X)
%!  % Format 212: each pair of 12-bit values in three bytes.
%!  v = mod (reshape (X.', 1, []), 4096);
%!  a = v(1:2:end);
%!  c = v(2:2:end);
%!  b = [mod(a, 256); floor(a / 256) + 16 * floor(c / 256); mod(c, 256)];
%!  b = uint8 (b(:).');
%!endfunction

%!function ck = sums (X)
%!  ck = mod (sum (X, 1), 65536);
%!  ck(ck >= 32768) -= 65536;
%!endfunction

%!function L = limits ()
%!  % Each format with an invalid code: the ADC values it stores as themselves.
%!  L = [16 -32767 32767; 24 -8388607 8388607; 32 -2147483647 2147483647;
%!       61 -32767 32767; 80 -127 127; 160 -32767 32767; 212 -2047 2047;
%!       310 -511 511; 311 -511 511; 508 -127 127; 516 -32767 32767;
%!       524 -8388607 8388607];
%!endfunction

%!test
%! % A record read in ADC units and written back (same format, gains,
%! % baselines) is the same record, byte for byte, invalid samples included.
%! X = [100 -5; -2047 2047; -32768 7; 0 -32768; 1500 -1; 3 2];
%! stored = X;
%! stored(X == -32768) = -2048;   % format 212's invalid code
%! ck = sums (stored);
%! hea = sprintf (['fx 2 250 6 12:30:00 01/02/2021\r\n' ...
%!                 'fx.dat 212 200(-5)/mV 12 0 100 %d 0 lead I\r\n' ...
%!                 'fx.dat 212 50.5/uV 12 0 -5 %d 0 lead II\r\n' ...
%!                 '#made by hand\r\n'], ck(1), ck(2));
%! put ('fx.hea', uint8 (hea));
%! put ('fx.dat', pack212 (stored));
%! rec = vord_read ('fx', 'physical', false);
%! assert (rec.signals, X);
%! vord_write ('copy', rec, 'physical', false);
%! assert (fixtures ('read', 'copy.dat'), fixtures ('read', 'fx.dat'));
%! assert (fileread ('copy.hea'), strrep (hea, 'fx', 'copy'));
%! % Every format with an invalid code: its extremes and -32768 come back.
%! L = limits ();
%! for k = 1:rows (L)
%!   [fmt, lo, hi] = deal (L(k, 1), L(k, 2), L(k, 3));
%!   A = [lo 1; hi -32768; -32768 lo; 0 hi];
%!   name = sprintf ('adc%d', fmt);
%!   vord_write (name, A, 100, 'format', fmt, 'physical', false, 'gain', 100, 'baseline', [3 -4]);
%!   back = vord_read (name, 'physical', false);
%!   assert (isequal (back.signals, A), 'format %d', fmt);
%!   assert ([back.gain; back.baseline], [100 100; 3 -4]);
%!   P = vord_read (name).signals;
%!   assert (isnan (P(A == -32768)));
%! end

%!test
%! % Each format's limits: what fits reads back (ADC exactly, physical within
%! % half a step); what does not is refused before any file is made, with
%! % vord:write:badArgument and a message naming the format's limit.
%! L = limits ();
%! cases = {};
%! for k = 1:rows (L)
%!   [fmt, lo, hi] = deal (L(k, 1), L(k, 2), L(k, 3));
%!   limit = sprintf ('format %d holds ADC values %d to %d', fmt, lo, hi);
%!   below = lo - 1;
%!   if (below == -32768)
%!     below = -32769;   % -32768 itself is an invalid sample
%!   end
%!   cases(end + 1, :) = {fmt, [lo; hi], {'physical', false}, ''};
%!   cases(end + 1, :) = {fmt, [0; hi + 1], {'physical', false}, limit};
%!   cases(end + 1, :) = {fmt, [below; 0], {'physical', false}, limit};
%!   cases(end + 1, :) = {fmt, [0; 3 * hi / 1000], {'gain', 1000}, limit};
%!   cases(end + 1, :) = {fmt, [0; 1; NaN; 5e3; -7], {}, ''};
%! end
%! % Format 8: differences of -128 to 127, no invalid code; chosen gains
%! % come from the largest step.
%! limit8 = 'format 8 stores differences of -128 to 127 ADC steps';
%! cases = [cases; {
%!   8, [0; 127; -1; -129],         {'physical', false},  ''
%!   8, [0; 128],                   {'physical', false},  limit8
%!   8, [0; -129],                  {'physical', false},  limit8
%!   8, [0; -32768; 0],             {'physical', false},  limit8
%!   8, [0; NaN; 0],                {'physical', false},  limit8
%!   8, [0; NaN; 1],                {},                   limit8
%!   8, [0; 0.1; 5; 5.1; 0],        {},                   ''
%!   8, [3; 3; 3],                  {},                   ''
%!   8, [0; 0.1; 5; 5.1],           {'gain', 100},        limit8
%! }];
%! for i = 1:rows (cases)
%!   [fmt, X, opts, want] = deal (cases{i, :});
%!   before = fixtures ('listing', pwd);
%!   err = fixtures ('raised', @() vord_write ('lim', X, 100, 'format', fmt, opts{:}));
%!   if (isempty (want))
%!     assert (isempty (err.message), 'case %d: %s', i, err.message);
%!     physical = isempty (opts) || ! strcmp (opts{1}, 'physical');
%!     back = vord_read ('lim', 'physical', physical);
%!     ok = isnan (X) == isnan (back.signals);
%!     if (physical)
%!       ok &= isnan (X) | abs (back.signals - X) <= 0.5 / back.gain + 1e-12 * abs (X);
%!     else
%!       ok &= isnan (X) | back.signals == X;
%!     end
%!     assert (all (ok), 'case %d: format %d reads back otherwise', i, fmt);
%!     delete ('lim.hea', 'lim.dat');
%!   else
%!     assert (strcmp (err.identifier, 'vord:write:badArgument'), 'case %d: %s', i, err.message);
%!     assert (! isempty (strfind (err.message, want)), 'case %d: %s', i, err.message);
%!     assert (isequal (fixtures ('listing', pwd), before), 'case %d: a file was made', i);
%!   end
%! end

%!test
%! % What a header cannot keep is refused, naming the argument, and nothing
%! % is made; what it can is kept exactly.
%! cases = {
%!   {[-1e308; 1e308], 100},                            'X cannot be written: its values'
%!   {[0; 1e-306], 100},                                'X cannot be written: its values'
%!   {[1; 2], 100, 'baseline', 1e12},                   '''baseline'' must be a whole number'
%!   {[1; 2], 100, 'adczero', 3e9},                     '''adczero'' must be a whole number'
%!   {[1; 2], 100, 'adcres', -5},                       '''adcres'' must be a whole number from 1 to 32'
%!   {[1; 2], 100, 'units', 'm V'},                     '''units'' of signal 1 (''m V'') holds blanks'
%!   {[1; 2], 100, 'units', {''}},                      '''units'' of signal 1 is empty'
%!   {[1; 2], 100, 'desc', "a\nb"},                     '''desc'' of signal 1 (''a'
%!   {[1; 2], 100, 'desc', ' a'},                       '''desc'' of signal 1 ('' a'') begins or ends with a blank'
%!   {[1; 2], 100, 'info', ['a' char(0)]},              '''info'' line 1 holds a NUL character'
%!   {[1; 2], 100, 'base_date', '31/02/2021'},          '''base_date'' (''31/02/2021'') is not a day of the calendar'
%!   {[1; 2], 100, 'base_date', '2021-02-01'},          '''base_date'' (''2021-02-01'') must be a date'
%!   {[1; 2], 100, 'base_time', '25:61:61'},            '''base_time'' (''25:61:61'') must be a time of day'
%!   {[1; 2], 100, 'base_time', ' '},                   '''base_time'' ('' '') must be a time of day'
%!   {[1; 2], 100, 'base_time', "\t"},                  '''base_time'' ('
%!   {[1; 2], 100, 'base_time', '12'},                  '''base_time'' (''12'') must be a time of day'
%!   {[1; 2], 100, 'cfreq', NaN},                       '''cfreq'' must be a positive number'
%!   {[1; 2], 100, 'cfreq', -5},                        '''cfreq'' must be a positive number'
%!   {[1; 2], 100, 'cfreq', 1/3},                       '''cfreq'' (0.33333333333333331) has more digits'
%!   {[1; 2], 1/3},                                     'FS (0.33333333333333331) has more digits'
%!   {[1; 2], 100, 'gain', pi},                         '''gain'' (3.1415926535897931) has more digits'
%!   {zeros(5, 0), 100},                                'X has 5 rows but no columns'
%! };
%! before = fixtures ('listing', pwd);
%! for i = 1:rows (cases)
%!   err = fixtures ('raised', @() vord_write ('w2', cases{i, 1}{:}));
%!   assert (strcmp (err.identifier, 'vord:write:badArgument'), 'case %d: %s', i, err.message);
%!   assert (! isempty (strfind (err.message, ['vord_write: ' cases{i, 2}])), 'case %d: %s', i, err.message);
%! end
%! assert (fixtures ('listing', pwd), before);
%! % Kept exactly: info lines one by one, units and descriptions with what a
%! % header holds, the counter frequency, calibration and the base time.
%! vord_write ('kept', [1 2; 3 4], 360, 'info', {sprintf('l1\nX'), 'l3'}, 'units', {'µV', 'a/b'}, ...
%!             'desc', {'lead  II', sprintf('tab\there')}, 'cfreq', 1000.5, 'adczero', [5 -3], ...
%!             'adcres', [12 32], 'base_time', '01:02:03.250', 'base_date', '29/02/2024');
%! rec = vord_read ('kept');
%! assert (rec.info, {'l1'; 'X'; 'l3'});
%! assert (rec.units, {'µV', 'a/b'});
%! assert (rec.desc, {'lead  II', sprintf('tab\there')});
%! assert ([rec.cfreq, rec.adczero, rec.adcres], [1000.5, 5 -3, 12 32]);
%! assert (rec.base_date, '29/02/2024');
%! assert (strtok (fileread ('kept.hea'), "\r"), 'kept 2 360/1000.5 2  1:02:03.250 29/02/2024');
%! assert (rec.signals, [1 2; 3 4], -0.5 ./ rec.gain);

%!test
%! % RECORD may name a folder, relative or absolute, made if absent: the
%! % header and the signal file go together into it, and nothing into the
%! % current folder; vord_read reads it back by the same name, and the
%! % library from inside the folder.
%! top = pwd;
%! mkdir ('work');
%! cd ('work');
%! unwind_protect
%!   cases = {'sub/x', 'sub';  'deep/er/x', 'deep/er';  '../up/x', '../up';
%!            fullfile(top, 'abs', 'x'), fullfile(top, 'abs');  'x.hea', '.'};
%!   for i = 1:rows (cases)
%!     X = [1 -2; 3 4; 5 6] * i;
%!     vord_write (cases{i, 1}, X, 100, 'physical', false);
%!     got = fixtures ('listing', cases{i, 2});
%!     assert (all (ismember ({'./x.dat', './x.hea'}, got)), 'case %d', i);
%!     assert (! any (strncmp (got, './.', 3)), 'case %d: staging left', i);
%!     here = cd (cases{i, 2});
%!     S = VORD_isigopen ('x');
%!     assert (VORD_getvec (2), X);
%!     assert ({S.fname}, {'x.dat', 'x.dat'});
%!     cd (here);
%!     assert (vord_read (cases{i, 1}, 'physical', false).signals, X);
%!     if (i < 5)
%!       assert (! exist ('x.dat', 'file'), 'case %d: a file in the current folder', i);
%!     end
%!   end
%!   bad = {'a.b', 'sub/', 'x y', 'sub/a+b', ''};
%!   for i = 1:numel (bad)
%!     err = fixtures ('raised', @() vord_write (bad{i}, [1; 2], 100));
%!     assert (strcmp (err.identifier, 'vord:write:badArgument'), 'name %d: %s', i, err.message);
%!     assert (! isempty (strfind (err.message, 'RECORD')), err.message);
%!   end
%!   assert (! exist ('sub/a+b.dat', 'file') && ! exist ('a.b.dat', 'file'));
%! unwind_protect_cleanup
%!   cd (top);
%! end_unwind_protect

%!test
%! % The caller's state is left as found: the record open for input and its
%! % times, its base time, the annotation resolution, an output annotator;
%! % and a failed write is reported by its own call only.
%! f = fopen ('in.hea', 'w');
%! fprintf (f, 'in 1 360 4 08:00:00 03/04/2020\r\nin.dat 16 200 16 0 5 0 0 a\r\n');
%! fclose (f);
%! put ('in.dat', fixtures ('int16le', [5; 6; 7; 8]));
%! VORD_wfdbquit ();
%! S = VORD_isigopen ('in');
%! VORD_annopen ('+in', struct ('name', 'mine', 'stat', 'WFDB_WRITE'));
%! old = fixtures ('set_afreq', 90);
%! state = @() {VORD_strtim('1:00'), VORD_mstimstr(0), VORD_getcfreq(), VORD_getbasecount(), vord_libstate()};
%! before = state ();
%! assert (before(1:2), {21600, '[08:00:00.000 03/04/2020]'});
%! vord_write ('w100', [1; 2; 3], 100, 'cfreq', 7, 'base_time', '10:00:00');
%! assert (state (), before);
%! vord_write ('w100', [1; 2; 3], 100);   % without a base time
%! assert (state (), before);
%! err = fixtures ('raised', @() vord_write ('w100', [1; 2], 100, 'gain', 1e9));
%! assert (state (), before);
%! assert (VORD_getvec (1, 2), [5; 6]);
%! VORD_putann (0, struct ('time', 1, 'anntyp', 1, 'subtyp', 0, 'chan', 0, 'num', 0, 'aux', ''));
%! VORD_oannclose (0);
%! % A write that fails in the library: refused by the header writer.
%! mkdir ('ro.hea');   % the header cannot take the place of a folder
%! err = fixtures ('raised', @() vord_write ('ro', [1; 2], 100));
%! assert (err.identifier, 'vord:write:failed');
%! assert (! isempty (strfind (err.message, 'record ''ro'' could not be written')), err.message);
%! assert (exist ('ro.hea', 'dir') == 7 && ! exist ('ro.dat', 'file'));
%! assert (state (), before);
%! assert (isempty (fixtures ('raised', @() VORD_wfdbquit ()).message));
%! fixtures ('set_afreq', old);

%!testif ; fixtures ('can_mount')
%! % A full disk while a record is replaced: the write raises
%! % vord:write:failed, the old record is kept whole, no partial or staging
%! % file is left, and nothing is left for a later call to report.
%! mnt = fixtures ('mount_small', 64);
%! unwind_protect
%!   old = mod ((0:3999)' * [7 3], 4001) - 2000;
%!   vord_write ('small/rec', old, 250, 'physical', false);
%!   before = {fixtures('read', 'small/rec.hea'), fixtures('read', 'small/rec.dat')};
%!   for fmt = [16 212 516]
%!     big = mod ((0:39999)' * [5 11], 3001) - 1500;
%!     err = fixtures ('raised', @() vord_write ('small/rec', big, 250, 'physical', false, 'format', fmt));
%!     assert (err.identifier, 'vord:write:failed');
%!     assert (! isempty (strfind (err.message, 'No space left on device')), err.message);
%!     assert (fixtures ('listing', 'small'), {'./rec.dat', './rec.hea'});
%!     assert ({fixtures('read', 'small/rec.hea'), fixtures('read', 'small/rec.dat')}, before);
%!     assert (isempty (fixtures ('raised', @() VORD_wfdbquit ()).message));
%!   end
%!   cd ('small');
%!   VORD_isigopen ('rec');
%!   assert (VORD_getvec (2), old);
%!   cd ('..');
%!   vord_write ('small/rec', old(1:10, :), 250, 'physical', false);   % room again
%!   assert (vord_read ('small/rec', 'physical', false).signals, old(1:10, :));
%! unwind_protect_cleanup
%!   VORD_wfdbquit ();
%!   cd (fileparts (mnt));
%!   fixtures ('unmount', mnt);
%! end_unwind_protect

%!test
%! % A rename that fails while a record is replaced (the old signal file is
%! % kept by a hard link, or renamed aside where no link can be made), or an
%! % error raised between the renames: the old record is put back whole and
%! % reads back as it was, no staging file is left, and a failure of the
%! % renames themselves is vord:write:failed saying the old one is kept. A
%! % record new to its folder leaves nothing.
%! old = mod ((0:2999)' * [7 3], 4001) - 2000;
%! new = mod ((0:4999)' * [5 11], 3001) - 1500;
%! header = '\.vord-[^/]*/rec\.hea -> ';
%! nolink = {'link', '.', 'status'};
%! cases = {{'rename', header, 'status'},           'vord:write:failed';
%!          [nolink; {'rename', header, 'status'}], 'vord:write:failed';
%!          {'rename', header, 'raise'},            'fixtures:injected';
%!          [nolink; {'rename', header, 'raise'}],  'fixtures:injected'};
%! for i = 1:rows (cases)
%!   for existed = [true false]
%!     folder = sprintf ('rp%d%d', i, existed);
%!     if (existed)
%!       vord_write ([folder '/rec'], old, 250, 'physical', false);
%!       before = {fixtures('read', [folder '/rec.hea']), fixtures('read', [folder '/rec.dat'])};
%!     end
%!     shim = fixtures ('failing', cases{i, 1});
%!     unwind_protect
%!       err = fixtures ('raised', @() vord_write ([folder '/rec'], new, 250, 'physical', false, 'format', 212));
%!     unwind_protect_cleanup
%!       fixtures ('unfailing', shim);
%!     end_unwind_protect
%!     what = sprintf ('case %d (old record: %d): %s', i, existed, err.message);
%!     assert (strcmp (err.identifier, cases{i, 2}), what);
%!     assert (! isempty (strfind (err.message, 'injected failure')), what);
%!     if (strcmp (cases{i, 2}, 'vord:write:failed'))
%!       assert (! isempty (strfind (err.message, 'could not be put in place (the old one is kept)')), what);
%!     end
%!     if (existed)
%!       assert (isequal (fixtures ('listing', folder), {'./rec.dat', './rec.hea'}), what);
%!       assert (isequal ({fixtures('read', [folder '/rec.hea']), fixtures('read', [folder '/rec.dat'])}, before), what);
%!       assert (isequal (vord_read ([folder '/rec'], 'physical', false).signals, old), what);
%!     else
%!       assert (exist (folder, 'dir') == 7 && isequal (fixtures ('listing', folder), {''}), what);
%!     end
%!   end
%! end
%! % Without hard links the replace itself works as before.
%! shim = fixtures ('failing', nolink);
%! unwind_protect
%!   vord_write ('rp11/rec', new, 250, 'physical', false);
%! unwind_protect_cleanup
%!   fixtures ('unfailing', shim);
%! end_unwind_protect
%! assert (fixtures ('listing', 'rp11'), {'./rec.dat', './rec.hea'});
%! assert (vord_read ('rp11/rec', 'physical', false).signals, new);

%!test
%! % The old signal file cannot be put back either: the error says so, the
%! % staging folder it names is kept and holds it, byte for byte.
%! old = mod ((0:999)' * [7 3], 4001) - 2000;
%! vord_write ('rb/rec', old, 250, 'physical', false);
%! kept = fixtures ('read', 'rb/rec.dat');
%! shim = fixtures ('failing', {'rename', '\.vord-[^/]*/rec\.hea -> ', 'status';
%!                              'rename', '/\.old\.rec\.dat -> ', 'status'});
%! unwind_protect
%!   err = fixtures ('raised', @() vord_write ('rb/rec', old(1:10, :), 250, 'physical', false));
%! unwind_protect_cleanup
%!   fixtures ('unfailing', shim);
%! end_unwind_protect
%! assert (err.identifier, 'vord:write:failed');
%! assert (isempty (strfind (err.message, 'the old one is kept')), err.message);
%! stage = regexp (err.message, 'nor could the old one be put back whole \(.*\): its files not put back are in (\S+), each named \.old\.<its name>$', 'tokens', 'once');
%! assert (! isempty (stage), err.message);
%! assert (fixtures ('read', fullfile (stage{1}, '.old.rec.dat')), kept);

%!test
%! % A replace of three files whose header cannot be renamed and one of
%! % whose old files cannot be put back: the rollback runs again as the
%! % error unwinds, and that second pass leaves alone what the first put
%! % back (it once took a restored old file for a new one and deleted it).
%! mkdir ('r3');
%! names = {'a.dat', 'b.dat', 'x.hea'};
%! for i = 1:3
%!   fid = fopen (fullfile ('r3', names{i}), 'w');
%!   fwrite (fid, ['old ' names{i}]);
%!   fclose (fid);
%! end
%! t = struct ('folder', fullfile (pwd, 'r3'), 'record', 'r3/x', 'name', 'x');
%! here = pwd;
%! cd (fullfile (fileparts (which ('vord_write')), 'private'));   % the writers' own procedures
%! unwind_protect
%!   stage = hl_write_replace ('stage', 'vord_write', t);
%!   for i = 1:3
%!     fid = fopen (fullfile (stage, names{i}), 'w');
%!     fwrite (fid, ['new ' names{i}]);
%!     fclose (fid);
%!   end
%!   shim = fixtures ('failing', {'rename', '\.vord-[^/]*/x\.hea -> ', 'status';
%!                                'rename', '/\.old\.b\.dat -> ', 'status'});
%!   unwind_protect
%!     err = fixtures ('raised', @() hl_write_replace ('commit', 'vord_write', t, stage, names));
%!   unwind_protect_cleanup
%!     fixtures ('unfailing', shim);
%!   end_unwind_protect
%! unwind_protect_cleanup
%!   cd (here);
%! end_unwind_protect
%! assert (err.identifier, 'vord:write:failed');
%! assert (! isempty (strfind (err.message, 'nor could the old one be put back whole')), err.message);
%! assert (char (fixtures ('read', 'r3/a.dat')), 'old a.dat');
%! assert (char (fixtures ('read', 'r3/x.hea')), 'old x.hea');
%! assert (char (fixtures ('read', fullfile (stage, '.old.b.dat'))), 'old b.dat');


%!test
%! % A second Octave rewrites record rr over and over, in turn with A and
%! % B, while this one reads it: the header and the signal file are each
%! % always one of A's or B's whole (never cut short or empty); a read is A
%! % or B, or (in the moment between the signal file's and the header's
%! % rename) refused by the checksums, never a mix read without a word. A
%! % writer killed at any moment leaves the same.
%! A = mod ((0:999)' * [3 7], 2001) - 1000;
%! B = mod ((0:1499)' * [11 5], 1801) - 900;
%! vord_write ('rr', B, 250, 'physical', false);
%! whole = {fixtures('read', 'rr.hea'), fixtures('read', 'rr.dat')};
%! vord_write ('rr', A, 250, 'physical', false);
%! whole(2, :) = {fixtures('read', 'rr.hea'), fixtures('read', 'rr.dat')};
%! is_whole = @(k, b) isequal (b, whole{1, k}) || isequal (b, whole{2, k});
%! layer = fileparts (which ('vord_write'));
%! mexdir = fileparts (which ('VORD_isigopen'));
%! f = fopen ('writer.m', 'w');
%! fprintf (f, ['A = mod ((0:999)'' * [3 7], 2001) - 1000; B = mod ((0:1499)'' * [11 5], 1801) - 900;\n' ...
%!              'for k = 1:%d, vord_write (''rr'', B, 250, ''physical'', false); ' ...
%!              'vord_write (''rr'', A, 250, ''physical'', false); end\n' ...
%!              'fclose (fopen (''writer.done'', ''w''));\n'], 150);
%! fclose (f);
%! cli = fullfile (OCTAVE_HOME (), 'bin', 'octave-cli');
%! % exec: the kills below reach the writer, not a shell waiting for it.
%! cmd = sprintf ('exec "%s" --no-history --norc --path "%s" --path "%s" writer.m', cli, mexdir, layer);
%! pid = system (cmd, false, 'async');
%! counts = struct ('a', 0, 'b', 0, 'refused', 0, 'torn', 0, 'cut', 0);
%! VORD_wfdbquiet ();   % the refusals' messages
%! t0 = time ();
%! while (! exist ('writer.done', 'file') && time () - t0 < 120)
%!   counts.cut += ! is_whole (1, fixtures ('read', 'rr.hea')) + ! is_whole (2, fixtures ('read', 'rr.dat'));
%!   try
%!     S = VORD_isigopen ('rr');
%!     X = VORD_getvec (numel (S));
%!     if (isequal (X, A))
%!       counts.a += 1;
%!     elseif (isequal (X, B))
%!       counts.b += 1;
%!     else
%!       counts.torn += 1;
%!     end
%!   catch
%!     counts.refused += 1;
%!   end
%!   vord_isigclose ();
%! end
%! waitpid (pid);
%! VORD_wfdbverbose ();
%! reads = counts.a + counts.b + counts.refused + counts.torn;
%! assert (exist ('writer.done', 'file') == 2);
%! assert ([counts.cut, counts.torn], [0 0]);
%! assert (counts.a > 0 && counts.b > 0, 'reads: %d A, %d B', counts.a, counts.b);
%! assert (counts.refused < reads / 2, '%d of %d reads refused', counts.refused, reads);
%! % Killed: the record is A or B, never a mix read without a word (a kill
%! % between the two renames leaves B's signal file beside A's header,
%! % which its checksums refuse).
%! for delay = [0.2 0.35 0.5]
%!   pid = system (cmd, false, 'async');
%!   pause (delay);
%!   kill (pid, 9);
%!   waitpid (pid);
%!   assert (is_whole (1, fixtures ('read', 'rr.hea')) && is_whole (2, fixtures ('read', 'rr.dat')));
%!   VORD_wfdbquiet ();
%!   err = fixtures ('raised', @() VORD_getvec (numel (VORD_isigopen ('rr'))));
%!   VORD_wfdbverbose ();
%!   if (isempty (err.message))
%!     S = VORD_isigopen ('rr');
%!     X = VORD_getvec (numel (S));
%!     assert (isequal (X, A) || isequal (X, B));
%!   end
%!   vord_isigclose ();
%! end

%!test
%! % A writer interrupted (Ctrl-C) while its files are renamed into place,
%! % just before the header: the old record is put back whole and no
%! % staging file is left.
%! old = mod ((0:999)' * [3 7], 2001) - 1000;
%! vord_write ('ri', old, 250, 'physical', false);
%! before = {fixtures('read', 'ri.hea'), fixtures('read', 'ri.dat')};
%! shim = fullfile (pwd, 'ri-shim');
%! mkdir (shim);
%! waiting = fullfile (pwd, 'ri.waiting');
%! f = fopen (fullfile (shim, 'rename.m'), 'w');
%! fprintf (f, ['function [status, msg] = rename (from, to)\n' ...
%!              '  if (! isempty (regexp (from, ''\\.vord-[^/]*/ri\\.hea$'', ''once'')))\n' ...
%!              '    fclose (fopen (''%s'', ''w''));\n    pause (60);\n  end\n' ...
%!              '  [status, msg] = builtin (''rename'', from, to);\nend\n'], waiting);
%! fclose (f);
%! f = fopen ('interrupted.m', 'w');
%! fprintf (f, ['warning (''off'', ''Octave:shadowed-function''); addpath (''%s'');\n' ...
%!              'vord_write (''ri'', (1:5)'', 250, ''physical'', false);\n'], shim);
%! fclose (f);
%! cli = fullfile (OCTAVE_HOME (), 'bin', 'octave-cli');
%! % exec: the signal goes to the writer, not to a shell waiting for it.
%! cmd = sprintf ('exec "%s" --no-history --norc --path "%s" --path "%s" interrupted.m', cli, ...
%!                fileparts (which ('VORD_isigopen')), fileparts (which ('vord_write')));
%! pid = system (cmd, false, 'async');
%! t0 = time ();
%! while (! exist (waiting, 'file') && time () - t0 < 60)
%!   pause (0.05);
%! end
%! assert (exist (waiting, 'file') == 2, 'the writer never reached the header''s rename');
%! kill (pid, SIG ().INT);
%! waitpid (pid);
%! assert ({fixtures('read', 'ri.hea'), fixtures('read', 'ri.dat')}, before);
%! assert (vord_read ('ri', 'physical', false).signals, old);
%! assert (! any (strncmp (fixtures ('listing', '.'), './.ri.', 6)));
