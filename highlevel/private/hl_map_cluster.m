% [R, OK] = hl_map_cluster(FUN, RECORDS, CLUSTER, WORKERS): vord_map over
% the parallel package's cluster servers (Octave). CLUSTER is a cell of
% server host names (connected here, each one on a network of its own,
% without authentication, and closed again) or a connection of pconnect
% (left open). Each server gets one share of the records, in proportion to
% its worker count, and runs vord_map over them with WORKERS workers of its
% own (its processor count when WORKERS is empty), so a record's error or a
% dying worker on a server fails that record only, as on this machine.
% When vord_map itself cannot run on a server (the layer not on its path),
% the error is caught there too: that server's records fail with the
% reason and the network stays open, and it takes no other server's share.
% A server lost before its share came back (its process ended or its
% connection closed) costs no record: its share runs again on the servers
% left that can run vord_map, or on this machine when none is left. A
% server that stops answering without its connection closing is waited
% for (a share may run long).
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
    nets = connect_each(cluster);
  elseif isa(cluster, 'pconnections')
    nets = {cluster};
  else
    error('vord:map:cluster', 'vord_map: ''cluster'' must be a cell of server names or a connection of pconnect');
  end
  unwind_protect
    % links{k}: one server's connection; group(k): the network it is on.
    % The package closes a whole network when one of its servers is lost.
    links = {};
    group = [];
    info = [];
    for g = 1:numel(nets)
      net_info = network_get_info(nets{g});
      for k = find(~[net_info.local_machine])
        links{end + 1} = nets{g}(k);
        group(end + 1) = g;
        info = [info, net_info(k)];
      end
    end
    if isempty(links)
      error('vord:map:cluster', 'vord_map: the connection holds no server');
    end
    [R, ok] = run_shares(fun, records, links, group, info, workers);
  unwind_protect_cleanup
    if own
      for g = 1:numel(nets)
        close_quietly(nets{g});
      end
    end
  end_unwind_protect
end

% One network per server, so that a lost server takes no other down.
function nets = connect_each(hosts)
  nets = cell(1, numel(hosts));
  for k = 1:numel(hosts)
    try
      nets{k} = pconnect(hosts(k), struct('use_tls', false));
    catch err
      for j = 1:k - 1
        close_quietly(nets{j});
      end
      error('vord:map:connect', 'vord_map: cannot connect to the server %s: %s', hosts{k}, err.message);
    end
  end
end

% A lost server's network may be closed already; closing it again must not
% hide the batch's own result or error.
function close_quietly(net)
  try
    sclose(net);
  catch
  end
end

