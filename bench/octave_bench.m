% octave_bench: times the module calls users make, on the records that the
% library benchmark generates (bench_library writes them into RECORDS_DIR).
%
%   octave-cli --no-history --norc --eval "addpath(MEXDIR); addpath(BENCHDIR); cd(RECORDS_DIR); octave_bench"
%
% BENCHDIR holds this script and bench_struct_floor (built beside the modules
% in an Octave build: build/bench); MEXDIR holds the modules, the layer's
% (vord_readsignals) among them. Record 100 is read too when VORD_RECORDS
% names the folder of the shared test records. Prints one row per call: the
% best of several runs, the elements it handles and the cost per element,
% then the growth from 30 minutes to 24 hours.
function octave_bench()
  setenv('WFDB', ['. ' getenv('VORD_RECORDS')]);
  t = {};
  t(end+1, :) = row('getvec(2), 30 min fmt 212', @() read_all('b212s2m30', 2), 648000, 25, 12);
  t(end+1, :) = row('getvec(2), 30 min fmt 16', @() read_all('b16s2m30', 2), 648000, 25, 12);
  have100 = exist(fullfile(getenv('VORD_RECORDS'), '100.hea'), 'file');
  if have100
    t(end+1, :) = row('getvec(2), record 100', @() read_all('100', 2), 650000, 25, 12);
    t(end+1, :) = timed_row('getvec(2) alone (opened before), rec 100', @() read_call('100', 2), 650000, 25);
    t(end+1, :) = row('floor: zeros(650000, 2)', @() make_zeros(650000), 650000, 25, NaN);
    t(end+1, :) = row('floor: ones(650000, 2), written', @() make_ones(650000), 650000, 25, NaN);
    t(end+1, :) = row('physical read of record 100', @() physical_read('100'), 650000, 25, 6);
    t(end+1, :) = row('physical read, one pass (vord_readsignals)', @() physical_one_pass('100'), 650000, 25, 6);
    t(end+1, :) = row('aduphys(0, A(:,1)), record 100', @() convert_column('100'), 650000, 25, NaN);
    t(end+1, :) = row('floor: (A(:,1) - 1024) / 200', @() octave_column('100'), 650000, 25, NaN);
    t(end+1, :) = row('getvec(2, 3600, t): 100 windows, rec 100', @() windows('100'), 360000, 15, 2);
  end
  t(end+1, :) = row('getvec(3), 23 segments fmt 80', @() read_all('bms80', 3), 605400, 15, NaN);
  t(end+1, :) = row('getvec(3), one segment fmt 80', @() read_all('b80s3', 3), 605400, 15, NaN);
  % The module's part apart from the library's read: the whole read (rows
  % not known ahead: the matrix of the stated length, then a read that finds
  % the end) beside the same rows asked for by COUNT (one matrix, no growth).
  t(end+1, :) = timed_row('getvec(3) alone (opened before), bms80', @() read_call('bms80', 3), 605400, 15);
  t(end+1, :) = timed_row('getvec(3, 605400) alone, bms80', @() read_call('bms80', 3, 605400), 605400, 15);
  t(end+1, :) = row('getvec(12), 30 min fmt 212', @() read_all('b212s12m30', 12), 648000, 3, NaN);
  t(end+1, :) = row('getvec(2), 24 h fmt 212', @() read_all('b212s2h24', 2), 31104000, 2, NaN);
  t(end+1, :) = row('getvec(2), 24 h fmt 16', @() read_all('b16s2h24', 2), 31104000, 2, NaN);
  t(end+1, :) = row('floor: zeros(648000, 2)', @() make_zeros(648000), 648000, 15, NaN);
  t(end+1, :) = row('floor: zeros(31104000, 2)', @() make_zeros(31104000), 31104000, 2, NaN);
  t(end+1, :) = row('getvec(2, 3600, t): 100 windows', @() windows('b212s2m30'), 360000, 5, NaN);
  t(end+1, :) = row('putvec of 650000x2, fmt 16', @() write_matrix(16), 650000, 5, NaN);
  t(end+1, :) = row('putvec of 650000x2, fmt 212', @() write_matrix(212), 650000, 5, NaN);
  t(end+1, :) = timed_row('putvec alone (opened before), fmt 16', @() write_matrix(16), 650000, 5);
  t(end+1, :) = timed_row('putvec alone (opened before), fmt 212', @() write_matrix(212), 650000, 5);
  t(end+1, :) = row('getann of 200000 annotations', @() read_annotations(), 200000, 3, NaN);
  % One by one: each call costs one annotation, not the rest of the file.
  t(end+1, :) = row('getann(0, 1) x 1000 of 200000', @() annotations_one_by_one(1, 1000), 1000, 3, NaN);
  t(end+1, :) = row('floor: getann(0, 0) x 1000', @() annotations_one_by_one(0, 1000), 1000, 3, NaN);
  if exist('bench_struct_floor', 'file') == 3
    t(end+1, :) = row('floor: same struct, element by element', @() bench_struct_floor(200000), 200000, 3, NaN);
    t(end+1, :) = row('floor: same struct, from columns', @() bench_struct_floor(200000, 'columns'), 200000, 5, NaN);
  end

  layouts = layout_table(have100);

  printf('%-40s %10s %12s %10s %10s\n', 'call', 'best ms', 'elements', 'ns/elem', 'target ms');
  for i = 1:size(t, 1)
    target = '';
    if ~isnan(t{i, 4})
      target = sprintf('%g %s', t{i, 4}, ifelse(t{i, 2} <= t{i, 4}, 'met', 'MISSED'));
    end
    printf('%-40s %10.1f %12d %10.2f %10s\n', t{i, 1}, t{i, 2}, t{i, 3}, t{i, 2} * 1e6 / t{i, 3}, target);
  end

  printf('\nlinear growth, 30 min -> 24 h (48 times the vectors); "beyond zeros": less the time\n');
  printf('Octave itself takes to make a zero matrix of the same size (allocation, page faults)\n');
  za = t{strcmp(t(:, 1), 'floor: zeros(648000, 2)'), 2};
  zb = t{strcmp(t(:, 1), 'floor: zeros(31104000, 2)'), 2};
  for fmt = {'212', '16'}
    a = find(strcmp(t(:, 1), ['getvec(2), 30 min fmt ' fmt{1}]));
    b = find(strcmp(t(:, 1), ['getvec(2), 24 h fmt ' fmt{1}]));
    printf('  fmt %-4s %8.1f ms -> %8.1f ms: %5.1f times the time, %.2f -> %.2f ns/vector; beyond zeros %.2f -> %.2f\n', ...
           fmt{1}, t{a, 2}, t{b, 2}, t{b, 2} / t{a, 2}, t{a, 2} * 1e6 / t{a, 3}, t{b, 2} * 1e6 / t{b, 3}, ...
           (t{a, 2} - za) * 1e6 / t{a, 3}, (t{b, 2} - zb) * 1e6 / t{b, 3});
  end
  a = find(strcmp(t(:, 1), 'getann(0, 1) x 1000 of 200000'));
  b = find(strcmp(t(:, 1), 'floor: getann(0, 0) x 1000'));
  printf('\ngetann one by one / the same calls reading nothing: %.2f\n', t{a, 2} / t{b, 2});
  printf('\nratios measured in this run (target)\n');
  if have100
    ratio(t, 'getvec(2), record 100', 'floor: zeros(650000, 2)', NaN);
    ratio(t, 'getvec(2) alone (opened before), rec 100', 'floor: zeros(650000, 2)', 1.5);
    ratio(t, 'physical read of record 100', 'floor: ones(650000, 2), written', NaN);
    ratio(t, 'physical read, one pass (vord_readsignals)', 'floor: ones(650000, 2), written', NaN);
    ratio(t, 'physical read, one pass (vord_readsignals)', 'getvec(2), record 100', NaN);
    ratio(t, 'aduphys(0, A(:,1)), record 100', 'floor: (A(:,1) - 1024) / 200', NaN);
  end
  ratio(t, 'getvec(3), 23 segments fmt 80', 'getvec(3), one segment fmt 80', 1.5);
  ratio(t, 'getvec(3) alone (opened before), bms80', 'getvec(3, 605400) alone, bms80', NaN);
  print_layouts(layouts);
  a = find(strcmp(t(:, 1), 'getann of 200000 annotations'));
  b = find(strcmp(t(:, 1), 'floor: same struct, element by element'));
  c = find(strcmp(t(:, 1), 'floor: same struct, from columns'));
  if ~isempty(b)
    printf('\ngetann / floor element by element: %.2f; getann / floor from columns: %.2f\n', ...
           t{a, 2} / t{b, 2}, t{a, 2} / t{c, 2});
  end
