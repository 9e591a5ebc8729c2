% The writers' replace-whole rule: a record (or annotation file) is written
% into a hidden staging folder inside its target folder, and its files are
% renamed into place only when all of them are complete, each by rename (an
% atomic replace of the old file): signal files first, then the header. A
% reader finds the old files or the new ones, never one cut short; a write
% that fails removes the staging folder and leaves the old files as they
% were.
%
%   STAGE = hl_write_replace('stage', FNAME, T)   makes T.folder (with its
%           parents) if absent and a new staging folder in it; STAGE is its
%           path
%   hl_write_replace('commit', FNAME, T, STAGE, FILES)   renames each of
%           FILES (names in STAGE, in that order) into T.folder, then
%           removes STAGE
%   hl_write_replace('discard', FNAME, T, STAGE)   removes STAGE and what
%           it holds
%
% T is what hl_write_target gives. A failure raises FNAME's error
% vord:...:failed.
function stage = hl_write_replace(action, fname, t, stage, files)
  switch action
    case 'stage'
      stage = make_stage(fname, t);
    case 'commit'
      % What rename cannot replace is found before the first file moves.
      for i = 1:numel(files)
        if exist(fullfile(t.folder, files{i}), 'dir')
          remove_stage(stage);
          hl_write_error(fname, 'failed', 'record ''%s'' could not be written (the old one is kept): %s is a folder', ...
                         t.record, fullfile(t.folder, files{i}));
        end
      end
      % The renames back to back: the moment a reader could find the new
      % signal file beside the old header is kept as short as can be.
      from = fullfile(stage, files);
      to = fullfile(t.folder, files);
      octave = exist('OCTAVE_VERSION', 'builtin') ~= 0;
      for i = 1:numel(files)
        if octave
          [status, msg] = rename(from{i}, to{i});
          ok = status == 0;
        else
          [ok, msg] = movefile(from{i}, to{i}, 'f');
        end
        if ~ok
          remove_stage(stage);
          hl_write_error(fname, 'failed', 'record ''%s'' could not be put in place: %s: %s', ...
                         t.record, to{i}, msg);
        end
      end
      remove_stage(stage);
    case 'discard'
      remove_stage(stage);
  end
end

function stage = make_stage(fname, t)
  if ~exist(t.folder, 'dir')
    [ok, msg] = mkdir(t.folder);
    if ~ok
      hl_write_error(fname, 'failed', 'record ''%s'': cannot make the folder %s: %s', t.record, t.folder, msg);
    end
  end
  % Hidden, and named after the record, so that a writer killed half-way
  % leaves a folder that tells what it was.
  for attempt = 1:100
    % tempname's own random part: the caller's random numbers are not drawn.
    [~, unique] = fileparts(tempname());
    stage = fullfile(t.folder, sprintf('.%s.vord-%s', t.name, unique));
    if exist(stage, 'file')
      continue;
    end
    [ok, msg] = mkdir(stage);
    if ok
      return;
    end
  end
  hl_write_error(fname, 'failed', 'record ''%s'': cannot write in the folder %s: %s', t.record, t.folder, msg);
end

function remove_stage(stage)
  if ~exist(stage, 'dir')
    return;
  end
  d = dir(stage);
  for i = 1:numel(d)
    if ~any(strcmp(d(i).name, {'.', '..'}))
      delete(fullfile(stage, d(i).name));
    end
  end
  rmdir(stage);
end
