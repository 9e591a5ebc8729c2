% VORD_MAP  Call a function for each of many records, in parallel processes.
%
%   R = vord_map(FUN, RECORDS)
%   R = vord_map(FUN, RECORDS, 'workers', N)
%   R = vord_map(FUN, RECORDS, 'cluster', HOSTS)        (Octave)
%   R = vord_map(FUN, RECORDS, 'cluster', CONNECTION)   (Octave)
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
%   processor, at most one per record), each given the next record as soon
%   as it is done with one. With 'workers', 1 the records are done one
%   after the other in this process. Each worker has its own WFDB library
%   state, so FUN may open, read and write records freely; FUN should
%   depend on nothing of this session but the path and the current folder
%   (no globals, no records opened here).
%
%   An error in FUN for one record does not stop the others: FAILED(i) is
%   true and R{i} is a struct with the fields record, message and
%   identifier (FAILED alone tells a failure; a result of FUN that is a
%   struct like this one is still a result).
%
%   Octave: the workers are copies of this Octave (fork), each watched by
%   a process that waits for it, so a worker that dies (killed, or crashed
%   by code FUN calls) costs only the record it was on: that record fails
%   with the message 'worker process ended: signal 9' (or the signal or
%   exit status it ended with, identifier vord:map:workerEnded), a fresh
%   worker goes on with the others, and no process is left when vord_map
%   returns or is interrupted. Results come back through files in a
%   scratch folder of tempdir, so they must be values save can write.
%
%   Beyond one machine, Octave: with 'cluster', the records go to servers
%   of Octave's parallel package, started on each machine with
%   vord_server. HOSTS is a cell of the servers' host names, which every
%   server must resolve as well (connected for this call, each on a
%   connection of its own, and closed again);
%   CONNECTION is one made by pconnect(HOSTS, struct('use_tls', false)),
%   left open for further calls. Each server gets one share of the records
%   (in proportion to N, or to its processor count) and runs vord_map over
%   it with N workers of its own (default: its processor count), so the
%   results and failures are those of one machine: an error in FUN or a
%   dying worker fails that record only. A server that cannot run vord_map
%   (the layer not on its path) fails its share with the reason
%   (identifier vord:map:serverFailed); the connection stays open. A server
%   lost before its share came back (its process ended or its connection
%   closed) costs no record: its share runs again on the servers left that
%   can run vord_map, or on this machine when none is left, with a warning
%   that names it (vord:map:serverLost), so FUN may run more than once for
%   such a record. A server that stops answering without its connection
%   closing (a network cut with no reset) is waited for: a share may run
%   long. Over CONNECTION, the parallel package closes the whole
%   connection when one of its servers is lost: every record without a
%   result yet then runs on this machine (a call interrupted while shares
%   are out closes it too, lest their results come to a later call). The
%   servers find the records by name through their own WFDB path, in the
%   client's current folder when that folder exists on them (else /tmp),
%   and FUN's own functions on their path (vord_server's 'path').
%   The servers have no authentication: run them on a trusted private
%   network only.
%
%   MATLAB: the records go to parfor (Parallel Computing Toolbox). parfor
%   uses the open parallel pool, or opens one of the default profile's size
%   (when the preferences allow it): N only limits how many of its workers
%   take part, it never makes the pool larger (open it with
%   parpool(N) first). Without the toolbox, or with 'workers', 1, the
%   records are done in this process. A worker that crashes ends parfor
%   with MATLAB's own error. Beyond one machine, open the pool on a
%   cluster profile (parpool('MyCluster', N)); its workers do not get this
%   session's path or environment: attach the layer's folder and the
%   compiled modules (parpool's 'AttachedFiles', or 'AdditionalPaths' to
%   a folder every worker reaches; the modules must be built for the
%   workers' platform) and hand the database path over
%   ('EnvironmentVariables', {'WFDB'}), with the records in a folder every
%   worker reaches.
%
%   See also vord_server, vord_map_call, vord_read, parfor, netcellfun.
function [R, failed] = vord_map(fun, records, varargin)
  if nargin < 2
    error('vord:map:arguments', 'vord_map: FUN and RECORDS are required');
  end
  if ischar(fun)
    fun = str2func(fun);
  end
  if ~isa(fun, 'function_handle')
    error('vord:map:function', 'vord_map: FUN must be a function handle or a function name');
  end
  if ischar(records) && size(records, 1) <= 1
    records = {records};
  end
  if ~iscellstr(records)
    error('vord:map:records', 'vord_map: RECORDS must be a cell of record names');
  end
  try
    opts = hl_options('vord_map', varargin, struct('workers', [], 'cluster', []));
  catch err
    error('vord:map:option', '%s', err.message);
  end
  n = numel(records);
  workers = opts.workers;
  if isempty(workers)
    workers = default_workers();
  elseif ~(isnumeric(workers) && isscalar(workers) && workers >= 1 && workers == fix(workers))
    error('vord:map:workers', 'vord_map: ''workers'' must be a whole number of processes, at least 1');
  end
  if isempty(opts.cluster)
    workers = min(workers, max(n, 1));
  elseif ~is_octave()
    error('vord:map:cluster', 'vord_map: ''cluster'' is for Octave''s parallel package; in MATLAB open a pool on a cluster profile');
  end

  R = cell(size(records));
  failed = false(size(records));
  if n == 0
    return;
  end
  ok = false(n, 1);
  out = cell(n, 1);
  if ~isempty(opts.cluster)
    [out, ok] = hl_map_cluster(fun, records(:), opts.cluster, opts.workers);
  elseif workers > 1 && is_octave() && ~ispc()
    [out, ok] = hl_map_pool(fun, records(:), workers);
  elseif workers > 1 && ~is_octave() && exist('parpool', 'file') == 2
    parfor (i = 1:n, workers)
      [out{i}, ok(i)] = vord_map_call(fun, records{i});
    end
  else
    for i = 1:n
      [out{i}, ok(i)] = vord_map_call(fun, records{i});
    end
  end
  R(:) = out;
  failed(:) = ~ok;
end

function yes = is_octave()
  yes = exist('OCTAVE_VERSION', 'builtin') ~= 0;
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
%!   assert(fieldnames(R{4}), {'record'; 'message'; 'identifier'});
%!   assert(R{4}.record, 'mp4');
%!   assert(! isempty(strfind(R{4}.message, 'vord_read: none of the signal files of record ''mp4''')));
%! end

%!test
%! % 4 workers are 4 other processes, none left when vord_map returns.
%! R = vord_map(@(r) getpid(), names, 'workers', 4);
%! pids = unique(cell2mat(R));
%! assert(! any(pids == getpid()));
%! assert(numel(pids) > 1 && numel(pids) <= 4);
%! assert(arrayfun(@(p) kill(p, 0), pids), -ones(size(pids)));

%!function r = dies_on(record, deaths)
%!  switch deaths.(record)
%!    case 'kill'
%!      kill(getpid(), 9);
%!      pause(10);
%!    case 'crash'
%!      null_write();   % a MEX that writes through a null pointer
%!    case 'error'
%!      error('my:id', 'no luck with %s', record);
%!  end
%!  r = {record, getpid()};
%!endfunction

%!test
%! % Workers that die (killed, or crashed in code FUN calls) lose only the
%! % record they were on; the others complete in the workers left and in
%! % fresh ones, with 2 to 8 workers, also when every worker dies; no
%! % worker and no other process of vord_map is left.
%! f = fopen('null_write.c', 'w');
%! fprintf(f, '%s\n', '#include "mex.h"', ...
%!         'void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[])', ...
%!         '{ volatile int *p = 0; *p = 1; }');
%! fclose(f);
%! mkoctfile('--mex', 'null_write.c');
%! deaths = cell2struct(repmat({''}, 8, 1), names, 1);
%! deaths.mp2 = 'kill';
%! deaths.mp3 = 'crash';
%! deaths.mp6 = 'error';
%! deaths.mp7 = 'kill';
%! reasons = {2, 'worker process ended: signal 9', 'vord:map:workerEnded'
%!            3, 'worker process ended: signal 11', 'vord:map:workerEnded'
%!            6, 'no luck with mp6', 'my:id'
%!            7, 'worker process ended: signal 9', 'vord:map:workerEnded'};
%! for workers = [2 3 8]
%!   [R, failed] = vord_map(@(r) dies_on(r, deaths), names, 'workers', workers);
%!   assert(find(failed), [2 3 6 7]);
%!   for j = 1:rows(reasons)
%!     i = reasons{j, 1};
%!     assert(R{i}, struct('record', names{i}, 'message', reasons{j, 2}, 'identifier', reasons{j, 3}));
%!   end
%!   done = vertcat(R{! failed});
%!   assert(done(:, 1), names(! failed)');
%!   pids = [done{:, 2}];
%!   assert(! any(pids == getpid()));
%!   assert(arrayfun(@(p) kill(p, 0), pids), -ones(size(pids)));
%!   [~, children] = system(sprintf('ps -o pid= --ppid %d', getpid()));
%!   assert(numel(str2num(children)), 1);   % ps's own shell only
%! end
%! everyone = cell2struct(repmat({'kill'}, 8, 1), names, 1);
%! [R, failed] = vord_map(@(r) dies_on(r, everyone), names, 'workers', 3);
%! assert(all(failed));
%! assert(cellfun(@(r) r.message, R, 'UniformOutput', false), repmat({'worker process ended: signal 9'}, 1, 8));

%!test
%! % Failures are told apart from results out of band: a result that looks
%! % like a failure is a result. A result that cannot be passed back from a
%! % worker fails that record only.
%! lookalike = @(r) struct('record', r, 'message', 'm', 'identifier', '', 'vord_map_error', true);
%! for workers = [1 3]
%!   [R, failed] = vord_map(lookalike, names(1:4), 'workers', workers);
%!   assert(failed, false(1, 4));
%!   assert(cellfun(@(r) r.vord_map_error, R), true(1, 4));
%! end
%! [R, failed] = vord_map(@(r) ifelse(strcmp(r, 'mp2'), containers.Map(), r), names(1:3), 'workers', 2);
%! assert(failed, [false true false]);
%! assert(R([1 3]), names([1 3]));
%! assert(R{2}.identifier, 'vord:map:resultNotPassed');
%! assert(strncmp(R{2}.message, 'vord_map: the result could not be passed back: ', 47));

%!test
%! % One record as a text, no records, function names, and the errors.
%! assert(vord_map('numel', 'abc'), {3});
%! [R, failed] = vord_map(@numel, cell(0, 1));
%! assert(size(R), [0 1]);
%! assert(size(failed), [0 1]);
%! cases = {
%!   {@numel},                        'FUN and RECORDS are required',                      'vord:map:arguments'
%!   {3, {'a'}},                      'FUN must be a function handle or a function name',  'vord:map:function'
%!   {@numel, {1}},                   'RECORDS must be a cell of record names',            'vord:map:records'
%!   {@numel, {'a'}, 'workers', 0},   '''workers'' must be a whole number of processes',   'vord:map:workers'
%!   {@numel, {'a'}, 'workers', 2.5}, '''workers'' must be a whole number of processes',   'vord:map:workers'
%!   {@numel, {'a'}, 'cores', 2},     'unknown option ''cores''',                          'vord:map:option'
%!   {@numel, {'a'}, 'workers'},      'options must come as name, value pairs',            'vord:map:option'
%! };
%! for i = 1:rows(cases)
%!   try
%!     vord_map(cases{i, 1}{:});
%!     error('case %d: no error', i);
%!   catch err
%!     assert(! isempty(strfind(err.message, ['vord_map: ' cases{i, 2}])), 'case %d: %s', i, err.message);
%!     assert(err.identifier, cases{i, 3});
%!   end
%! end
