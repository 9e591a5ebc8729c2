% VORD_SERVER  Start (or stop) this machine's cluster server for vord_map (Octave).
%
%   PID = vord_server()
%   PID = vord_server('wfdb', PATH)
%   PID = vord_server(..., 'path', FOLDERS)
%   vord_server('stop')
%
%   Starts the parallel package's server program (octave-pserver) on this
%   machine, with the high-level layer and the modules of this session on
%   its path (OCTAVE_PATH) and the database path PATH (default: this
%   session's WFDB) in its environment, so that vord_map(FUN, RECORDS,
%   'cluster', HOSTS) on another machine can run FUN here. FUN's own
%   functions must be on the server's path too: 'path' adds FOLDERS (a
%   text, or a cell of texts) before the layer's. Returns the
%   server's process id; it runs on after this Octave ends, until
%   vord_server('stop') (or a signal) ends it. One server per host name:
%   it keeps its process id in /tmp/.octave-HOSTNAME.pid and listens on
%   ports 12501 and 12502.
%
%   The server has NO AUTHENTICATION and NO ENCRYPTION (this build of the
%   parallel package has no TLS): whoever reaches those ports can run any
%   command as the user who started it. Start it as an ordinary user (it
%   refuses root), on machines of a trusted private network only, with the
%   ports closed to every other network.
%
%   Example, on each server machine (here as the user 'vord', with the
%   modules built in build/octave):
%     octave-cli --eval "addpath('build/octave/mex'); addpath('highlevel'); vord_server('wfdb', '/data/records')"
%   and on the client:
%     R = vord_map(@(r) numel(vord_read_annotations(r, 'atr').sample), names, 'cluster', {'node1', 'node2'});
%
%   See also vord_map, pconnect, netcellfun.
function pid = vord_server(varargin)
  if isempty(pkg('list', 'parallel'))
    error('vord:server:noParallel', ...
          'vord_server: the parallel package is needed (Debian: octave-parallel; or pkg install -forge parallel)');
  end
  pidfile = sprintf('/tmp/.octave-%s.pid', gethostname());
  if numel(varargin) == 1 && ischar(varargin{1}) && strcmpi(varargin{1}, 'stop')
    pid = running_server(pidfile);
    if isempty(pid)
      error('vord:server:notRunning', 'vord_server: no server of this machine is running (%s)', pidfile);
    end
    kill(pid, 15);
    return;
  end
  try
    opts = hl_options('vord_server', varargin, struct('wfdb', getenv('WFDB'), 'path', {{}}));
  catch err
    error('vord:server:option', '%s', err.message);
  end
  if ~ischar(opts.wfdb)
    error('vord:server:option', 'vord_server: ''wfdb'' must be a text (the database path)');
  end
  if ischar(opts.path)
    opts.path = {opts.path};
  end
  if ~iscellstr(opts.path)
    error('vord:server:option', 'vord_server: ''path'' must be a folder or a cell of folders');
  end
  opts.path = opts.path(~cellfun(@isempty, opts.path));
  if geteuid() == 0
    error('vord:server:root', ...
          'vord_server: the server has no authentication and must not run as root: start it as an ordinary user');
  end
  if ~isempty(running_server(pidfile))
    error('vord:server:running', 'vord_server: a server of this machine is running already (%s)', pidfile);
  end
  modules = fileparts(which('VORD_isigopen'));
  if isempty(modules)
    error('vord:server:modules', 'vord_server: the modules (VORD_isigopen, ...) are not on the path');
  end
  layer = fileparts(mfilename('fullpath'));
  % Whole paths: the server's processes start in other folders.
  folders = cellfun(@make_absolute_filename, [opts.path(:)', {layer, modules}], 'UniformOutput', false);
  octave_path = strjoin(unique(folders, 'stable'), pathsep());
  if ~isempty(getenv('OCTAVE_PATH'))
    octave_path = [octave_path pathsep() getenv('OCTAVE_PATH')];
  end
  env = sprintf('OCTAVE_PATH=%s', quoted(octave_path));
  if ~isempty(opts.wfdb)
    env = sprintf('%s WFDB=%s', env, quoted(opts.wfdb));
  end
  command = sprintf('env %s %s --octave-binary=%s --no-auth 2>&1', env, quoted(server_program()), ...
                    quoted(octave_program()));
  [status, out] = system(command);
  pid = running_server(pidfile);
  if status ~= 0 || isempty(pid)
    error('vord:server:start', 'vord_server: the server did not start: %s', strtrim(out));
  end
end

% The process id in PIDFILE when that process runs, else [].
function pid = running_server(pidfile)
  pid = [];
  f = fopen(pidfile, 'r');
  if f < 0
    return;
  end
  value = fscanf(f, '%d', 1);
  fclose(f);
  if ~isempty(value) && kill(value, 0) == 0
    pid = value;
  end
end

% Where the parallel package keeps octave-pserver: beside its files in a
% regular installation, /usr/libexec on Debian, or on the shell's path.
function file = server_program()
  list = pkg('list', 'parallel');
  candidates = {fullfile(list{1}.dir, 'bin', 'octave-pserver'), '/usr/libexec/octave-pserver'};
  for i = 1:numel(candidates)
    if exist(candidates{i}, 'file')
      file = candidates{i};
      return;
    end
  end
  file = 'octave-pserver';
end

function file = octave_program()
  file = fullfile(OCTAVE_HOME(), 'bin', 'octave-cli');
  versioned = [file '-' OCTAVE_VERSION()];
  if exist(versioned, 'file')
    file = versioned;
  end
end

function text = quoted(text)
  text = ['''' strrep(text, '''', '''\''''') ''''];
end

%!testif ; ! isempty (pkg ('list', 'parallel'))
%! % The refusals: an unknown option, a path that is no text, and root.
%! cases = {{'port', 2}, 'vord:server:option'
%!          {'wfdb', 3}, 'vord:server:option'
%!          {'path', 3}, 'vord:server:option'};
%! if geteuid() == 0
%!   cases(end + 1, :) = {{'wfdb', '.'}, 'vord:server:root'};
%! end
%! for i = 1:rows(cases)
%!   try
%!     vord_server(cases{i, 1}{:});
%!     error('case %d: no error', i);
%!   catch err
%!     assert(err.identifier, cases{i, 2}, err.message);
%!   end
%! end
