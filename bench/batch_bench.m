% batch_bench: vord_map over a batch of 48 records, in the current folder.
%
%   octave-cli --no-history --norc --eval "addpath(LAYERDIR); addpath(MEXDIR); addpath(BENCHDIR); batch_bench"
%   batch_bench('cluster', {HOST1, HOST2})   % also on these two servers
%
% The batch: 48 generated records of 30 minutes (360 Hz, 2 ECG-like signals,
% format 212, beat labels in an annotator 'atr'; written here when absent).
% The job of a record (batch_job.m), as a user writes it: vord_read, a
% band-pass filter, a threshold detector with a refractory period, and a
% comparison of the beats found with the annotations (matched within
% 150 ms), on both signals. The servers of the cluster need batch_job.m on
% their path (vord_server's 'path'). Each figure is
% the best of several runs of the whole batch:
% 1. with 1, 2, 4, 8 and 12 workers on this machine: the time, the speed-up
%    over one worker and the efficiency (speed-up / workers), beside the
%    targets (at least 85 % at 8 workers and 75 % at 12);
% 2. with 'cluster': on the two servers with 4 and 6 workers each (8 and 12
%    processes), over an open connection, beside one machine with the same
%    number of processes (target: within 0.3 s), and once with the
%    connection made and closed by the call.
% The load average is printed before and after: the machine is shared.
function batch_bench(varargin)
  opts = struct('cluster', {{}});
  for i = 1:2:numel(varargin)
    opts.(varargin{i}) = varargin{i + 1};
  end
  names = arrayfun(@(k) sprintf('bb%02d', k), 1:48, 'UniformOutput', false);
  for k = 1:numel(names)
    if ~exist([names{k} '.atr'], 'file')
      write_record(names{k}, k);
    end
  end
  printf('load average before: %s\n', load_average());
  ref = vord_map(@batch_job, names, 'workers', 1);
  check(ref, ref);
  t1 = best(@() check(vord_map(@batch_job, names, 'workers', 1), ref), 3);
  printf('vord_map over 48 records of 30 min (one record: %.0f ms)\n', 1000 * t1 / numel(names));
  printf('%-34s %8s %9s %11s %8s\n', 'workers', 'best s', 'speed-up', 'efficiency', 'target');
  local = struct();
  for workers = [1 2 4 8 12]
    if workers == 1
      t = t1;
    else
      t = best(@() check(vord_map(@batch_job, names, 'workers', workers), ref), 5);
    end
    local.(sprintf('w%d', workers)) = t;
    efficiency = t1 / t / workers;
    target = '';
    if workers == 8 || workers == 12
      goal = ifelse(workers == 8, 0.85, 0.75);
      target = sprintf('%.0f %% %s', 100 * goal, ifelse(efficiency >= goal, 'met', 'MISSED'));
    end
    printf('%-34d %8.3f %9.2f %10.0f %% %8s\n', workers, t, t1 / t, 100 * efficiency, target);
  end
  if ~isempty(opts.cluster)
    hosts = opts.cluster;
    pkg('load', 'parallel');
    c = pconnect(hosts, struct('use_tls', false));
    printf('\non the cluster %s (open connection) beside one machine\n', strjoin(hosts, ' + '));
    printf('%-34s %8s %9s %11s %8s\n', 'processes', 'best s', 'machine s', 'difference', 'target');
    for each = [4 6]
      t = best(@() check(vord_map(@batch_job, names, 'cluster', c, 'workers', each), ref), 5);
      alone = local.(sprintf('w%d', 2 * each));
      printf('%-34s %8.3f %9.3f %10.3f s %8s\n', sprintf('%d (%d on each server)', 2 * each, each), ...
             t, alone, t - alone, ifelse(t - alone <= 0.3, '0.3 s met', '0.3 s MISSED'));
    end
    sclose(c);
    t = best(@() check(vord_map(@batch_job, names, 'cluster', hosts, 'workers', 4), ref), 3);
    printf('%-34s %8.3f %9.3f %10.3f s\n', '8, connected and closed by the call', t, local.w8, t - local.w8);
  end
  printf('load average after: %s\n', load_average());
end

% A record of two ECG-like columns (ADC units, format 212 range) with beats
% at slightly varying intervals, and their labels.
function write_record(name, seed)
  n = 648000;
  intervals = 0.8 + 0.05 * sin((1:2400) * (0.37 + seed / 100));
  peaks = round(360 * cumsum(intervals));
  peaks = peaks(peaks < n - 100);
  beat = zeros(n, 1);
  beat(peaks) = 1;
  shape = exp(-0.5 * ((-20:20)' / 4) .^ 2);
  beat = conv(beat, shape, 'same');
  t = (0:n - 1)' / 360;
  X = round([beat * 800 + 30 * sin(2 * pi * 0.3 * t), beat * -400 + 15 * cos(2 * pi * 0.2 * t)]);
  vord_write(name, X, 360, 'format', 212, 'physical', false, 'adczero', 0);
  vord_write_annotations(name, 'atr', struct('sample', peaks(:), 'mnemonic', {repmat({'N'}, numel(peaks), 1)}));
end

function s = best(f, n)
  s = Inf;
  for i = 1:n
    tic;
    f();
    s = min(s, toc);
  end
end

function check(R, ref)
  if ~isequal(R, ref) || ~all(cellfun(@(r) isnumeric(r) && numel(r) == 6, R))
    error('batch_bench: vord_map gave other results than one worker, or failures');
  end
end

function text = load_average()
  text = strtrim(fileread('/proc/loadavg'));
end
