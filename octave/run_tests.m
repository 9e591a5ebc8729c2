% run_tests  Run the Octave tests of every module and every cross-module suite.
%
%   run_tests(MEXDIR, SUITEDIR)
%   run_tests(MEXDIR, SUITEDIR, LAYERDIR)
%
% Runs `test` over each VORD_*.m help file in MEXDIR (the %! blocks beside the
% MEX files), over each vord_*.m file of LAYERDIR (the high-level layer, put
% on the path behind MEXDIR) and of LAYERDIR/module (the help files of its
% modules, which are built into MEXDIR), and over each .m file of SUITEDIR
% that holds test blocks, prints
% the failing blocks and one line per file (passed of run), then a single
% closing line "N passed, N failed". Exits Octave with status 1 when any test
% failed or a file could not be run, 0 otherwise.
%
% Each file runs in an Octave of its own, in a folder of its own under the
% current one: it starts from a library and records that no earlier file
% has touched (settings such as the annotation frequency survive
% wfdbquit), and a module that crashes or hangs costs that file only (it
% counts as one failure). The tests write their records into that folder:
% the WFDB path must begin with '.'.
function run_tests(mexdir, suitedir, layerdir)
  if nargin < 3
    layerdir = '';
  end
  % The library's default path names a server: without a path of the
  % caller's, the tests search the current folder only.
  if isempty(getenv('WFDB'))
    setenv('WFDB', '.');
  end
  npass = 0;
  nfail = 0;
  try
    files = list_m(mexdir, 'VORD_*.m');
    if ! isempty(layerdir)
      files = [files; with_tests([list_m(fullfile(layerdir, 'module'), 'vord_*.m'); ...
                                  list_m(layerdir, 'vord_*.m')])];
    end
    files = [files; with_tests(list_m(suitedir, '*.m'))];
    for i = 1:numel(files)
      [p, f] = run_file(files{i}, mexdir, suitedir, layerdir);
      npass += p;
      nfail += f;
    end
  catch err
    fprintf('run_tests: %s\n', err.message);
    nfail += 1;
  end
  fprintf('%d passed, %d failed\n', npass, nfail);
  fflush(stdout);
  exit(nfail > 0);
end

function files = list_m(folder, pattern)
  d = dir(fullfile(folder, pattern));
  names = sort({d.name});
  files = cellfun(@(n) fullfile(folder, n), names(:), 'UniformOutput', false);
end

% The files of FILES that hold test blocks (helpers hold none).
function files = with_tests(files)
  keep = false(size(files));
  for i = 1:numel(files)
    keep(i) = ~isempty(regexp(fileread(files{i}), '^%!', 'lineanchors', 'once'));
  end
  files = files(keep);
end

function [p, f] = run_file(file, mexdir, suitedir, layerdir)
  [~, name] = fileparts(file);
  folder = fullfile(pwd, name);   % the file's own scratch folder
  mkdir(folder);
  layer = '';
  if ! isempty(layerdir)
    layer = sprintf('addpath(''%s''); ', layerdir);   % behind the modules
  end
  code = sprintf(['cd(''%s''); %saddpath(''%s''); addpath(''%s''); ' ...
                  '[p, n, ~, ~, s1, s2] = test(''%s'', ''quiet'', stdout); ' ...
                  'printf(''\\n@@vord %%d %%d %%d\\n'', p, n, s1 + s2);'], folder, layer, mexdir, suitedir, file);
  cli = fullfile(OCTAVE_HOME(), 'bin', 'octave-cli');
  [status, out] = system(sprintf('timeout -k 10 600 "%s" --no-history --norc --no-window-system --eval "%s" 2>&1', ...
                                 cli, code));
  counts = regexp(out, '^@@vord (\d+) (\d+) (\d+)$', 'tokens', 'once', 'lineanchors');
  out = regexprep(out, '\n?@@vord \d+ \d+ \d+\n?', '');
  fputs(stdout, out);
  if isempty(counts)
    fprintf('!!!!! %s: Octave ended with status %d before the tests finished\n', name, status);
    p = 0;
    f = 1;
    skipped = 0;
  else
    p = str2double(counts{1});
    f = str2double(counts{2}) - p;
    skipped = str2double(counts{3});
  end
  if skipped > 0
    fprintf('%-28s %d of %d (%d skipped)\n', name, p, p + f, skipped);
  else
    fprintf('%-28s %d of %d\n', name, p, p + f);
  end
  fflush(stdout);
end