end

function r = row(label, f, elements, runs, target)
  f();  % warm: modules loaded, file in the page cache
  ms = inf;
  for k = 1:runs
    t0 = tic; f(); ms = min(ms, toc(t0) * 1000);
  end
  r = {label, ms, elements, target};
end

% As row, for a function that returns the milliseconds of the part it times.
function r = timed_row(label, f, elements, runs)
  f();
  ms = inf;
  for k = 1:runs
    ms = min(ms, f());
  end
  r = {label, ms, elements, NaN};
end

function s = ifelse(c, a, b)
  if c, s = a; else, s = b; end
end

function read_all(record, nsig)
  VORD_wfdbquit();
  VORD_isigopen(record);
  X = VORD_getvec(nsig);
  assert(size(X, 1) > 0);
end

% The read alone: the record is opened before the clock starts; COUNT rows
% where given, else the whole record.
function ms = read_call(record, nsig, count)
  VORD_wfdbquit();
  VORD_isigopen(record);
  t0 = tic;
  if nargin > 2
    X = VORD_getvec(nsig, count);
  else
    X = VORD_getvec(nsig);
  end
  ms = toc(t0) * 1000;
  assert(size(X, 1) > 0);
end

function ratio(t, a, b, target)
  x = t{strcmp(t(:, 1), a), 2};
  y = t{strcmp(t(:, 1), b), 2};
  verdict = '';
  if ~isnan(target)
    verdict = sprintf(' (target <= %g: %s)', target, ifelse(x / y <= target, 'met', 'MISSED'));
  end
  printf('  %-40s / %-30s = %5.2f%s\n', a, b, x / y, verdict);
