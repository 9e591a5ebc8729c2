% VORD_READANNOTATIONS  An annotator's annotations, straight into columns.
%
%   [ANN, FAILURE, READ] = vord_readannotations(RECORD, ANNOTATOR, FREQ, FROM, TO, CODES)
%
%   Opens annotator ANNOTATOR of RECORD beside the annotators open now
%   (they keep their numbers and positions), reads it to its end and closes
%   it again. ANN holds the annotations whose sample lies in [FROM, TO) and
%   whose code is one of CODES, as columns (the fields of
%   vord_read_annotations): sample, time, code, mnemonic, subtype, chan
%   (0 to 255), num, aux, and complete (true when the file was read to its
%   end). The values are those of VORD_getann and VORD_annstr, read with the
%   frequency FREQ set (NaN or 0: none, and the times are the file's own
%   ticks; []: the frequency on the record line of RECORD's header, or
%   none without a header); time is sample / FREQ, or, in a file that
%   states its own time resolution R, the annotation's own ticks / R.
%
%   FAILURE is '' when the file was read to its end; where it is damaged
%   part way, ANN holds the annotations before the damage and FAILURE says
%   what is wrong. READ is the number of annotations read from the file
%   (kept or not), or -1 when it cannot be opened (FAILURE says why; ANN is
%   []).
%
%   vord_read_annotations uses it; it leaves the frequency FREQ set, which
%   its caller restores (vord_libstate).
%
%   See also vord_read_annotations, VORD_annopen, VORD_getann, VORD_annstr.

%!function write_bytes(file, b)
%!  f = fopen(file, 'w'); fwrite(f, b, 'uint8'); fclose(f);
%!endfunction

