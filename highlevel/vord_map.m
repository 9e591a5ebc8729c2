% VORD_MAP  Call a function for each of many records, in parallel processes.
%
%   R = vord_map(FUN, RECORDS)
%   R = vord_map(FUN, RECORDS, 'workers', N)
%   [R, FAILED] = vord_map(...)
%
%   Calls FUN(RECORD) for each record name of RECORDS (a cell of texts, or
%   one text) and returns the results in a cell R of the same size:
%   R{i} = FUN(RECORDS{i}). FUN is a function handle (or a function name)
%   of one record name, for example
%
%     R = vord_map(@(r) numel(vord_read_annotations(r, 'atr').sample), {'100', '101'});
%
%   The records are shared out among N worker processes (default: one per
%   processor, at most one per record): in Octave through the parallel
%   package (pkg install -forge parallel, or Debian's octave-parallel) and
%   its parcellfun, in MATLAB through parfor (Parallel Computing Toolbox).
%   Without them, or with 'workers', 1, the records are done one after the
%   other in this process. Each worker process has its own WFDB library
%   state, so FUN may open, read and write records freely; the workers
%   start in the current folder with the current path, and FUN should
%   depend on nothing else of this session (globals, records opened here).
%
%   An error in FUN for one record does not stop the others: that record's
%   R{i} is a struct with the fields record, message and identifier, and
%   FAILED(i) is true.
%
%   Beyond one machine: in MATLAB, a cluster profile (parallel.cluster,
%   parpool('MyCluster')) makes parfor, and so vord_map, run on the
%   cluster's workers; in Octave, the parallel package's cluster functions
%   (pserver on each machine, pconnect and netcellfun here) run the same
%   FUN over records held on the servers.
%
%   See also vord_read, vord_read_annotations, parcellfun, parfor.
function [R, failed] = vord_map(fun, records, varargin)
  if nargin < 2
    error('vord_map: FUN and RECORDS are required');
  end
  if ischar(fun)
    fun = str2func(fun);
  end
  if ~isa(fun, 'function_handle')
    error('vord_map: FUN must be a function handle or a function name');
  end
  if ischar(records) && size(records, 1) <= 1
    records = {records};
  end
  if ~iscellstr(records)
    error('vord_map: RECORDS must be a cell of record names');
  end
  opts = hl_options('vord_map', varargin, struct('workers', []));
  n = numel(records);
  workers = opts.workers;
  if isempty(workers)
    workers = default_workers();
  elseif ~(isnumeric(workers) && isscalar(workers) && workers >= 1 && workers == fix(workers))
    error('vord_map: ''workers'' must be a whole number of processes, at least 1');
  end
  workers = min(workers, max(n, 1));

  R = cell(size(records));
  if n == 0
    failed = false(size(records));
    return;
  end
  % The workers are fresh processes: what they call must be on the path.
  one = @(r) vord_map_call(fun, r);
  if workers > 1 && is_octave() && has_parallel_package()
    R(:) = parcellfun(workers, one, records(:), 'UniformOutput', false, 'VerboseLevel', 0);
  elseif workers > 1 && ~is_octave() && exist('parpool', 'file') == 2
    out = cell(n, 1);
    parfor (i = 1:n, workers)
      out{i} = one(records{i});
    end
    R(:) = out;
  else
    for i = 1:n
      R{i} = one(records{i});
    end
  end
  failed = cellfun(@(r) isstruct(r) && isfield(r, 'vord_map_error'), R);
  for i = find(failed(:))'
    R{i} = rmfield(R{i}, 'vord_map_error');
  end
end

function yes = is_octave()
  yes = exist('OCTAVE_VERSION', 'builtin') ~= 0;
end

function yes = has_parallel_package()
  yes = false;
  try
    if ~isempty(pkg('list', 'parallel'))
      pkg('load', 'parallel');
      yes = exist('parcellfun', 'file') ~= 0;
    end
  catch
  end
end

function n = default_workers()
  if is_octave()
    n = nproc();
  else
    n = feature('numcores');
  end
end

%!shared names
%! % Eight small records mp1..mp8, record k holds the samples k, 2k, ..., 5k;
%! % mp4 has no signal file.
%! names = arrayfun(@(k) sprintf('mp%d', k), 1:8, 'UniformOutput', false);
%! for k = 1:8
%!   f = fopen([names{k} '.hea'], 'w');
%!   fprintf(f, '%s 1 100 5\n%s.dat 16 200 16 0 %d %d 0 x\n', names{k}, names{k}, k, 15 * k);
%!   fclose(f);
%!   if k ~= 4
%!     f = fopen([names{k} '.dat'], 'w'); fwrite(f, k * (1:5), 'int16', 0, 'ieee-le'); fclose(f);
%!   end
%! end

%!test
%! % Serially and with 1, 2 and 4 workers: the same results; an error in one
%! % record is returned for it, the others complete.
%! fun = @(r) sum(vord_read(r, 'physical', false).signals);
%! expected = num2cell(15 * (1:8));
%! for workers = [1 2 4]
%!   [R, failed] = vord_map(fun, names, 'workers', workers);
%!   assert(size(R), [1 8]);
%!   assert(failed, [false false false true false false false false]);
%!   assert(R([1:3 5:8]), expected([1:3 5:8]));
%!   assert(R{4}.record, 'mp4');
%!   assert(! isempty(strfind(R{4}.message, 'vord_read: none of the signal files of record ''mp4''')));
%! end

%!testif ; ! isempty (pkg ('list', 'parallel'))
%! % With the parallel package, 4 workers are 4 other processes.
%! R = vord_map(@(r) getpid(), names, 'workers', 4);
%! pids = unique(cell2mat(R));
%! assert(! any(pids == getpid()));
%! assert(numel(pids) > 1 && numel(pids) <= 4);

%!test
%! % One record as a text, no records, function names, and the errors.
%! assert(vord_map('numel', 'abc'), {3});
%! [R, failed] = vord_map(@numel, cell(0, 1));
%! assert(size(R), [0 1]);
%! assert(size(failed), [0 1]);
%! cases = {
%!   {@numel},                       'FUN and RECORDS are required'
%!   {3, {'a'}},                     'FUN must be a function handle or a function name'
%!   {@numel, {1}},                  'RECORDS must be a cell of record names'
%!   {@numel, {'a'}, 'workers', 0},  '''workers'' must be a whole number of processes'
%!   {@numel, {'a'}, 'cores', 2},    'unknown option ''cores'''
%! };
%! for i = 1:rows(cases)
%!   try
%!     vord_map(cases{i, 1}{:});
%!     error('case %d: no error', i);
%!   catch err
%!     assert(! isempty(strfind(err.message, ['vord_map: ' cases{i, 2}])), 'case %d: %s', i, err.message);
%!   end
%! end
