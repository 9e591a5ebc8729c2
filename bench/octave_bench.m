% octave_bench: times the module calls users make, on records made by the
% library benchmark (bench_library writes them into RECORDS_DIR first).
%
%   octave-cli --no-history --norc --eval "addpath(MEXDIR); cd(RECORDS_DIR); octave_bench"
%
% Prints one table row per call: best of several runs, in ms.
function octave_bench()
  setenv('WFDB', ['. ' getenv('VORD_RECORDS')]);
  rows = {};
  rows(end+1, :) = {'getvec(2), 30 min fmt 212 (648000 vectors)', time_best(@() read_all('b212s2m30', 2), 5)};
  rows(end+1, :) = {'getvec(2), 30 min fmt 16', time_best(@() read_all('b16s2m30', 2), 5)};
  rows(end+1, :) = {'getvec(12), 30 min fmt 212', time_best(@() read_all('b212s12m30', 12), 3)};
  rows(end+1, :) = {'getvec(2), 24 h fmt 212 (31104000 vectors)', time_best(@() read_all('b212s2h24', 2), 2)};
  rows(end+1, :) = {'getvec(2, 3600, t) windows x 100', time_best(@() windows('b212s2m30'), 3)};
  rows(end+1, :) = {'putvec of 650000x2, fmt 16', time_best(@() write_matrix(), 3)};
  rows(end+1, :) = {'getann of 200000 annotations', time_best(@() read_annotations(), 3)};
  if exist(fullfile(getenv('VORD_RECORDS'), '100.hea'), 'file')
    rows(end+1, :) = {'getvec(2), record 100 (650000 vectors)', time_best(@() read_all('100', 2), 5)};
  end
  printf('%-48s %10s\n', 'call', 'best ms');
  for i = 1:rows(rows)
    printf('%-48s %10.1f\n', rows{i, 1}, rows{i, 2});
  end
end

function ms = time_best(f, n)
  ms = inf;
  for k = 1:n
    t0 = tic; f(); ms = min(ms, toc(t0) * 1000);
  end
end

function read_all(record, nsig)
  VORD_wfdbquit();
  VORD_isigopen(record);
  X = VORD_getvec(nsig);
  assert(rows(X) > 0);
end

function windows(record)
  VORD_wfdbquit();
  VORD_isigopen(record);
  for k = 0:99
    X = VORD_getvec(2, 3600, k * 6000);
  end
end

function write_matrix()
  persistent X
  if isempty(X)
    X = round(1000 * sin((1:650000)' / 50) * [1 0.5]);
  end
  VORD_wfdbquit();
  S = struct('fname', 'bwo.dat', 'desc', {'a'; 'b'}, 'units', 'mV', 'gain', 200, ...
             'initval', 0, 'group', 0, 'fmt', 16, 'spf', 1, 'bsize', 0, 'adcres', 12, ...
             'adczero', 0, 'baseline', 0);
  VORD_setsampfreq(360);
  VORD_osigfopen(S);
  VORD_putvec(X);
  VORD_wfdbquit();
end

function read_annotations()
  VORD_wfdbquit();
  VORD_annopen('b212s2m30', struct('name', 'bnc', 'stat', 0));
  A = VORD_getann(0);
  assert(numel(A) == 200000);
end
