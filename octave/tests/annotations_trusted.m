% What vord_write_annotations writes reads back as given, or is refused
% before any file is opened; an existing file is replaced whole or kept
% (a small tmpfs mounted in the test's own folder; a second Octave
% rewriting an annotator while this one reads it); the caller's record,
% annotators and settings are left as found. The fixtures are MIT
% annotation words written byte by byte.

%!function b = words (w)
%!  % 16-bit MIT words, little-endian.
%!  w = double (w(:).');
%!  b = uint8 ([mod(w, 256); floor(w / 256)]);
%!  b = b(:).';
%!endfunction

%!function keep = fixture (file, n)
%!  % N annotations N (code 1) one sample apart, and the end word.
%!  keep = words ([repmat(1 * 1024 + 1, 1, n), 0]);
%!  f = fopen (file, 'w');
%!  fwrite (f, keep, 'uint8');
%!  fclose (f);
%!endfunction

%!function A = read_all (record, annotator)
%!  VORD_annopen (['+' record], struct ('name', annotator, 'stat', 'WFDB_READ'));
%!  n = vord_annotators ()(1) - 1;
%!  A = VORD_getann (n, 1e6);
%!  VORD_iannclose (n);
%!endfunction

%!test
%! % Refused before any file is opened, naming the column: the existing
%! % file keeps its bytes, nothing is made and no annotator stays open;
%! % the extremes of each column are kept.
%! keep = fixture ('keep.atr', 75);
%! ok = struct ('sample', [10; 20], 'code', [1; 5]);
%! cases = {
%!   setfield(ok, 'code', [1; 100]),                       'ANN.code must be annotation codes from 1 to 58'
%!   setfield(ok, 'code', [1; 59]),                        'ANN.code must be annotation codes from 1 to 58'
%!   setfield(ok, 'code', [0; 0]),                         'ANN.code 0 is not an annotation'
%!   setfield(ok, 'code', [-1; 1]),                        'ANN.code must be annotation codes from 1 to 58'
%!   setfield(ok, 'subtype', [0; 200]),                    'ANN.subtype must be from -128 to 127'
%!   setfield(ok, 'subtype', [-129; 0]),                   'ANN.subtype must be from -128 to 127'
%!   setfield(ok, 'num', [128; 0]),                        'ANN.num must be from -128 to 127'
%!   setfield(ok, 'chan', [0; 256]),                       'ANN.chan must be from 0 to 255'
%!   setfield(ok, 'chan', [-1; 0]),                        'ANN.chan must be from 0 to 255'
%!   setfield(ok, 'sample', [-1; 2]),                      'ANN.sample must be sample numbers from 0 to 2147483647'
%!   setfield(ok, 'sample', [1; 2^31]),                    'ANN.sample must be sample numbers from 0 to 2147483647'
%!   setfield(ok, 'sample', [1; NaN]),                     'ANN.sample must be a column of whole numbers'
%!   setfield(ok, 'sample', [7; 7]),                       'ANN has two annotations at sample 7 (chan 0, num 0)'
%!   setfield(ok, 'aux', {'a'; ['b' char(0)]}),            'ANN.aux texts must not hold a NUL character'
%!   setfield(ok, 'aux', {'a'; repmat('x', 1, 255)}),      'ANN.aux texts must have at most 254 characters'
%!   struct('sample', [1; 2], 'mnemonic', {{'N'; 'QQ'}}),  'ANN.mnemonic: no annotation code has the mnemonic ''QQ'''
%! };
%! before = fixtures ('listing', pwd);
%! for i = 1:rows (cases)
%!   err = fixtures ('raised', @() vord_write_annotations ('keep', 'atr', cases{i, 1}));
%!   assert (strcmp (err.identifier, 'vord:write_annotations:badArgument'), 'case %d: %s', i, err.message);
%!   assert (! isempty (strfind (err.message, ['vord_write_annotations: ' cases{i, 2}])), ...
%!           'case %d: %s', i, err.message);
%!   assert (fixtures ('read', 'keep.atr'), keep);
%!   assert (isequal (fixtures ('listing', pwd), before), 'case %d: a file was made', i);
%!   assert (vord_annotators (), [0 0]);
%! end
%! names = {'keep', 'a.b';  'keep', '../x';  'keep', '';  'k.p', 'atr';  'sub/', 'atr'};
%! for i = 1:rows (names)
%!   err = fixtures ('raised', @() vord_write_annotations (names{i, :}, ok));
%!   assert (strcmp (err.identifier, 'vord:write_annotations:badArgument'), 'name %d: %s', i, err.message);
%! end
%! assert (isequal (fixtures ('listing', pwd), before));
%! % Kept: chan 0 to 255, subtype and num -128 to 127 are stored as given (MIT
%! % words: SUB 61, CHN 62, NUM 60 carry the byte), annotations out of order
%! % come back in the file's order, and none is lost.
%! ann = struct ('sample', [9; 3; 3; 1024], 'code', [5; 1; 1; 28], 'subtype', [-128; 127; 0; 0], ...
%!               'chan', [255; 0; 128; 0], 'num', [0; -128; 127; 0], 'aux', {{''; ''; ''; '(N'}});
%! vord_write_annotations ('ch', 'atr', ann);
%! b = fixtures ('read', 'ch.atr');
%! % (code, value) words in the library's order: the annotation, then SUB,
%! % CHN and NUM where they change (a byte in 10 bits), AUX and its text.
%! cv = [1 3; 61 127; 60 896;  1 0; 62 128; 60 127;  5 6; 61 896; 62 255; 60 0;
%!       28 1015; 62 0; 63 3];
%! want = [words(cv(:, 1) * 1024 + cv(:, 2)), uint8('(N'), 0, 0, 0, 0];
%! assert (b, want);
%! A = read_all ('ch', 'atr');
%! assert ([A.time], [3 3 9 1024]);
%! assert ([A.anntyp], [1 1 5 28]);
%! assert ([A.subtyp], [127 0 -128 0]);
%! assert ([A.num], [-128 127 0 0]);
%! assert (mod ([A.chan], 256), [0 128 255 0]);
%! back = vord_read_annotations ('ch', 'atr');
%! assert ([back.sample back.code back.subtype back.chan back.num], ...
%!         [3 1 127 0 -128; 3 1 0 128 127; 9 5 -128 255 0; 1024 28 0 0 0]);
%! assert (back.aux, {''; ''; ''; '(N'});

%!test
%! % RECORD may name a folder, made if absent, relative or absolute; the
%! % file goes beside the record's header and notes its frequency, and
%! % vord_read_annotations reads it back by the same name.
%! top = pwd;
%! mkdir ('work');
%! cd ('work');
%! unwind_protect
%!   mkdir ('../up');
%!   f = fopen ('../up/r.hea', 'w'); fputs (f, sprintf ('r 0 360\r\n')); fclose (f);
%!   mkdir (fullfile (top, 'abs'));
%!   f = fopen (fullfile (top, 'abs', 'r.hea'), 'w'); fputs (f, sprintf ('r 0 500\r\n')); fclose (f);
%!   cases = {'sub/r', 'sub';  '../up/r', '../up';  fullfile(top, 'abs', 'r'), fullfile(top, 'abs')};
%!   for i = 1:rows (cases)
%!     vord_write_annotations (cases{i, 1}, 'atr', struct ('sample', [2; 5] * i, 'code', [1; 5]));
%!     got = fixtures ('listing', cases{i, 2});
%!     assert (any (strcmp (got, './r.atr')) && ! any (strncmp (got, './.', 3)), 'case %d', i);
%!     here = cd (cases{i, 2});
%!     A = read_all ('r', 'atr');
%!     assert ([A.time], [2 5] * i);
%!     if (i > 1)   % (the layer's reader finds a record by path through its header)
%!       assert (vord_read_annotations (cases{i, 1}, 'atr').sample, [2; 5] * i);
%!     end
%!     text = char (fixtures ('read', 'r.atr'));
%!     assert (isempty (strfind (text, 'time resolution')) == (i == 1), 'case %d', i);
%!     assert (isempty (strfind (text, 'time resolution: 500')) == (i != 3), 'case %d', i);
%!     cd (here);
%!   end
%!   assert (! exist ('r.atr', 'file'));
%! unwind_protect_cleanup
%!   cd (top);
%! end_unwind_protect

%!test
%! % The caller's record open for input, its times, its output annotator and
%! % the annotation resolution are left as found.
%! f = fopen ('in.hea', 'w'); fprintf (f, 'in 1 360 4\r\nin.dat 16 200 16 0 5 0 0 a\r\n'); fclose (f);
%! f = fopen ('in.dat', 'w'); fwrite (f, [5 6 7 8], 'int16', 0, 'ieee-le'); fclose (f);
%! f = fopen ('w250.hea', 'w'); fputs (f, sprintf ('w250 0 250\r\n')); fclose (f);
%! VORD_wfdbquit ();
%! VORD_isigopen ('in');
%! VORD_annopen ('+in', struct ('name', 'mine', 'stat', 'WFDB_WRITE'));
%! old = fixtures ('set_afreq', 90);
%! state = @() {VORD_strtim('1:00'), VORD_sampfreq(), VORD_getifreq(), vord_libstate(), vord_annotators()};
%! before = state ();
%! vord_write_annotations ('w250', 'atr', struct ('sample', [1; 2], 'code', [1; 1]));
%! assert (state (), before);
%! vord_write_annotations ('none', 'atr', struct ('sample', 1, 'code', 1));
%! assert (state (), before);
%! assert (VORD_getvec (1, 2), [5; 6]);
%! VORD_putann (0, struct ('time', 1, 'anntyp', 1, 'subtyp', 0, 'chan', 0, 'num', 0, 'aux', ''));
%! assert (isempty (fixtures ('raised', @() VORD_wfdbquit ()).message));
%! assert (numel (read_all ('in', 'mine')), 1);
%! assert ([read_all('w250', 'atr').time], [1 2]);
%! fixtures ('set_afreq', old);

%!testif ; fixtures ('can_mount')
%! % A full disk: vord:write_annotations:failed, the old file kept whole, no
%! % partial or staging file, nothing left for a later call to report.
%! mnt = fixtures ('mount_small', 64);
%! unwind_protect
%!   keep = fixture ('small/keep.atr', 75);
%!   n = 40000;
%!   err = fixtures ('raised', @() vord_write_annotations ('small/keep', 'atr', struct ('sample', (1:n)', 'code', ones (n, 1))));
%!   assert (err.identifier, 'vord:write_annotations:failed');
%!   assert (! isempty (strfind (err.message, 'No space left on device')), err.message);
%!   assert (fixtures ('listing', 'small'), {'./keep.atr'});
%!   assert (fixtures ('read', 'small/keep.atr'), keep);
%!   assert (vord_annotators (), [0 0]);
%!   assert (isempty (fixtures ('raised', @() VORD_wfdbquit ()).message));
%! unwind_protect_cleanup
%!   VORD_wfdbquit ();
%!   fixtures ('unmount', mnt);
%! end_unwind_protect

%!test
%! % The rename into place fails, or an error is raised there: the old file
%! % is kept byte for byte and no staging file is left; the failed rename is
%! % vord:write_annotations:failed saying the old one is kept.
%! for how = {'status', 'raise'}
%!   mkdir ('ra');
%!   keep = fixture ('ra/keep.atr', 75);
%!   shim = fixtures ('failing', {'rename', '\.vord-[^/]*/keep\.atr -> ', how{1}});
%!   unwind_protect
%!     err = fixtures ('raised', @() vord_write_annotations ('ra/keep', 'atr', struct ('sample', (1:9)', 'code', ones (9, 1))));
%!   unwind_protect_cleanup
%!     fixtures ('unfailing', shim);
%!   end_unwind_protect
%!   assert (! isempty (strfind (err.message, 'injected failure')), err.message);
%!   if (strcmp (how{1}, 'status'))
%!     assert (err.identifier, 'vord:write_annotations:failed');
%!     assert (! isempty (strfind (err.message, 'could not be put in place (the old one is kept)')), err.message);
%!   end
%!   assert (fixtures ('listing', 'ra'), {'./keep.atr'});
%!   assert (fixtures ('read', 'ra/keep.atr'), keep);
%!   assert (vord_annotators (), [0 0]);
%!   confirm_recursive_rmdir (false, 'local');
%!   rmdir ('ra', 's');
%! end

%!test
%! % A second Octave rewrites annotator atr over and over, in turn with 100
%! % and 150 annotations, while this one reads it: each read is one or the
%! % other whole.
%! ann = @(n) struct ('sample', (1:n)' * 3, 'code', mod ((1:n)', 2) * 4 + 1);
%! vord_write_annotations ('rw', 'atr', ann (100));
%! layer = fileparts (which ('vord_write_annotations'));
%! mexdir = fileparts (which ('VORD_annopen'));
%! f = fopen ('writer.m', 'w');
%! fprintf (f, ['ann = @(n) struct (''sample'', (1:n)'' * 3, ''code'', mod ((1:n)'', 2) * 4 + 1);\n' ...
%!              'for k = 1:150, vord_write_annotations (''rw'', ''atr'', ann (150)); ' ...
%!              'vord_write_annotations (''rw'', ''atr'', ann (100)); end\n' ...
%!              'fclose (fopen (''writer.done'', ''w''));\n']);
%! fclose (f);
%! cli = fullfile (OCTAVE_HOME (), 'bin', 'octave-cli');
%! pid = system (sprintf ('"%s" --no-history --norc --path "%s" --path "%s" writer.m', cli, mexdir, layer), ...
%!               false, 'async');
%! seen = [0 0 0];   % 100, 150, other
%! VORD_wfdbquiet ();
%! t0 = time ();
%! while (! exist ('writer.done', 'file') && time () - t0 < 120)
%!   try
%!     A = read_all ('rw', 'atr');
%!     n = numel (A);
%!     if ((n == 100 || n == 150) && isequal ([A.time], (1:n) * 3))
%!       seen(1 + (n == 150)) += 1;
%!     else
%!       seen(3) += 1;
%!     end
%!   catch
%!     seen(3) += 1;
%!     VORD_wfdbquit ();
%!   end
%! end
%! waitpid (pid);
%! VORD_wfdbverbose ();
%! assert (exist ('writer.done', 'file') == 2);
%! assert (seen(3), 0);
%! assert (all (seen(1:2) > 0), 'reads: %d and %d', seen(1), seen(2));
