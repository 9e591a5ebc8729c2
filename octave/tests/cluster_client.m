% cluster_client(MODE, HOSTS): the client's side of octave/tests/cluster.sh,
% run in the current folder (the records' folder, which the servers reach
% by the same name) in the first server's namespace. Exits Octave with 0
% when every check holds, 1 otherwise (the failed check printed).
%   'full'  both servers have the layer: a batch with a failing record, a
%           dying worker and a result shaped like a failure gives the
%           results and failures of one machine, over host names and over
%           an open connection, which the failures leave open
%   'bare'  the second server lacks the layer: its share fails with the
%           reason, the first server's share completes, the connection
%           stays open
%   'lost'  the second server is lost while the batch runs (the test kills
%           every process of its namespace once c7 starts there): its
%           share runs again on the first server, every record's result
%           is that of one machine, and a warning names the lost server
%   'lostconnection'  as 'lost', over a connection of pconnect: the package
%           closes the whole connection when one of its servers is lost,
%           so the records without a result yet run on this machine
function cluster_client(mode, hosts)
  try
    pkg('load', 'parallel');
    names = write_records();
    fun = batch_function();
    switch mode
      case 'full'
        check_full(fun, names, hosts);
      case 'bare'
        check_bare(fun, names, hosts);
      case 'lost'
        check_lost(names, hosts, hosts);
      case 'lostconnection'
        c = pconnect(hosts, struct('use_tls', false));
        check_lost(names, hosts, c);
        info = network_get_info(c);
        expect(! any([info.open]), 'the package closed the connection of the lost server');
    end
    printf('cluster_client %s: passed\n', mode);
    exit(0);
  catch err
    printf('cluster_client %s: FAILED: %s\n', mode, err.message);
    for s = err.stack(:)'
      printf('  at %s line %d\n', s.name, s.line);
    end
    exit(1);
  end
end

% Records c1..c8 of one signal, record k holding the samples k, 2k, ..., 5k
% (their sum 15k); c3 has no signal file.
function names = write_records()
  names = arrayfun(@(k) sprintf('c%d', k), 1:8, 'UniformOutput', false);
  for k = 1:8
    f = fopen([names{k} '.hea'], 'w');
    fprintf(f, '%s 1 100 5\n%s.dat 16 200 16 0 %d %d 0 x\n', names{k}, names{k}, k, 15 * k);
    fclose(f);
    if k ~= 3
      f = fopen([names{k} '.dat'], 'w');
      fwrite(f, k * (1:5), 'int16', 0, 'ieee-le');
      fclose(f);
    end
  end
end

% What the servers run: builtins and the layer only (they have no other
% path). c5's worker kills itself; c6 returns a struct shaped like a failure.
function fun = batch_function()
  normal = @(r) {r, sum(vord_read(r, 'physical', false).signals), gethostname()};
  dies = @(r) kill(getpid(), 9);
  lookalike = @(r) struct('record', r, 'message', 'm', 'identifier', '', 'vord_map_error', true);
  choose = {normal, dies, lookalike};
  fun = @(r) feval(choose{1 + strcmp(r, 'c5') + 2 * strcmp(r, 'c6')}, r);
end

function check_full(fun, names, hosts)
  [local, local_failed] = vord_map(fun, names, 'workers', 2);
  expect(isequal(find(local_failed), [3 5]), 'the local batch fails c3 and c5');
  [R, failed] = vord_map(fun, names, 'cluster', hosts, 'workers', 2);
  check_batch(R, failed, local, hosts);
  c = pconnect(hosts, struct('use_tls', false));
  for round = 1:2   % the failures of the first round leave the connection open
    [R, failed] = vord_map(fun, names, 'cluster', c, 'workers', 2);
    check_batch(R, failed, local, hosts);
  end
  sclose(c);
  try
    vord_map(fun, names, 'cluster', 3);
    expect(false, 'a cluster of 3 is refused');
  catch err
    expect(strcmp(err.identifier, 'vord:map:cluster'), ['a cluster of 3: ' err.message]);
  end
end

