% vord_demo  Write a two-signal ECG record with beat labels, read it back, plot it.
%
%   PNG = vord_demo()
%   PNG = vord_demo(RECORD)
%   PNG = vord_demo(RECORD, SECONDS)
%
% Without RECORD, writes the record vord_demo (60 s of a synthetic two-lead
% ECG at 360 Hz, format 212, with normal, atrial premature and ventricular
% beats labelled in the annotator atr) into the current folder, reads it
% back, checks that the samples are those written, and plots the first
% SECONDS (default 8) in physical units with the beat labels. With RECORD,
% plots that record instead (found along the WFDB path; its atr annotations
% are shown when it has them). The plot is saved as RECORD.png in the
% current folder; PNG is its full name.
%
% Uses the high-level functions: vord_write, vord_write_annotations,
% vord_read, vord_read_annotations and vord_plot.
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

  % The first SECONDS, in ADC units (to compare) and physical units.
  to = sprintf('%g', seconds);
  adc = vord_read(record, 'to', to, 'physical', false);
  if isempty(adc.desc)
    error('vord_demo: record %s has no signals', record);
  end
  rec = vord_read(record, 'to', to, 'time', true);
  print_signals(record, rec);
  n = rows(adc.signals);
  if ~isempty(written)
    if isequal(adc.signals, written(1:n, :))
      printf('read back %d sample vectors of %d signals: identical to those written\n', n, columns(adc.signals));
    else
      error('vord_demo: the samples read back differ from those written');
    end
  end

  annotator = 'atr';
  try
    ann = vord_read_annotations(record, annotator, 'to', n);
  catch
    printf('record %s has no annotations in annotator atr\n', record);
    annotator = '';
    ann = struct('sample', []);
  end
  printf('%d annotations in the plotted %.1f s\n', numel(ann.sample), n / rec.fs);
  png = fullfile(pwd, [strrep(record, '/', '_') '.png']);
  vord_plot(rec, 'annotator', annotator, 'png', png);
  close all;
end

% Synthesises the ECG, writes signals, header and annotations, and returns
% the samples written (ADC units, one column per signal).
function X = write_demo_record(record)
  fs = 360;
  duration = 60;
  [X, beat_times, beat_codes] = synthetic_ecg(fs, duration);
  vord_write(record, X, fs, 'physical', false, 'format', 212, 'desc', {'MLII', 'V1'}, ...
             'units', {'mV', 'mV'}, 'gain', 200, 'baseline', 1024, 'adcres', 11, 'adczero', 1024);
  % A rhythm annotation (normal sinus rhythm) before the first beat, then
  % one label per beat.
  n = numel(beat_times) + 1;
  ann = struct('sample', [round(0.1 * fs); beat_times(:)], 'code', [28; beat_codes(:)], ...
               'aux', {[{'(N'}; repmat({''}, n - 1, 1)]});
  vord_write_annotations(record, 'atr', ann);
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

function print_signals(record, rec)
  printf('record %s, %g samples per second per signal:\n', record, rec.fs);
  printf('  %-3s %-10s %-6s %8s %5s %8s %8s\n', '#', 'desc', 'units', 'gain', 'fmt', 'adczero', 'baseline');
  for k = 1:numel(rec.desc)
    printf('  %-3d %-10s %-6s %8g %5d %8d %8d\n', k, rec.desc{k}, rec.units{k}, rec.gain(k), ...
           rec.fmt(k), rec.adczero(k), rec.baseline(k));
  end
end