function [R, ok] = run_shares(fun, records, links, group, info, workers)
  n = numel(records);
  m = numel(links);
  hosts = {info.peername};
  if isempty(workers)
    weight = [info.nproc];
  else
    weight = repmat(workers, 1, m);
  end
  % Each server makes one call of vord_map over its share, whose pool there
  % makes the workers; the package's guard turns an error of the call
  % itself (vord_map not on the server's path) into a text instead of the
  % logical FAILED, which tells it apart.
  call = @(share) vord_map(fun, share, 'workers', workers);
  cannot = @(err, share) deal(err.message, 'cannot');
  guarded = @(share) __netcellfun_guardfun__(call, cannot, 1, share);

  R = cell(n, 1);
  ok = false(n, 1);
  done = false(n, 1);
  own_share = split_shares(1:n, weight);   % the first share of each server
  queue = {};                              % shares of lost servers, for any server
  busy = cell(1, m);                       % the records a server is running
  alive = true(1, m);
  usable = true(1, m);                     % false: the server cannot run vord_map
  lost = {};                               % the lost servers and why, for the warning
  finished = false;
  unwind_protect
    while true
      % A loss takes down the servers of its network at once: each server
      % of these lists is looked at again before its connection is touched.
      for j = find(alive & cellfun(@isempty, busy))
        if ~alive(j)
          continue;
        elseif ~isempty(own_share{j})
          share = own_share{j};
          own_share{j} = [];
        elseif ~isempty(queue) && usable(j)
          share = queue{1};
          queue(1) = [];
        else
          continue;
        end
        busy{j} = share;
        try
          rfeval(guarded, records(share), 2, [], links{j});
        catch err
          lose(j, err.message);
        end
      end
      % A lost server's records that no server left can run go to this
      % machine below.
      if ~any(alive) || (all(cellfun(@isempty, busy)) && all(cellfun(@isempty, own_share)) && ...
                         (isempty(queue) || ~any(alive & usable)))
        break;
      end
      progress = false;
      for j = find(alive & ~cellfun(@isempty, busy))
        if ~alive(j)
          continue;
        end
        try
          if isempty(select_sockets(links{j}, 0))
            continue;
          end
          result = precv(links{j});
        catch err
          lose(j, err.message);
          progress = true;
          continue;
        end
        take(j, result);
        progress = true;
      end
      if ~progress
        pause(0.02);
      end
    end
    finished = true;
  unwind_protect_cleanup
    % Interrupted or failed here: a share still running on a server of the
    % caller's connection would come back as the next call's result, so its
    % network is closed (the host names' own networks are closed anyway).
    if ~finished
      for j = find(alive & ~cellfun(@isempty, busy))
        close_quietly(links{j});
      end
    end
  end_unwind_protect

  left = find(~done);
  if ~isempty(lost)
    if isempty(left)
      where = 'the servers left';
    else
      where = 'this machine';
    end
    warning('vord:map:serverLost', 'vord_map: lost %s; their records ran again on %s', strjoin(lost, '; '), where);
  end
  if ~isempty(left)
    try
      [Rl, Fl] = vord_map(fun, records(left), 'workers', workers);
    catch err
      error('vord:map:clusterLost', ...
            'vord_map: every server of the cluster was lost (%s) and the %d records left cannot run on this machine either, so nothing can go on: %s', ...
            strjoin(lost, '; '), numel(left), err.message);
    end
    R(left) = Rl(:);
    ok(left) = ~Fl(:);
  end

  % The results of server j for the records it was running.
  function take(j, result)
    at = busy{j};
    busy{j} = [];
    [Rs, Fs] = result{:};
    if ischar(Fs)
      usable(j) = false;
      for i = at
        R{i} = struct('record', records{i}, ...
                      'message', sprintf('vord_map could not run on server %s: %s', hosts{j}, Rs), ...
                      'identifier', 'vord:map:serverFailed');
      end
      ok(at) = false;
    else
      R(at) = Rs(:);
      ok(at) = ~Fs(:);
    end
    done(at) = true;
  end

  % Server j failed to take or return a share: it and every server whose
  % network went down with it (a network the package closed must not be
  % touched again) give their records to the servers left.
  function lose(j, why)
    gone = false(1, m);
    gone(j) = true;
    for k = find(alive & group == group(j))
      gone(k) = gone(k) || ~network_get_info(links{k}).open;
    end
    gone = gone & alive;
    if sum(gone) == 1
      lost{end + 1} = sprintf('server %s (%s)', hosts{j}, why);
    else
      % Which server of the network went first is not known here.
      lost{end + 1} = sprintf('the servers %s, whose connection closed (%s)', strjoin(hosts(gone), ', '), why);
    end
    orphans = sort([busy{gone}, own_share{gone}]);
    busy(gone) = {[]};
    own_share(gone) = {[]};
    alive(gone) = false;
    if any(alive & usable) && ~isempty(orphans)
      pieces = split_shares(orphans, weight(alive & usable));
      queue = [queue, pieces(~cellfun(@isempty, pieces))];
    end
  end
end

% Contiguous pieces of the index row AT in proportion to WEIGHT (empty
% pieces where there are fewer records than weights).
function pieces = split_shares(at, weight)
  edges = round(numel(at) * cumsum([0 weight]) / sum(weight));
  pieces = arrayfun(@(a, b) at(a + 1:b), edges(1:end - 1), edges(2:end), 'UniformOutput', false);
end