end

% What a user does to read a record in physical units.
function physical_read(record)
  VORD_wfdbquit();
  S = VORD_isigopen(record);
  A = VORD_getvec(numel(S));
  P1 = VORD_aduphys(0, A(:, 1));
  P2 = VORD_aduphys(1, A(:, 2));
  assert(numel(P1) == numel(P2));
end

% The same in one call: the rows decoded, converted and stored in one pass
% (what vord_read does over this library).
function physical_one_pass(record)
  VORD_wfdbquit();
  S = VORD_isigopen(record);
  [P, done] = vord_readsignals(0:numel(S) - 1, 0, -1, true);
  assert(done == 1 && rows(P) > 0);
end

function convert_column(record)
  persistent A
  if isempty(A)
    VORD_wfdbquit(); VORD_isigopen(record); A = VORD_getvec(2);
  end
  VORD_isigopen(record);
  P = VORD_aduphys(0, A(:, 1));
  assert(numel(P) == size(A, 1));
end

function octave_column(record)
  persistent A
  if isempty(A)
    VORD_wfdbquit(); VORD_isigopen(record); A = VORD_getvec(2);
  end
  P = (A(:, 1) - 1024) / 200;
  assert(numel(P) == size(A, 1));
end

function make_zeros(n)
  X = zeros(n, 2);
  X(end) = 1;