function check_batch(R, failed, local, hosts)
  expect(isequal(size(R), [1 8]) && isequal(find(failed), [3 5]), 'c3 and c5 fail, the others complete');
  expect(isequal(R{5}, struct('record', 'c5', 'message', 'worker process ended: signal 9', ...
                              'identifier', 'vord:map:workerEnded')), 'c5: its worker ended');
  expect(isequal(R{3}, local{3}), ['c3 fails as on one machine: ' R{3}.message]);
  expect(isequal(R{6}, local{6}) && R{6}.vord_map_error, 'c6''s result shaped like a failure is a result');
  done = [1 2 4 7 8];
  values = vertcat(R{done});
  expect(isequal(values(:, 1:2), vertcat(local{done})(:, 1:2)), 'the results are those of one machine');
  expect(isequal(values(:, 2)', num2cell(15 * done)), 'the results are the sums of the records');
  expect(isequal(unique(values(:, 3))', sort(hosts)), 'both servers took part');
end

function check_bare(fun, names, hosts)
  c = pconnect(hosts, struct('use_tls', false));
  [local, local_failed] = vord_map(fun, names, 'workers', 2);
  for round = 1:2   % the network outlives the server that could not run vord_map
    [R, failed] = vord_map(fun, names, 'cluster', c, 'workers', 2);
    expect(isequal(failed, [false false true false true true true true]), ...
           'the first server''s share completes, the second''s fails');
    expect(isequal(R{3}, local{3}) && isequal(vertcat(R{[1 2 4]})(:, 1:2), vertcat(local{[1 2 4]})(:, 1:2)), ...
           'the first server''s share as on one machine');
    for i = 5:8
      expect(strcmp(R{i}.record, names{i}) && strcmp(R{i}.identifier, 'vord:map:serverFailed') ...
             && ! isempty(strfind(R{i}.message, ['vord_map could not run on server ' hosts{2} ': '])) ...
             && ! isempty(strfind(R{i}.message, 'vord_map')), ['the reason: ' R{i}.message]);
    end
  end
  sclose(c);
end

% c7 on the server HOST asks the test to take that server down (the file
% lose-HOST in the servers' home) and waits for it; everywhere else, and
% for every other record, the records are read as in the other batches.
function fun = losing_function(host)
  normal = @(r) {r, sum(vord_read(r, 'physical', false).signals), gethostname()};
  lose = @(r) {fclose(fopen(fullfile(getenv('HOME'), ['lose-' gethostname()]), 'w')), system('sleep 30'), normal(r)}{end};
  choose = {normal, lose};
  fun = @(r) feval(choose{1 + (strcmp(r, 'c7') && strcmp(gethostname(), host))}, r);
end

% The second server of HOSTS is lost while vord_map runs over CLUSTER (the
% host names, or a connection to them).
function check_lost(names, hosts, cluster)
  fun = losing_function(hosts{2});
  [local, local_failed] = vord_map(fun, names, 'workers', 2);
  expect(isequal(find(local_failed), 3), 'the local batch fails c3 alone');
  lastwarn('');
  [R, failed] = vord_map(fun, names, 'cluster', cluster, 'workers', 2);
  [message, id] = lastwarn();
  expect(isequal(size(R), [1 8]) && isequal(find(failed), 3), 'c3 fails, the lost server''s records complete');
  expect(isequal(R{3}, local{3}), ['c3 fails as on one machine: ' R{3}.message]);
  done = [1 2 4:8];
  values = vertcat(R{done});
  expect(isequal(values(:, 1:2), vertcat(local{done})(:, 1:2)), 'the results are those of one machine');
  expect(isequal(values(:, 2)', num2cell(15 * done)), 'the results are the sums of the records');
  if iscell(cluster)
    expect(all(strcmp(values(:, 3), hosts{1})), 'the first server ran the lost server''s share again');
  else
    % The first server's share may have come back before the loss.
    expect(all(strcmp(values(4:end, 3), gethostname())), 'this machine ran the lost server''s share again');
    expect(all(strcmp(values(1:3, 3), hosts{1}) | strcmp(values(1:3, 3), gethostname())), ...
           'the first server''s share ran there or here');
  end
  expect(strcmp(id, 'vord:map:serverLost') && ! isempty(strfind(message, hosts{2})), ...
         ['the warning names the lost server: ' message]);
end

function expect(condition, what)
  if ! condition
    error('cluster_client: %s', what);
  end
end
