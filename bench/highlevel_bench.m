% highlevel_bench: times the high-level layer, in the current folder.
%
%   octave-cli --no-history --norc --eval "addpath(LAYERDIR); addpath(MEXDIR); addpath(BENCHDIR); highlevel_bench"
%
% 1. vord_read('100') in physical units, beside what it is made of (the
%    one-pass read of vord_readsignals), the plain path it replaces over our
%    library (VORD_getvec, then VORD_aduphys per column), and floors: the
%    read with the conversion as Octave arithmetic, a fresh matrix of the
%    same size written in full (ones), and the bytes of 100.dat read with no
%    decoding (fread); the ratios of the same run.
%    Record 100 is read from VORD_RECORDS (the shared records) when it is
%    there; otherwise a record of the same shape (650000 x 2, format 212)
%    is written here and read instead.
% 2. The layer's own cost against the module calls it needs, in the same
%    run: vord_read of a 10 s window (rows 108000 to 111600, from 300 s)
%    beside VORD_isigopen, VORD_isigsettime, VORD_getvec(2, 3600), two
%    VORD_aduphys and VORD_wfdbquit; vord_read_annotations of annotator atr
%    beside VORD_annopen + VORD_getann (and the layer module it reads with,
%    vord_readannotations, alone). Without the shared records the record
%    written here gets an annotator of the same size (2274 beats).
% 3. vord_map over 16 generated 30-minute records (360 Hz, 2 signals,
%    format 212) with a small beat detector per record, with 1, 2 and 4
%    workers: the times and the speed-up over one worker.
% Each figure is the best of several runs.
function highlevel_bench()
  setenv('WFDB', ['. ' getenv('VORD_RECORDS')]);
  record = '100';
  if ~exist(fullfile(getenv('VORD_RECORDS'), '100.hea'), 'file')
    record = 'hl100';
    if ~exist('hl100.hea', 'file')
      vord_write(record, synthetic(650000, 1), 360, 'format', 212, 'physical', false, 'adczero', 0);
    end
  end
  dat = [fileparts(VORD_wfdbfile('hea', record)) filesep record '.dat'];
  if isempty(VORD_wfdbfile('atr', record))
    vord_write_annotations(record, 'atr', synthetic_beats(650000));
  end

  printf('%-52s %10s %10s\n', 'vord_read of record 100 (650000 x 2, fmt 212)', 'best ms', 'target ms');
  n = 25;
  t_read = best(@() vord_read(record), n);
  t_adc = best(@() vord_read(record, 'physical', false), n);
  t_part = best(@() vord_read(record, 'from', 1000, 'to', 361000, 'signals', 2), n);
  t_pass = best(@() one_pass(record), n);
  t_getvec = best(@() getvec_only(record), n);
  t_parts = best(@() getvec_aduphys(record), n);
  t_ones = best(@() make_ones(650000), n);
  t_fread = best(@() fread_all(dat), n);
  t_arith = best(@() getvec_arithmetic(record), n);
  printf('%-52s %10.1f %10s\n', 'vord_read(''100''), physical units', t_read, verdict(t_read, 8));
  printf('%-52s %10.1f\n', 'vord_read(''100'', ''physical'', false)', t_adc);
  printf('%-52s %10.1f\n', 'vord_read, 1000 s of signal 2', t_part);
  printf('%-52s %10.1f\n', 'parts: VORD_isigopen + vord_readsignals (one pass)', t_pass);
  printf('%-52s %10.1f\n', 'plain: VORD_isigopen + VORD_getvec(2, 650000, 0)', t_getvec);
  printf('%-52s %10.1f\n', 'plain: the same + VORD_aduphys of both columns', t_parts);
  printf('%-52s %10.1f\n', 'floor: the read + (X - baseline) / gain in Octave', t_arith);
  printf('%-52s %10.1f\n', 'floor: ones(650000, 2) (a fresh matrix, written)', t_ones);
  printf('%-52s %10.1f\n', 'floor: fread of the signal file''s bytes', t_fread);
  printf('ratios of this run: vord_read / ones %.2f; vord_read / one pass %.2f; vord_read / plain getvec + aduphys %.2f\n', ...
         t_read / t_ones, t_read / t_pass, t_read / t_parts);
  printf('the layer''s own work (beyond the one-pass read): %.1f ms\n\n', t_read - t_pass);

  % The layer's own cost: each call beside the module calls it needs,
  % alternated so that both meet the same load.
  n = 201;
  printf('%-52s %10s %10s\n', 'the layer''s own cost (record 100)', 'best ms', 'ratio');
  [t_win, t_win_floor] = best_pair(@() vord_read(record, 'from', 108000, 'to', 111600), ...
                                   @() window_calls(record), n);
  [t_ann, t_ann_floor] = best_pair(@() vord_read_annotations(record, 'atr'), @() annotation_calls(record), n);
  VORD_wfdbquit();
  t_ann_module = best(@() vord_readannotations(record, 'atr', 360, 0, Inf, -128:127), n);
  printf('%-52s %10.3f %10s\n', 'vord_read, 10 s from 300 s (3600 x 2)', t_win, ...
         ratio_verdict(t_win / t_win_floor, 1.5));
  printf('%-52s %10.3f\n', 'floor: isigopen, isigsettime, getvec, 2 aduphys, quit', t_win_floor);
  printf('%-52s %10.3f %10s\n', 'vord_read_annotations(''100'', ''atr'')', t_ann, ...
         ratio_verdict(t_ann / t_ann_floor, 1.2));
  printf('%-52s %10.3f\n', 'floor: VORD_annopen + VORD_getann (2274 x 1 struct)', t_ann_floor);
  printf('%-52s %10.3f\n', 'parts: vord_readannotations (the columns) alone', t_ann_module);
  printf('ratios of this run: window %.2f (target <= 1.5); annotations %.2f (target <= 1.2)\n\n', ...
         t_win / t_win_floor, t_ann / t_ann_floor);

  % 16 records of 30 minutes.
  names = arrayfun(@(k) sprintf('hlmap%02d', k), 1:16, 'UniformOutput', false);
  for k = 1:numel(names)
    if ~exist([names{k} '.hea'], 'file')
      vord_write(names{k}, synthetic(648000, k), 360, 'format', 212, 'physical', false, 'adczero', 0);
    end
  end
  printf('vord_map(@detect, 16 records of 30 min)\n');
  printf('%-12s %10s %10s\n', 'workers', 'best s', 'speed-up');
  ref = vord_map(@detect, names, 'workers', 1);
  t1 = NaN;
  for workers = [1 2 4]
    t = best(@() check(vord_map(@detect, names, 'workers', workers), ref), 3) / 1000;
    if workers == 1
      t1 = t;
    end
    printf('%-12d %10.2f %10.2f\n', workers, t, t1 / t);
  end