end

% A fresh matrix of that size, every element written (zeros leaves its
% pages untouched until they are written).
function make_ones(n)
  X = ones(n, 2);
  X(end) = 2;
end

function windows(record)
  VORD_wfdbquit();
  VORD_isigopen(record);
  for k = 0:99
    X = VORD_getvec(2, 3600, k * 6000);
  end
  assert(size(X) == [3600 2]);
end

% Writes record bwo; returns the milliseconds of the VORD_putvec call alone.
function ms = write_matrix(fmt)
  persistent X
  if isempty(X)
    X = round(1000 * sin((1:650000)' / 50) * [1 0.5]);
  end
  VORD_wfdbquit();
  S = struct('fname', 'bwo.dat', 'desc', {'a'; 'b'}, 'units', 'mV', 'gain', 200, ...
             'initval', 0, 'group', 0, 'fmt', fmt, 'spf', 1, 'bsize', 0, 'adcres', 12, ...
             'adczero', 0, 'baseline', 0, 'nsamp', 0, 'cksum', 0);
  VORD_setsampfreq(360);
  VORD_osigfopen(S);
  t0 = tic;
  VORD_putvec(X);
  ms = toc(t0) * 1000;
  VORD_wfdbquit();
end

function annotations_one_by_one(limit, calls)
  VORD_wfdbquit();
  VORD_annopen('b212s2m30', struct('name', 'bnc', 'stat', 'WFDB_READ'));
  for i = 1:calls
    A = VORD_getann(0, limit);
  end
  assert(numel(A) == limit);
end

function read_annotations()
  VORD_wfdbquit();
  VORD_annopen('b212s2m30', struct('name', 'bnc', 'stat', 'WFDB_READ'));
  A = VORD_getann(0);
  assert(numel(A) == 200000);
end

% ---- Layouts of the one-pass read ----
%
% Each layout that bench_library generates (and records of the shared
% folder), read whole by VORD_getvec(NSIG) (opened, and the mode and input
% frequency set, before the clock starts), beside its floor in the same run:
% zeros of the output matrix plus fread of its signal files. Each row:
% {label, record, nsig, mode, input frequency, best ms, floor ms, rows}.
function L = layout_table(have100)
  L = {'one signal, fmt 16', 'l16s1', 1, '', 0;
       'one signal, fmt 212', 'l212s1', 1, '', 0;
       '3 signals, fmt 212', 'l212s3', 3, '', 0;
       '4 signals, fmt 16', 'l16s4', 4, '', 0;
       '12 signals, 1 h at 500 Hz, fmt 16', 'l16s12h1', 12, '', 0;
       '2 signal files, fmt 16', 'l16s2f2', 2, '', 0;
       '2 signal files of 2, fmt 212', 'l212s4f2', 4, '', 0;
       'spf 1 and 4, low resolution', 'l16spf4', 2, '', 0;
       'spf 1 and 4, high resolution', 'l16spf4', 2, 'WFDB_HIGHRES', 0;
       'fmt 8', 'l8s2', 2, '', 0;
       'fmt 16', 'l16s2', 2, '', 0;
       'fmt 24', 'l24s2', 2, '', 0;
       'fmt 32', 'l32s2', 2, '', 0;
       'fmt 61', 'l61s2', 2, '', 0;
       'fmt 80', 'l80s2', 2, '', 0;
       'fmt 160', 'l160s2', 2, '', 0;
       'fmt 212', 'l212s2', 2, '', 0;
       'fmt 310', 'l310s2', 2, '', 0;
       'fmt 311', 'l311s2', 2, '', 0;
       'fmt 310, 3 signals', 'l310s3', 3, '', 0;
       'fmt 311, 3 signals', 'l311s3', 3, '', 0;
       'FLAC 508', 'l508s2', 2, '', 0;
       'FLAC 516', 'l516s2', 2, '', 0;
       'FLAC 524', 'l524s2', 2, '', 0;
       'skew 3, fmt 212', 'l212s2skew', 2, '', 0;
       'no length, fmt 212', 'l212s2nolen', 2, '', 0;
       'spf 1/2/4/1 + skews, low resolution', 'l212spfskew', 4, '', 0;
       'spf 1/2/4/1 + skews, high resolution', 'l212spfskew', 4, 'WFDB_HIGHRES', 0;
       'frequency 500 (from 360)', 'l212s2', 2, '', 500;
       'frequency 180 (from 360)', 'l212s2', 2, '', 180;
       'multi-segment with gaps, fmt 80', 'bms80', 3, '', 0};
  if have100
    L = [L; {'record 100', '100', 2, '', 0;
             'record 100 skewed (100skew)', '100skew', 2, '', 0;
             'record 100 without a length', '100-no-len', 2, '', 0;
             '03700181 (212x4, skew)', '03700181', 3, '', 0;
             '03700181, high resolution', '03700181', 3, 'WFDB_HIGHRES', 0}];
  end
  % Three rounds over the whole table, the best of each figure kept: a read
  % and its floor are then timed at three moments of the run, not once
  % each, so that a burst of the machine's other work does not land on one
  % of the two alone.
  runs = 5;
  L(:, 6:9) = {inf};
  for round = 1:3
    for i = 1:rows(L)
      [ms, n] = layout_read(L(i, :), runs);
      files = layout_files(L(i, :));
      L{i, 6} = min(L{i, 6}, ms);
      L{i, 8} = n;
      L{i, 7} = min(L{i, 7}, layout_floor(n, L{i, 3}, files, runs));
      if strncmp(L{i, 1}, 'FLAC', 4) && exist('bench_flac_floor', 'file') == 3
        L{i, 9} = min(L{i, 9}, flac_floor(n, L{i, 3}, files{1}, runs));
      end
    end
  end
  L(isinf([L{:, 9}]), 9) = {NaN};
end

% libFLAC alone decoding the file into a matrix made as VORD_getvec makes its
% own: the floor of any FLAC read built on libFLAC, many times zeros + fread.
function ms = flac_floor(n, nsig, file, runs)
  ms = inf;
  for k = 0:runs
    t0 = tic;
    X = bench_flac_floor(file, n, nsig);
    if k > 0, ms = min(ms, toc(t0) * 1000); end
  end
end

function layout_open(r)
  VORD_wfdbquit();
  if isempty(r{4}), VORD_setgvmode('WFDB_LOWRES'); else, VORD_setgvmode(r{4}); end
  VORD_isigopen(r{2});
  if r{5} > 0, VORD_setifreq(r{5}); end
end

% The best of `runs` reads whole, each opened before the clock starts.
function [ms, n] = layout_read(r, runs)
  ms = inf;
  for k = 0:runs
    layout_open(r);
    t0 = tic;
    X = VORD_getvec(r{3});
    if k > 0, ms = min(ms, toc(t0) * 1000); end  % the first warms the page cache
    n = rows(X);
  end
  VORD_wfdbquit();
  VORD_setgvmode('WFDB_LOWRES');
end

% The signal files a read of the record reads: its own, or for a
% multi-segment record (whose signals name no file) those of its segments.
function files = layout_files(r)
  files = signal_files(r{2}, {});
  if isempty(files) && exist([r{2} '.hea'], 'file')
    lines = strsplit(fileread([r{2} '.hea']), "\n");
    for i = 2:numel(lines)
      segment = strtok(lines{i});
      if ~isempty(segment) && segment(1) ~= '#' && ~strcmp(segment, '~')
        files = signal_files(segment, files);
      end
    end
  end
end

function files = signal_files(record, files)
  VORD_wfdbquit();
  S = VORD_isigopen(record);
  for s = 1:numel(S)
    f = VORD_wfdbfile(S(s).fname);
    if ~isempty(f) && ~any(strcmp(files, f)), files{end+1} = f; end
  end
  VORD_wfdbquit();
end

function ms = layout_floor(n, nsig, files, runs)
  ms = inf;
  for k = 0:runs
    t0 = tic;
    X = zeros(n, nsig);
    X(end) = 1;
    for f = files
      fid = fopen(f{1}, 'r');
      b = fread(fid, inf, 'uint8=>uint8');
      fclose(fid);
    end
    if k > 0, ms = min(ms, toc(t0) * 1000); end
  end
end

function print_layouts(L)
  printf('\nlayouts read whole by VORD_getvec(NSIG) (opened before the clock), best ms, beside\n');
  printf('zeros(rows, NSIG) + fread of the signal files in the same run (target: read <= 1.3 x floor)\n');
  printf('  %-36s %10s %10s %10s %8s\n', 'layout', 'rows', 'read ms', 'floor ms', 'ratio');
  for i = 1:rows(L)
    printf('  %-36s %10d %10.2f %10.2f %8.2f %s\n', L{i, 1}, L{i, 8}, L{i, 6}, L{i, 7}, L{i, 6} / L{i, 7}, ...
           ifelse(L{i, 6} <= 1.3 * L{i, 7}, 'met', 'MISSED'));
  end
  for i = 1:rows(L)
    if ~isnan(L{i, 9})
      printf('  %-36s libFLAC alone into the matrix %.2f ms (%.2f x zeros + fread): read / it %.2f (%s)\n', ...
             L{i, 1}, L{i, 9}, L{i, 9} / L{i, 7}, L{i, 6} / L{i, 9}, ...
             ifelse(L{i, 6} <= 1.3 * L{i, 9}, 'met', 'MISSED'));
    end
  end
  pair = {'skew 3, fmt 212', 'fmt 212', 1.2; 'record 100 skewed (100skew)', 'record 100', 1.2};
  for i = 1:rows(pair)
    a = find(strcmp(L(:, 1), pair{i, 1}));
    b = find(strcmp(L(:, 1), pair{i, 2}));
    if ~isempty(a) && ~isempty(b)
      printf('  %-36s / %-20s = %5.2f (target <= %g: %s)\n', pair{i, 1}, pair{i, 2}, L{a, 6} / L{b, 6}, ...
             pair{i, 3}, ifelse(L{a, 6} <= pair{i, 3} * L{b, 6}, 'met', 'MISSED'));
    end
  end
  % 12 signals against zeros alone.
  a = find(strcmp(L(:, 1), '12 signals, 1 h at 500 Hz, fmt 16'));
  zms = inf;
  for k = 1:5
    t0 = tic; X = zeros(L{a, 8}, 12); X(end) = 1; zms = min(zms, toc(t0) * 1000);
  end
  printf('  %-36s / zeros(%d, 12) %.1f ms = %5.2f (target <= 1.2: %s)\n', L{a, 1}, L{a, 8}, zms, ...
         L{a, 6} / zms, ifelse(L{a, 6} <= 1.2 * zms, 'met', 'MISSED'));
  % The multi-segment record's floor holds the fread of each of its 20
  % segment files (Octave's cost per file weighs); beside zeros alone too.
  a = find(strcmp(L(:, 1), 'multi-segment with gaps, fmt 80'));
  zms = inf;
  for k = 1:9
    t0 = tic; X = zeros(L{a, 8}, L{a, 3}); X(end) = 1; zms = min(zms, toc(t0) * 1000);
  end
  printf('  %-36s / zeros(%d, %d) alone %.2f ms = %5.2f\n', L{a, 1}, L{a, 8}, L{a, 3}, zms, L{a, 6} / zms);
end
