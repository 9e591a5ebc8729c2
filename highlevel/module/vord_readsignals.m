% VORD_READSIGNALS  Rows of the open input signals, straight into physical units.
%
%   [X, DONE, FAILURE] = vord_readsignals(SIGNALS, FROM, TO, PHYSICAL)
%   [X, DONE, FAILURE] = vord_readsignals(SIGNALS, FROM, TO, PHYSICAL, LENGTH)
%
%   Reads rows FROM up to (not including) TO of the record open for input
%   (TO = -1: to the end of the data), one VORD_getvec row each, and returns
%   the columns of the signals SIGNALS (signal numbers from 0, in any order,
%   repeats allowed). With PHYSICAL true each value is what VORD_aduphys
%   gives for it, bit for bit, and invalid samples (-32768) are NaN;
%   otherwise the ADC values as doubles. The rows are decoded, selected and
%   converted in one pass, with no matrix of all signals in between.
%
%   A range is the counted read VORD_getvec(NSIG, TO - FROM, FROM), up to
%   the end of the data where TO is beyond it; rows to the end (TO = -1) are
%   those of the whole-record read VORD_getvec(NSIG).
%
%   FAILURE is '' when X holds every row asked for. Where a read fails, X
%   holds the rows before it and FAILURE the library's message of that read
%   ("getvec: unexpected EOF in signal 1", "getvec: checksum error in
%   signal 0", "getvec: error opening segment x"); where the data end
%   before the length the headers state (or LENGTH, the record line's
%   length, for signals without checksum fields) FAILURE says so. One check,
%   made by the read itself.
%
%   DONE is 1 when the rows were read; -1 when the WFDB library in use has
%   no bulk reads (nothing was read: the caller reads with VORD_getvec and
%   VORD_aduphys instead).
%
%   vord_read uses it; it needs our WFDB library's bulk-read extensions.
%
%   See also vord_read, VORD_getvec, VORD_aduphys.

%!function write_hea(name, text)
%!  f = fopen([name '.hea'], 'w'); fputs(f, do_string_escapes(text)); fclose(f);
%!endfunction

%!function write_bytes(file, b)
%!  f = fopen(file, 'w'); fwrite(f, b, 'uint8'); fclose(f);
%!endfunction

%!function c = checksum(x)
%!  % The header's checksum: the 16-bit two's complement sum of the samples.
%!  c = mod(sum(x), 65536);
%!  c = c - 65536 * (c >= 32768);
%!endfunction

%!function b = fmt16(X)
%!  % Format 16: frames in a row, 16-bit little-endian two's complement.
%!  v = mod(reshape(X.', [], 1), 65536);
%!  b = [mod(v, 256), floor(v / 256)].';
%!endfunction

%!function b = fmt212(X)
%!  % Format 212: two 12-bit samples in three bytes, low bytes first, the
%!  % high nibbles together in the middle byte; an odd count ends padded.
%!  v = mod(reshape(X.', [], 1), 4096);
%!  if mod(numel(v), 2), v(end + 1) = 0; end
%!  a = v(1:2:end); c = v(2:2:end);
%!  b = [mod(a, 256), floor(a / 256) + 16 * floor(c / 256), mod(c, 256)].';
%!endfunction

%!function X = plain(nsig, sel, from, to, physical, len)
%!  % The plain path: VORD_getvec of all signals, then the selection and
%!  % one VORD_aduphys per column, invalid samples as NaN. Rows to the end
%!  % (TO -1) are those of the whole-record read; a range is the counted
%!  % read from FROM, ending at the end of the data (LEN rows) where TO is
%!  % beyond it.
%!  if to < 0
%!    X = VORD_getvec(nsig);
%!    X = X(min(from, rows(X)) + 1:end, :);
%!  else
%!    X = zeros(0, nsig);
%!    to = min(to, len);
%!    if to > from
%!      X = VORD_getvec(nsig, to - from, from);
%!    end
%!  end
%!  X = X(:, sel);
%!  if physical
%!    for j = 1:numel(sel)
%!      bad = X(:, j) == -32768;
%!      X(:, j) = VORD_aduphys(sel(j) - 1, X(:, j));
%!      X(bad, j) = NaN;
%!    end
%!  end
%!endfunction

%!function open_as(record, mode, freq)
%!  VORD_wfdbquit();
%!  VORD_setgvmode(mode);
%!  VORD_wfdbquiet();
%!  VORD_isigopen(record);
%!  VORD_wfdbverbose();
%!  if freq > 0, VORD_setifreq(freq); end
%!endfunction

%!function n = compare(record, mode, freq, cases)
%!  % Each case {sel, from, to}, in both units: the one-pass rows equal the
%!  % plain path's bit for bit (NaN included). n: the cases done in one pass.
%!  n = 0;
%!  for i = 1:rows(cases)
%!    [sel, from, to] = cases{i, :};
%!    for physical = [true false]
%!      open_as(record, mode, freq);
%!      nsig = numel(VORD_isigopen(record));
%!      if isequal(sel, 0), sel = 1:nsig; end   % 0: all signals
%!      open_as(record, mode, freq);
%!      [X, done] = vord_readsignals(sel - 1, from, to, physical);
%!      assert(any(done == [0 1]), '%s case %d: not our library', record, i);
%!      if done == 0
%!        assert(isempty(X));
%!        continue;
%!      end
%!      n = n + 1;
%!      open_as(record, mode, freq);
%!      len = rows(VORD_getvec(nsig));
%!      if freq > 0 && to > len
%!        % Resampled, the rows after a seek are not those of the whole
%!        % read: where the counted reads from FROM end.
%!        open_as(record, mode, freq);
%!        VORD_getvec(nsig, 0, from);
%!        len = from;
%!        while true
%!          try, VORD_getvec(nsig, 1); catch, break; end
%!          len = len + 1;
%!        end
%!      end
%!      open_as(record, mode, freq);
%!      P = plain(nsig, sel, from, to, physical, len);
%!      assert(isequal(size(X), size(P)), '%s %s %g case %d: size', record, mode, freq, i);
%!      assert(isequal(typecast(X(:), 'uint64'), typecast(P(:), 'uint64')), ...
%!             '%s %s %g case %d physical %d', record, mode, freq, i, physical);
%!    end
%!  end
%!endfunction

%!shared cases
%! % f16: 3 signals, format 16, 9 frames: invalid samples, an uncalibrated
%! % signal (gain 0), a negative baseline and gain.
%! X16 = [10 -1 5; -20 0 -32768; 300 1 7; -32768 2 8; 32767 -32767 9; 7 1000 1; 0 5 2; 1 6 3; -5 -6 4];
%! write_bytes('f16.dat', fmt16(X16));
%! write_hea('f16', sprintf(['f16 3 100 9\n' ...
%!   'f16.dat 16 200/mV 16 0 10 %d 0 a\nf16.dat 16 0/mV 16 0 -1 %d 0 b\n' ...
%!   'f16.dat 16 -37.5(-10)/mV 16 0 5 %d 0 c\n'], checksum(X16(:, 1)), checksum(X16(:, 2)), checksum(X16(:, 3))));
%! % f212: 2 signals, format 212, 7 frames (the last byte triple half
%! % padded); -2048 is the format's invalid sample.
%! X212 = [100 -2048; -1 2047; 2047 -2047; 0 1; -2048 5; 33 -33; 12 13];
%! write_bytes('f212.dat', fmt212(X212));
%! write_hea('f212', sprintf('f212 2 360 7\nf212.dat 212 200(1024)/mV 12 0 100 %d 0 x\nf212.dat 212 123.25/mV 12 0 -2048 %d 0 y\n', ...
%!   checksum(X212(:, 1)), checksum(X212(:, 2))));
%! % f80: 1 signal, format 80 (offset binary bytes), 6 frames; a byte of 0
%! % is invalid.
%! write_bytes('f80.dat', [128 0 255 1 200 127]);
%! write_hea('f80', 'f80 1 250 6\nf80.dat 80 50(3)/mV 8 0 0\n');
%! % mf: multi-frequency, signal 0 with 2 samples a frame, 5 frames.
%! M = [1 2 -3; 4 -32768 6; 7 8 9; -10 11 12; 13 14 -32768];
%! write_bytes('mf.dat', fmt16(M));
%! write_hea('mf', sprintf('mf 2 50 5\nmf.dat 16x2 20/mV 16 0 1 %d 0 fast\nmf.dat 16 8(2)/mV 16 0 -3 %d 0 slow\n', ...
%!   checksum(reshape(M(:, 1:2).', [], 1)), checksum(M(:, 3))));
%! % ms: a variable-layout multi-segment record: segment 1 (both signals), a
%! % 3-frame gap, segment 2 holding signal B only, 14 frames in all.
%! A1 = [1 2; 3 4; 5 -32768; 7 8; 9 10; 11 12];
%! B2 = [20; 21; -22; 23; 24];
%! write_bytes('ms_1.dat', fmt16(A1));
%! write_bytes('ms_2.dat', fmt16(B2));
%! write_hea('ms_l', 'ms_l 2 100 0\n~ 0 200/mV 16 0 0 0 0 A\n~ 0 50(5)/mV 16 0 0 0 0 B\n');
%! write_hea('ms_1', sprintf('ms_1 2 100 6\nms_1.dat 16 200/mV 16 0 1 %d 0 A\nms_1.dat 16 50(5)/mV 16 0 2 %d 0 B\n', ...
%!   checksum(A1(:, 1)), checksum(A1(:, 2))));
%! write_hea('ms_2', sprintf('ms_2 1 100 5\nms_2.dat 16 50(5)/mV 16 0 20 %d 0 B\n', checksum(B2)));
%! write_hea('ms', 'ms/4 2 100 14\nms_l 0\nms_1 6\n~ 3\nms_2 5\n');
%! % A record with no signals.
%! write_hea('z0', 'z0 0 100 5\n');
%! % Selections and ranges: all, reordered and repeated, whole and partial,
%! % past the end (the counted read fails), beyond the end, empty.
%! cases = {
%!   0, 0, -1
%!   0, 0, 3
%!   1, 2, 100
%!   1, 50, 60
%!   1, 4, 4
%!   [1 1], 1, -1
%! };

%!test
%! % Each format, each mode; multi-frequency in low and high resolution;
%! % resampled; the gap of a multi-segment record.
%! many = [cases; {[3 1 2], 1, 8; [2 3], 0, -1; [1 3 3], 5, 9}];
%! two = [cases; {[2 1], 0, -1; [2 2 1], 2, 6}];
%! runs = {
%!   'f16',  'WFDB_LOWRES', 0,   many
%!   'f16',  'WFDB_LOWRES', 150, many
%!   'f16',  'WFDB_LOWRES', 40,  many
%!   'f212', 'WFDB_LOWRES', 0,   two
%!   'f80',  'WFDB_LOWRES', 0,   cases
%!   'mf',   'WFDB_LOWRES', 0,   two
%!   'mf',   'WFDB_HIGHRES', 0,  two
%!   'mf',   'WFDB_HIGHRES', 75, two
%!   'ms',   'WFDB_LOWRES', 0,   [two; {[2 1], 4, 11; 2, 6, 9}]
%! };
%! for r = 1:rows(runs)
%!   n = compare(runs{r, :});
%!   % Single-segment lengths are known from the headers: every case is done
%!   % in one pass (resampled or multi-segment, the reads past the end need
%!   % the whole-record read).
%!   if runs{r, 3} == 0 && ! strcmp(runs{r, 1}, 'ms')
%!     assert(n == 2 * rows(runs{r, 4}), '%s: %d cases done in one pass', runs{r, 1}, n);
%!   else
%!     assert(n > 0);
%!   end
%! end
%! VORD_wfdbquit();
%! VORD_setgvmode('WFDB_LOWRES');

%!test
%! % vord_read gives the same bits as the plain path, 0 signals included.
%! for r = {'f16', 'f212', 'mf', 'ms'}
%!   VORD_wfdbquit();
%!   nsig = numel(VORD_isigopen(r{1}));
%!   P = plain(nsig, 1:nsig, 0, -1, true, -1);
%!   rec = vord_read(r{1});
%!   assert(isequal(typecast(rec.signals(:), 'uint64'), typecast(P(:), 'uint64')), r{1});
%! end
%! assert(size(vord_read('z0', 'from', 1, 'to', 4).signals), [3 0]);

%!test
%! % One output: DONE is made only when asked for (the host's output list
%! % has a single slot then).
%! VORD_wfdbquit(); VORD_isigopen('f212');
%! [X2, done] = vord_readsignals([1 0], 0, -1, true);
%! VORD_wfdbquit(); VORD_isigopen('f212');
%! X1 = vord_readsignals([1 0], 0, -1, true);
%! assert(done, 1);
%! assert(isequal(typecast(X1(:), 'uint64'), typecast(X2(:), 'uint64')));
%! % A FROM beyond any row VORD_getvec reads (beyond 64-bit integers too):
%! % left to the plain path.
%! [X, done] = vord_readsignals(0, 1e300, -1, true);
%! assert(isempty(X) && done == -1);
%! VORD_wfdbquit();

%!error <No input signals are open>
%! VORD_wfdbquit(); VORD_isigopen('z0'); vord_readsignals([], 0, -1, true);

%!error <SIGNALS: 2 is not an open input signal \(0 to 1\)>
%! VORD_wfdbquit(); VORD_isigopen('f212'); vord_readsignals([0 2], 0, -1, true);
%!error <TO one at or after it>
%! VORD_wfdbquit(); VORD_isigopen('f212'); vord_readsignals(0, 5, 2, true);
%!error <Four or five input arguments>
%! vord_readsignals(0, 0, -1);

%!test
%! % Every record of the shared records that opens: whole and partial reads.
%! dir_ = getenv('VORD_SHARED_RECORDS');
%! if isempty(dir_) || ! exist(fullfile(dir_, '100.hea'), 'file')
%!   return;   % no shared records here
%! end
%! for h = reshape(dir(fullfile(dir_, '*.hea')), 1, [])
%!   name = h.name(1:end - 4);
%!   VORD_wfdbquit();
%!   VORD_wfdbquiet();
%!   try
%!     nsig = numel(VORD_isigopen(name));
%!   catch
%!     nsig = 0;
%!   end
%!   VORD_wfdbverbose();
%!   if nsig == 0, continue; end
%!   compare(name, 'WFDB_LOWRES', 0, {1:nsig, 0, -1; nsig:-1:1, 1000, 5000; 1, 7, 100000000});
%! end
%! VORD_wfdbquit();