%!function b = words(codes, steps, chans, auxes)
%!  % MIT annotation words, little-endian (code << 10 | time step), each
%!  % followed by a CHN word (62) where its channel is not the one before
%!  % and an AUX word (63, the text's length) with its text where it has one.
%!  w = @(code, step) [mod(step, 256), code * 4 + floor(step / 256)];
%!  b = [];
%!  chan = 0;
%!  for i = 1:numel(codes)
%!    b = [b, w(codes(i), steps(i))];
%!    if chans(i) ~= chan
%!      b = [b, w(62, chans(i))];
%!      chan = chans(i);
%!    end
%!    if ~isempty(auxes{i})
%!      t = double(auxes{i});
%!      b = [b, w(63, numel(t)), t, zeros(1, mod(numel(t), 2))];
%!    end
%!  end
%!  b = [b, 0 0];
%!endfunction

%!function A = plain(record, annotator, freq)
%!  % The same annotations through the plain modules, as columns.
%!  VORD_setsampfreq(freq);
%!  VORD_annopen(['+' record], struct('name', annotator, 'stat', 'WFDB_READ'));
%!  n = vord_annotators();
%!  S = VORD_getann(n(1) - 1);
%!  VORD_iannclose(n(1) - 1);
%!  A.sample = [S.time]';
%!  A.code = [S.anntyp]';
%!  A.subtype = [S.subtyp]';
%!  A.chan = mod([S.chan]', 256);
%!  A.num = [S.num]';
%!  A.aux = {S.aux}';
%!endfunction

%!shared codes, steps, chans, auxes
%! % ax (250 Hz): 40 annotations, N, V, + and ~ in turn, channels up to 255,
%! % rhythm texts that repeat and one of odd length.
%! f = fopen('ax.hea', 'w'); fputs(f, sprintf('ax 0 250 10000\n')); fclose(f);
%! codes = repmat([1 5 28 14], 1, 10);
%! steps = 3 + mod(0:39, 7) * 11;
%! chans = mod((0:39) * 37, 256);
%! auxes = repmat({''}, 1, 40);
%! auxes([3 11 19 27 35]) = {'(N', '(AFL', '(N', '(B', 'odd'};
%! write_bytes('ax.q', words(codes, steps, chans, auxes));

%!test
%! % Every annotation, then ranges and codes (few enough for the
%! % element-by-element texts, too): the values of VORD_getann and
%! % VORD_annstr, bit for bit.
%! VORD_wfdbquit();
%! A = plain('ax', 'q', 250);
%! assert(A.sample, cumsum(steps)');
%! cases = {
%!   0,   Inf, -128:127
%!   100, 900, -128:127
%!   0,   Inf, [5 28]
%!   300, 400, 14
%!   0,   Inf, zeros(0, 1)
%!   1e9, Inf, 1
%! };
%! for i = 1:rows(cases)
%!   [from, to, kept] = cases{i, :};
%!   [ann, failure, count] = vord_readannotations('ax', 'q', 250, from, to, kept);
%!   assert([isempty(failure), count, ann.complete], [true 40 true]);
%!   k = A.sample >= from & A.sample < to & ismember(A.code, kept);
%!   assert(fieldnames(ann)', {'sample', 'time', 'code', 'mnemonic', 'subtype', 'chan', 'num', 'aux', 'complete'});
%!   for f = {'sample', 'code', 'subtype', 'chan', 'num', 'aux'}
%!     assert(isequal(ann.(f{1}), A.(f{1})(k)), 'case %d: %s', i, f{1});
%!   end
%!   assert(isequal(ann.time, A.sample(k) / 250), 'case %d: time', i);
%!   m = VORD_annstr(A.code(k));
%!   if ischar(m), m = {m}; end
%!   assert(isequal(ann.mnemonic, reshape(m, [], 1)), 'case %d: mnemonic', i);
%! end
%! assert(vord_annotators(), [0 0]);
%! VORD_wfdbquit();

%!test
%! % Beside the caller's annotators: they stay open where they were, the
%! % one read is closed again; a missing file gives -1 and the library's
%! % reason, and closes nothing of the caller's.
%! VORD_wfdbquit();
%! VORD_annopen('ax', struct('name', {'q', 'out'}, 'stat', {'WFDB_READ', 'WFDB_WRITE'}));
%! first = VORD_getann(0, 3);
%! ann = vord_readannotations('ax', 'q', 250, 0, Inf, -128:127);
%! assert(numel(ann.sample), 40);
%! assert(vord_annotators(), [1 1]);
%! assert(VORD_getann(0, 1).time, sum(steps(1:4)));
%! [ann, failure, count] = vord_readannotations('ax', 'nosuch', 250, 0, Inf, 1);
%! assert(count, -1);
%! assert(isempty(ann));
%! assert(! isempty(strfind(failure, 'nosuch')), failure);
%! assert(vord_annotators(), [1 1]);
%! assert(VORD_getann(0, 1).time, sum(steps(1:5)));
%! VORD_wfdbquit();

%!test
%! % Damaged part way (cut inside the third annotation's text): the
%! % annotations before it, the reason, and the count read.
%! cut = words(codes(1:3), steps(1:3), chans(1:3), auxes(1:3));
%! write_bytes('ax.cut', cut(1:end - 3));
%! VORD_wfdbquit();
%! [ann, failure, count] = vord_readannotations('ax', 'cut', 250, 0, Inf, 5);
%! assert(count, 2);
%! assert([ann.sample; ann.complete], [sum(steps(1:2)); 0]);
%! assert(! isempty(strfind(failure, 'unexpected physical end of file')), failure);
%! write_bytes('ax.none', [0 0]);
%! [ann, failure, count] = vord_readannotations('ax', 'none', 250, 0, Inf, 1);
%! assert({size(ann.sample), size(ann.aux), size(ann.mnemonic), failure, count, ann.complete}, ...
%!        {[0 1], [0 1], [0 1], '', 0, true});
%! VORD_wfdbquit();

%!test
%! % A file at its own resolution (1000 ticks a second, the library's
%! % note first): time in its own ticks, sample at FREQ; with no FREQ both
%! % are the ticks.
%! note = double('## time resolution: 1000');
%! w = @(code, step) [mod(step, 256), code * 4 + floor(step / 256)];
%! write_bytes('ax.own', [w(22, 0), w(63, numel(note)), note, 0 236 255 255 255 255 1 0, ...
%!                        w(1, 1001), w(5, 1002), w(1, 999), 0 0]);
%! VORD_wfdbquit();
%! ticks = [1001; 2003; 3002];
%! cases = {250, plain('ax', 'own', 250).sample; NaN, ticks; 1000, ticks};
%! for i = 1:rows(cases)
%!   ann = vord_readannotations('ax', 'own', cases{i, 1}, 0, Inf, [1 5]);
%!   assert(ann.time, ticks / 1000, 1e-15);
%!   assert(ann.sample, cases{i, 2});
%! end
%! assert(cases{1, 2}, floor(ticks / 4 + 0.5));
%! ann = vord_readannotations('ax', 'own', 250, 500, Inf, 1);
%! assert([ann.sample, ann.time], [751, 3.002]);
%! VORD_wfdbquit();

%!test
%! % FREQ [] is the frequency the record line states: a plain number, a
%! % number with a counter frequency after it, none (no field, or no
%! % header: NaN times).
%! w = @(code, step) [mod(step, 256), code * 4 + floor(step / 256)];
%! cases = {
%!   'fa', sprintf('# a comment\r\n\r\n  fa 0 250 10000\r\n'), 250
%!   'fb', sprintf('fb 2 125/1000(3) 40 10:00:00\n'),             125
%!   'fc', sprintf('fc 0\n'),                                     NaN
%!   'fd', '',                                                    NaN
%! };
%! VORD_wfdbquit();
%! for i = 1:rows(cases)
%!   if ! isempty(cases{i, 2})
%!     f = fopen([cases{i, 1} '.hea'], 'w'); fputs(f, cases{i, 2}); fclose(f);
%!   end
%!   write_bytes([cases{i, 1} '.q'], [w(1, 50), w(5, 25), 0 0]);
%!   ann = vord_readannotations(cases{i, 1}, 'q', [], 0, Inf, -128:127);
%!   assert(ann.time, [50; 75] / cases{i, 3});
%!   assert(ann.sample, [50; 75]);
%! end
%! VORD_wfdbquit();

%!error <Six inputs>
%! vord_readannotations('ax', 'q');