end

function ms = best(f, n)
  ms = Inf;
  for i = 1:n
    tic;
    f();
    ms = min(ms, toc * 1000);
  end
end

% The best of N runs of F and of G, taken in turn.
function [f_ms, g_ms] = best_pair(f, g, n)
  f_ms = Inf;
  g_ms = Inf;
  for i = 1:n
    tic;
    f();
    f_ms = min(f_ms, toc * 1000);
    tic;
    g();
    g_ms = min(g_ms, toc * 1000);
  end
end

function s = ratio_verdict(r, target)
  s = sprintf('%.2f <= %g %s', r, target, ifelse(r <= target, 'met', 'MISSED'));
end

function s = verdict(ms, target)
  s = sprintf('%g %s', target, ifelse(ms <= target, 'met', 'MISSED'));
end

function getvec_only(record)
  VORD_isigopen(record);
  VORD_getvec(2, 650000, 0);
  vord_isigclose();
end

function one_pass(record)
  S = VORD_isigopen(record);
  vord_readsignals(0:numel(S) - 1, 0, -1, true);
  vord_isigclose();
end

% The module calls a 10 s window needs, in physical units.
function window_calls(record)
  VORD_isigopen(record);
  VORD_isigsettime(108000);
  X = VORD_getvec(2, 3600);
  VORD_aduphys(0, X(:, 1));
  VORD_aduphys(1, X(:, 2));
  VORD_wfdbquit();
end

% The module calls of an annotator read whole (annopen closes the one
% opened before).
function annotation_calls(record)
  VORD_annopen(record, struct('name', 'atr', 'stat', 'WFDB_READ'));
  VORD_getann(0);
end

function make_ones(n)
  X = ones(n, 2);
  X(end) = 2;
end

function getvec_aduphys(record)
  VORD_isigopen(record);
  X = VORD_getvec(2, 650000, 0);
  VORD_aduphys(0, X(:, 1));
  VORD_aduphys(1, X(:, 2));
  vord_isigclose();
end

% What a whole-column converter could reach: the read and one vectorised
% expression per column.
function getvec_arithmetic(record)
  S = VORD_isigopen(record);
  X = VORD_getvec(2, 650000, 0);
  for k = 1:2
    X(:, k) = (X(:, k) - S(k).baseline) / S(k).gain;
  end
  vord_isigclose();
end

function fread_all(file)
  f = fopen(file, 'r');
  fread(f, Inf, 'uint8=>uint8');
  fclose(f);
end

% Two ECG-like columns in ADC units (format 212 range): spikes every 0.8 s.
function X = synthetic(n, seed)
  t = (0:n - 1)' / 360;
  beat = exp(-0.5 * ((mod(t + 0.01 * seed, 0.8) - 0.4) / 0.012) .^ 2);
  X = round([beat * 800 + 20 * sin(2 * pi * 0.3 * t), beat * -400 + 10 * cos(2 * pi * 0.2 * t)]);
end

% Beat labels of the shape of 100.atr: 2274 over N rows, one in 30 a V, a
% rhythm text at every 200th.
function ann = synthetic_beats(n)
  k = 2274;
  ann.sample = round(linspace(100, n - 100, k))';
  ann.code = ones(k, 1);
  ann.code(30:30:end) = 5;
  ann.aux = repmat({''}, k, 1);
  ann.aux(1:200:end) = {'(N'};
end

% A small beat detector: band-limited slope, threshold, refractory period.
function n = detect(record)
  rec = vord_read(record);
  x = rec.signals(:, 1);
  d = filter([1 0 -1], 1, filter(ones(1, 5) / 5, 1, x)) .^ 2;
  above = d > 0.3 * max(d);
  onsets = find(above & ~[false; above(1:end - 1)]);
  n = numel(onsets([true; diff(onsets) > 0.25 * rec.fs]));
end

function check(R, ref)
  if ~isequal(R, ref)
    error('highlevel_bench: vord_map with workers gave other results than serially');
  end
end
