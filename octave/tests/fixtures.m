% fixtures  Write the small records that the cross-module suites use.
%
%   X = fixtures('fmt16', NAME)   record NAME: 2 signals, 6 frames, format 16,
%                                 100 Hz; X holds its samples, one column per
%                                 signal
%   T = fixtures('atr', NAME)     annotator atr of NAME: N, V, N at samples
%                                 1, 3, 5; T holds the times
%   B = fixtures('int16le', X)    the format 16 bytes of X (frames in a row,
%                                 little-endian)
%   B = fixtures('read', FILE)    the bytes of FILE as a uint8 row
%   OK = fixtures('can_mount')   true where a small tmpfs can be mounted in the
%                                 current folder (root, and mount works here)
%   MNT = fixtures('mount_small', KB)  mounts a KB-kilobyte tmpfs at ./small
%                                 (a full disk for the write-failure tests)
%   fixtures('unmount', MNT)      unmounts it and removes the folder
%   ERR = fixtures('raised', F)  calls F; ERR has the message and identifier
%                                 of what it raised (both '' when nothing)
%   OLD = fixtures('set_afreq', F) sets the annotation time resolution (the
%                                 fifth number of vord_libstate); OLD was it
%   NAMES = fixtures('listing', FOLDER)  every name in FOLDER and below,
%                                 hidden ones included, sorted
%   DIR = fixtures('failing', FAULTS)  puts first on the path, in a new folder
%                                 DIR in the current one, a stand-in for each
%                                 builtin of two file arguments that FAULTS
%                                 names (rows {NAME, PATTERN, HOW}: rename,
%                                 link): where 'FROM -> TO' matches PATTERN
%                                 it gives status -1 and 'injected failure'
%                                 (HOW 'status') or raises that (HOW
%                                 'raise'); elsewhere it calls the builtin
%   fixtures('unfailing', DIR)    takes DIR off the path and removes it
%   OUT = fixtures('child', CODE) runs CODE as a script in a fresh Octave with
%                                 the modules on its path, in the current
%                                 folder; OUT is what it printed, and a
%                                 failure of the script fails the caller
%
% The files are written byte by byte from the header, signal and annotation
% formats (not through our library), into the current folder, which the test
% runner puts first in the WFDB path.
function out = fixtures(what, arg)
  switch what
    case 'fmt16'
      name = arg;
      X = [10 -1; -20 0; 300 1; -4000 2; 32767 -32767; 7 1000];
      ck = checksums(X);
      hea = sprintf(['# written by the Octave suites\r\n' ...
                     '%s 2 100 6\r\n' ...
                     '%s.dat 16 200/mV 16 0 %d %d 0 lead I\r\n' ...
                     '%s.dat 16 100(-10)/uV 16 0 %d %d 0 lead II\r\n'], ...
                    name, name, X(1, 1), ck(1), name, X(1, 2), ck(2));
      write_bytes([name '.hea'], uint8(hea));
      write_bytes([name '.dat'], fixtures('int16le', X));
      out = X;
    case 'atr'
      % MIT words: code << 10 | time step; then the end word 0.
      words = uint16([1 * 1024 + 1, 5 * 1024 + 2, 1 * 1024 + 2, 0]);
      write_bytes([arg '.atr'], le_bytes(words));
      out = [1 3 5];
    case 'int16le'
      out = le_bytes(typecast(int16(reshape(arg.', 1, [])), 'uint16'));
    case 'read'
      f = fopen(arg, 'r');
      out = fread(f, Inf, 'uint8=>uint8').';
      fclose(f);
    case 'child'
      out = run_child(arg);
    case 'raised'
      out = struct('message', '', 'identifier', '');
      try
        arg();
      catch e
        out = struct('message', e.message, 'identifier', e.identifier);
      end
    case 'set_afreq'
      s = vord_libstate();
      out = s{1}(5);
      s{1}(5) = arg;
      vord_libstate(s);
    case 'listing'
      [~, text] = system(sprintf('cd "%s" && find . -mindepth 1 | sort', arg));
      out = strsplit(strtrim(text), "\n");
    case 'can_mount'
      out = can_mount();
    case 'mount_small'
      out = fullfile(pwd, 'small');
      mkdir(out);
      assert(system(sprintf('mount -t tmpfs -o size=%dk tmpfs "%s"', arg, out)), 0);
    case 'unmount'
      system(sprintf('umount "%s"', arg));
      rmdir(arg);
    case 'checksums'
      out = checksums(arg);
    case 'failing'
      out = failing(arg);
    case 'unfailing'
      d = dir(fullfile(arg, '*.m'));
      rmpath(arg);
      for i = 1:numel(d)
        delete(fullfile(arg, d(i).name));
        clear(d(i).name(1:end - 2));   % the builtin called again from here on
      end
      rmdir(arg);
    otherwise
      error('fixtures: unknown fixture %s', what);
  end
end

% A probe mount in the current folder: root, and mount works here.
function ok = can_mount()
  ok = false;
  if geteuid() != 0
    return;
  end
  probe = fullfile(pwd, 'mount_probe');
  mkdir(probe);
  ok = system(sprintf('mount -t tmpfs -o size=64k tmpfs "%s" 2>/dev/null', probe)) == 0;
  if ok
    system(sprintf('umount "%s"', probe));
  end
  rmdir(probe);
end

% Stand-ins that fail where asked, shadowing the builtins (see 'failing').
function folder = failing(faults)
  [~, suffix] = fileparts(tempname());   % the caller's random numbers are not drawn
  folder = fullfile(pwd, ['failing-' suffix]);
  mkdir(folder);
  for name = unique(faults(:, 1))'
    f = fopen(fullfile(folder, [name{1} '.m']), 'w');
    fprintf(f, 'function [status, msg] = %s (from, to)\n', name{1});
    for i = find(strcmp(faults(:, 1), name{1}))'
      if strcmp(faults{i, 3}, 'raise')
        fail = 'error (''fixtures:injected'', ''injected failure'');';
      else
        fail = 'status = -1; msg = ''injected failure''; return;';
      end
      fprintf(f, '  if (! isempty (regexp ([from '' -> '' to], ''%s'', ''once'')))\n    %s\n  end\n', ...
              strrep(faults{i, 2}, '''', ''''''), fail);
    end
    fprintf(f, '  [status, msg] = builtin (''%s'', from, to);\nend\n', name{1});
    fclose(f);
  end
  warning('off', 'Octave:shadowed-function', 'local');
  addpath(folder);
end

% Signed 16-bit sums of each column, as the header's checksum field holds.
function ck = checksums(X)
  ck = mod(sum(X, 1), 65536);
  ck(ck >= 32768) -= 65536;
end

% Little-endian bytes of 16-bit words, whatever the host's byte order.
function b = le_bytes(words)
  w = double(words(:).');
  b = uint8([mod(w, 256); floor(w / 256)]);
  b = b(:).';
end

% A fresh process: the modules are surely loaded anew there, and nothing
% an earlier test set in the library (settings wfdbquit keeps) is seen.
function out = run_child(code)
  mexdir = fileparts(which('VORD_isigopen'));
  script = [tempname() '.m'];
  f = fopen(script, 'w');
  fputs(f, code);
  fclose(f);
  cli = fullfile(OCTAVE_HOME(), 'bin', 'octave-cli');
  [status, out] = system(sprintf('"%s" --no-history --norc --path "%s" "%s" 2>&1', ...
                                 cli, mexdir, script));
  delete(script);
  if status != 0
    error('fixtures: the child Octave failed (status %d):\n%s', status, out);
  end
end

function write_bytes(name, bytes)
  f = fopen(name, 'w');
  fwrite(f, bytes, 'uint8');
  fclose(f);
end
