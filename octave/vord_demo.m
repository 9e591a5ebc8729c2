% vord_demo  Write a two-signal ECG record with beat labels, read it back, plot it.
%
%   PNG = vord_demo()
%   PNG = vord_demo(RECORD)
%   PNG = vord_demo(RECORD, SECONDS)
%
% Without RECORD, writes the record vord_demo (60 s of a synthetic two-lead
% ECG at 360 Hz, format 212, with normal, atrial premature and ventricular
% beats labelled in the annotator atr) into the current folder through the
% writing modules, reads it back through the reading modules, checks that
% the samples are those written, and plots the first SECONDS (default 8) in
% physical units with the beat labels. With RECORD, plots that record
% instead (found along the WFDB path; its atr annotations are shown when it
% has them). The plot is saved as RECORD.png in the current folder; PNG is
% its full name.
%
% Uses VORD_setsampfreq, VORD_osigfopen, VORD_putvec, VORD_newheader,
% VORD_annopen, VORD_putann, VORD_wfdbquit, VORD_isigopen, VORD_sampfreq,
% VORD_getvec, VORD_getann, VORD_aduphys, VORD_annstr, VORD_wfdbquiet and
% VORD_wfdbverbose.
function png = vord_demo(record, seconds)
  if nargin < 2
    seconds = 8;
  end
  if nargin < 1 || isempty(record)
    record = 'vord_demo';
    written = write_demo_record(record);
  else
    written = [];
  end

  % Read the signals back.
  VORD_wfdbquit();
  S = VORD_isigopen(record);
  nsig = numel(S);
  if nsig == 0
    error('vord_demo: record %s has no signals', record);
  end
  fs = VORD_sampfreq(record);
  n = round(seconds * fs);
  if S(1).nsamp > 0
    n = min(n, S(1).nsamp);
  end
  X = VORD_getvec(nsig, n);
  print_signals(record, S, fs);
  if ~isempty(written)
    if isequal(X, written(1:n, :))
      printf('read back %d sample vectors of %d signals: identical to those written\n', n, nsig);
    else
      error('vord_demo: the samples read back differ from those written');
    end
  end

  % ADC units to physical units, signal by signal (library signal numbers
  % count from 0).
  P = zeros(size(X));
  for k = 1:nsig
    P(:, k) = VORD_aduphys(k - 1, X(:, k));
  end

  [times, labels, rhythm] = read_labels(record, n);
  printf('%d annotations in the plotted %.1f s\n', numel(times), n / fs);
  png = fullfile(pwd, [strrep(record, '/', '_') '.png']);
  plot_record(png, record, S, fs, P, times, labels, rhythm);
  VORD_wfdbquit();
end

% Synthesises the ECG, writes signals, header and annotations, and returns
% the samples written (ADC units, one column per signal).
function X = write_demo_record(record)
  fs = 360;
  duration = 60;
  [X, beat_times, beat_codes] = synthetic_ecg(fs, duration);

  VORD_wfdbquit();
  VORD_setsampfreq(fs);
  s = struct('fname', [record '.dat'], 'desc', {'MLII', 'V1'}, 'units', 'mV', ...
             'gain', 200, 'initval', 0, 'group', 0, 'fmt', 212, 'spf', 1, ...
             'bsize', 0, 'adcres', 11, 'adczero', 1024, 'baseline', 1024);
  VORD_osigfopen(s);
  VORD_putvec(X);
  VORD_newheader(record);

  % A rhythm annotation (normal sinus rhythm) before the first beat, then
  % one label per beat.
  n = numel(beat_times) + 1;
  time = num2cell([round(0.1 * fs); beat_times(:)]);
  anntyp = num2cell([28; beat_codes(:)]);       % 28: rhythm change
  aux = [{'(N'}; repmat({''}, n - 1, 1)];
  A = struct('time', time, 'anntyp', anntyp, 'subtyp', 0, 'chan', 0, 'num', 0, 'aux', aux);
  VORD_annopen(record, struct('name', 'atr', 'stat', 'WFDB_WRITE'));
  VORD_putann(0, A);
  VORD_wfdbquit();
  printf('wrote record %s: %d s, %d signals at %d Hz, %d beat labels\n', ...
         record, duration, columns(X), fs, numel(beat_times));
end

% A two-lead ECG (MLII-like and V1-like) built from Gaussian P, Q, R, S and
% T waves per beat, with respiratory variation of the RR interval, baseline
% wander and a little noise. Every ninth beat is a premature ventricular
% beat (wide QRS, no P wave, compensatory pause); every thirteenth an atrial
% premature beat. Returns samples in ADC units (gain 200/mV, zero 1024).
function [X, beat_times, beat_codes] = synthetic_ecg(fs, duration)
  randn('state', 20261222);
  t = (0:duration * fs - 1)' / fs;
  mv = zeros(numel(t), 2);
  beat_times = [];
  beat_codes = [];
  tb = 0.45;
  k = 0;
  while tb < duration - 0.6
    k += 1;
    rr = 0.8 + 0.05 * sin(2 * pi * tb / 4);
    if mod(k, 9) == 5
      code = 5;                 % ventricular premature beat
      next = tb + rr;           % sinus rhythm goes on: compensatory pause
      tb = tb - 0.45 * rr;      % arrives early
    elseif mod(k, 13) == 8
      code = 8;                 % atrial premature beat
      tb = tb - 0.35 * rr;      % early, and resets the sinus rhythm
      next = tb + rr;
    else
      code = 1;                 % normal beat
      next = tb + rr;
    end
    mv += beat_wave(t - tb, code);
    beat_times(end + 1) = round(tb * fs);
    beat_codes(end + 1) = code;
    tb = next;
  end
  wander = 0.08 * sin(2 * pi * 0.25 * t) + 0.03 * sin(2 * pi * 0.07 * t + 1);
  mv += [wander, 0.6 * wander] + 0.012 * randn(size(mv));
  X = min(max(round(mv * 200) + 1024, 0), 2047);
