% run_tests  Run the Octave tests of every module and every cross-module suite.
%
%   run_tests(MEXDIR, SUITEDIR)
%
% Runs `test` over each VORD_*.m help file in MEXDIR (the %! blocks beside the
% MEX files) and over each .m file in SUITEDIR, prints the failing blocks and
% one line per file (passed of run), then a single closing line
% "N passed, N failed". Exits Octave with status 1 when any test failed or a
% file could not be run, 0 otherwise.
% Run it from a scratch folder that is in the WFDB path: the tests write their
% records into the current folder.
function run_tests(mexdir, suitedir)
  npass = 0;
  nfail = 0;
  try
    addpath(mexdir);
    addpath(suitedir);          % the suites' helpers (fixtures.m)
    files = [list_m(mexdir, 'VORD_*.m'); with_tests(list_m(suitedir, '*.m'))];
    for i = 1:numel(files)
      [p, f] = run_file(files{i});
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

function [p, f] = run_file(file)
  [~, name] = fileparts(file);
  try
    [p, total] = test(file, 'quiet', stdout);
    f = total - p;
  catch err
    % A file whose blocks cannot even be parsed counts as one failure.
    fprintf('!!!!! %s: %s\n', name, err.message);
    p = 0;
    f = 1;
  end
  fprintf('%-28s %d of %d\n', name, p, p + f);
  % Each file starts from a closed library, whatever the previous one left.
  if exist('VORD_wfdbquit', 'file') == 3
    VORD_wfdbquit();
  end
end
