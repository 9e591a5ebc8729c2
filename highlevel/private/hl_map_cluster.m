% [R, OK] = hl_map_cluster(FUN, RECORDS, CLUSTER, WORKERS): vord_map over
% the parallel package's cluster servers (Octave). CLUSTER is a cell of
% server host names (connected here, without authentication, and closed
% again) or a connection of pconnect (left open). Each server gets one
% share of the records, in proportion to its worker count, and runs
% vord_map over them with WORKERS workers of its own (its processor count
% when WORKERS is empty), so a record's error or a dying worker on a
% server fails that record only, as on this machine. When vord_map itself
% cannot run on a server (the layer not on its path), the error is caught
% there too: that server's records fail with the reason and the network
% stays open.
function [R, ok] = hl_map_cluster(fun, records, cluster, workers)
  if isempty(pkg('list', 'parallel'))
    error('vord:map:noParallel', ...
          'vord_map: ''cluster'' needs the parallel package (Debian: octave-parallel; or pkg install -forge parallel)');
  end
  pkg('load', 'parallel');
  if ischar(cluster)
    cluster = {cluster};
  end
  own = iscellstr(cluster);
  if own
    if isempty(cluster)
      error('vord:map:cluster', 'vord_map: ''cluster'' names no server');
    end
    try
      conns = pconnect(cluster, struct('use_tls', false));
    catch err
      error('vord:map:connect', 'vord_map: cannot connect to the servers %s: %s', ...
            strjoin(cluster, ', '), err.message);
    end
  elseif isa(cluster, 'pconnections')
    conns = cluster;
  else
    error('vord:map:cluster', 'vord_map: ''cluster'' must be a cell of server names or a connection of pconnect');
  end
  unwind_protect
    info = network_get_info(conns);
    servers = find(~[info.local_machine]);
    if isempty(servers)
      error('vord:map:cluster', 'vord_map: the connection holds no server');
    end
    conns = conns(servers);
    info = info(servers);
    [R, ok] = run_shares(fun, records, conns, info, workers);
  unwind_protect_cleanup
    if own
      sclose(conns);
    end
  end_unwind_protect
end

function [R, ok] = run_shares(fun, records, conns, info, workers)
  n = numel(records);
  if isempty(workers)
    weight = [info.nproc];
  else
    weight = repmat(workers, 1, numel(info));
  end
  % Contiguous shares in proportion to the weights; netcellfun hands the
  % first share to the first server, and so on, one share each.
  edges = round(n * cumsum([0 weight]) / sum(weight));
  keep = diff(edges) > 0;
  starts = edges([keep false]) + 1;
  stops = edges([false keep]);
  shares = arrayfun(@(a, b) records(a:b), starts, stops, 'UniformOutput', false);
  conns = conns(keep);
  hosts = {info(keep).peername};

  % netcellfun's own processes on a server would not survive a dying
  % worker: each server makes single calls, and vord_map's pool there
  % makes the workers. The setting is the connection's own; it is put
  % back afterwards.
  before = [info(keep).nlocaljobs];
  network_set(conns, 'nlocaljobs', 1);
  call = @(share) vord_map(fun, share, 'workers', workers);
  % Runs on the server when vord_map cannot: a text instead of the
  % logical FAILED tells it apart.
  lost = @(err, share) deal(err.message, 'lost');
  try
    [Rs, Fs] = netcellfun(conns, call, shares(:), 'UniformOutput', false, 'ErrorHandler', lost);
  catch err
    error('vord:map:clusterLost', 'vord_map: the cluster''s network failed: %s', err.message);
  end
  for j = 1:numel(before)
    network_set(conns(j), 'nlocaljobs', before(j));
  end

  R = cell(n, 1);
  ok = false(n, 1);
  for j = 1:numel(shares)
    at = starts(j):stops(j);
    if ischar(Fs{j})
      for i = at
        R{i} = struct('record', records{i}, ...
                      'message', sprintf('vord_map could not run on server %s: %s', hosts{j}, Rs{j}), ...
                      'identifier', 'vord:map:serverFailed');
      end
    else
      R(at) = Rs{j}(:);
      ok(at) = ~Fs{j}(:);
    end
  end
end