end

% One beat centred on its R wave at dt = 0, both leads (mV).
function w = beat_wave(dt, code)
  g = @(a, c, s) a * exp(-0.5 * ((dt - c) / s) .^ 2);
  if code == 5
    lead1 = g(1.45, 0, 0.035) + g(-0.55, 0.085, 0.035) + g(-0.45, 0.34, 0.075);
    lead2 = g(1.10, 0.01, 0.04) + g(-0.30, 0.09, 0.03) + g(-0.35, 0.36, 0.08);
  else
    p = 0.15;
    if code == 8
      p = 0.10;                 % ectopic P wave: smaller, earlier
    end
    lead1 = g(p, -0.20, 0.025) + g(-0.12, -0.035, 0.010) + g(1.20, 0, 0.012) ...
            + g(-0.25, 0.035, 0.012) + g(0.30, 0.28, 0.06);
    lead2 = g(0.07, -0.20, 0.025) + g(0.30, -0.005, 0.012) + g(-0.85, 0.03, 0.016) ...
            + g(0.12, 0.29, 0.07);
  end
  w = [lead1, lead2];
end

function print_signals(record, S, fs)
  printf('record %s, %g samples per second per signal:\n', record, fs);
  printf('  %-3s %-16s %-10s %-6s %8s %5s %8s %9s\n', ...
         '#', 'fname', 'desc', 'units', 'gain', 'fmt', 'adczero', 'nsamp');
  for k = 1:numel(S)
    printf('  %-3d %-16s %-10s %-6s %8g %5d %8d %9d\n', k - 1, S(k).fname, S(k).desc, ...
           S(k).units, S(k).gain, S(k).fmt, S(k).adczero, S(k).nsamp);
  end
end

% Times (samples) and texts of the atr annotations before sample n, and
% which of them are rhythm labels (their text is in aux); none when the
% record has no such annotator.
function [times, labels, rhythm] = read_labels(record, n)
  times = [];
  labels = {};
  rhythm = [];
  VORD_wfdbquiet();             % a record without atr is no error here
  try
    VORD_annopen(record, struct('name', 'atr', 'stat', 'WFDB_READ'));
    A = VORD_getann(0);
  catch
    VORD_wfdbverbose();
    printf('record %s has no annotations in annotator atr\n', record);
    return;
  end
  VORD_wfdbverbose();
  A = A([A.time] < n);
  if isempty(A)
    return;
  end
  times = [A.time];
  labels = cellstr(VORD_annstr([A.anntyp]));
  rhythm = ~cellfun(@isempty, {A.aux});
  labels(rhythm) = {A(rhythm).aux};
end

function plot_record(png, record, S, fs, P, times, labels, rhythm)
  warning('off', 'Octave:gnuplot-graphics');
  nplot = min(numel(S), 6);
  t = (0:rows(P) - 1)' / fs;
  h = figure('visible', 'off');
  set(h, 'paperunits', 'inches', 'paperposition', [0 0 16 1.5 + 3 * nplot]);
  for k = 1:nplot
    subplot(nplot, 1, k);
    plot(t, P(:, k), 'b', 'linewidth', 1);
    hold on;
    lo = min(P(:, k));
    hi = max(P(:, k));
    span = max(hi - lo, eps);
    ylim([lo - 0.05 * span, hi + 0.25 * span]);
    xlim([0, t(end)]);
    for i = 1:numel(times)
      x = times(i) / fs;
      plot([x x], [lo - 0.05 * span, hi + 0.08 * span], ':', 'color', [0.6 0.6 0.6]);
      if k == 1
        align = 'center';
        if x < 0.01 * t(end)
          align = 'left';       % a label at the very start would be cut
        end
        if rhythm(i)
          y = hi + 0.05 * span;   % rhythm texts below the beat labels
          color = [0 0.45 0];
        else
          y = hi + 0.16 * span;
          color = [0.8 0 0];
        end
        text(x, y, labels{i}, 'horizontalalignment', align, ...
             'color', color, 'fontsize', 9, 'fontweight', 'bold');
      end
    end
    units = S(k).units;
    if isempty(units)
      units = 'mV';             % what a header without units means
    end
    ylabel(sprintf('%s (%s)', S(k).desc, units), 'interpreter', 'none');
    grid on;
    if k == 1
      labelled = '';
      if ~isempty(times)
        labelled = ', labels of annotator atr';
      end
      title(sprintf('%s: %g Hz, %d signals%s', record, fs, numel(S), labelled), ...
            'interpreter', 'none');
    end
  end
  xlabel('time (s)');
  quiet = warning('off', 'all');   % print's note that Ghostscript is missing: not needed for PNG
  print(h, png, '-dpngcairo');
  warning(quiet);
  close(h);
end
