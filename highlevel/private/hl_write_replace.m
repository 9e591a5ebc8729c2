% The writers' replace-whole rule: a record (or annotation file) is written
% into a hidden staging folder inside its target folder, and its files are
% renamed into place only when all of them are complete, each by rename (an
% atomic replace of the old file): signal files first, then the header. A
% reader finds the old files or the new ones, never one cut short; a write
% that fails, in the renames too, puts the old files back as they were and
% removes the staging folder.
%
%   STAGE = hl_write_replace('stage', FNAME, T)   makes T.folder (with its
%           parents) if absent and a new staging folder in it; STAGE is its
%           path
%   hl_write_replace('commit', FNAME, T, STAGE, FILES)   renames each of
%           FILES (names in STAGE, in that order, the header last) into
%           T.folder, then removes STAGE; where a rename fails, the old
%           files are put back first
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
      commit(fname, t, stage, files);
    case 'discard'
      remove_stage(stage);
  end
end

function commit(fname, t, stage, files)
  % What rename cannot replace is found before the first file moves.
  for i = 1:numel(files)
    if exist(fullfile(t.folder, files{i}), 'dir')
      remove_stage(stage);
      hl_write_error(fname, 'failed', 'record ''%s'' could not be written (the old one is kept): %s is a folder', ...
                     t.record, fullfile(t.folder, files{i}));
    end
  end
  octave = exist('OCTAVE_VERSION', 'builtin') ~= 0;
  from = fullfile(stage, files);
  to = fullfile(t.folder, files);
  % The old files a failed rename gives back. The header goes last and a
  % failed rename leaves its target as it was, so only the files before it
  % need one. A hard link keeps the old file at no cost and without a
  % moment where it is missing; where none can be made (MATLAB, a file
  % system without them) the old file is renamed aside just before the new
  % one takes its place: never copied, as signal files can be huge. The
  % names begin with '.', which a record name never does.
  n = numel(files);
  backup = fullfile(stage, strcat('.old.', files));
  existed = false(1, n);
  for i = 1:n - 1
    existed(i) = present(to{i}, octave);
  end
  % An error or an interrupt from here on puts the old files back too (a
  % hard link put back over its twin changes nothing).
  guard = onCleanup(@() finish(from, to, backup, existed, stage, octave));
  aside = false(1, n);
  for i = find(existed)
    aside(i) = ~(octave && link(to{i}, backup{i}) == 0);
  end
  % The renames back to back: the moment a reader could find a new signal
  % file beside the old header is kept as short as can be.
  for i = 1:n
    ok = true;
    if aside(i)
      [ok, msg] = move(to{i}, backup{i}, octave);
    end
    if ok
      [ok, msg] = move(from{i}, to{i}, octave);
    end
    if ~ok
      failure = sprintf('%s: %s', to{i}, msg);
      unrestored = finish(from, to, backup, existed, stage, octave);
      if isempty(unrestored)
        hl_write_error(fname, 'failed', 'record ''%s'' could not be put in place (the old one is kept): %s', ...
                       t.record, failure);
      end
      hl_write_error(fname, 'failed', ['record ''%s'' could not be put in place: %s; nor could the old one ' ...
                     'be put back whole (%s): its files not put back are in %s, each named .old.<its name>'], ...
                     t.record, failure, unrestored, stage);
    end
  end
  finish(from, to, backup, existed, stage, octave);
end

% Ends a commit from what the files show, however it stopped: once the last
% file is in place, nothing is put back. Otherwise each old file kept at
% BACKUP{i} is put back and each new file placed where none EXISTED is
% removed; run again, it changes nothing more. The staging folder is
% removed unless something could not be put back; UNRESTORED tells what
% ('' when all is done).
function unrestored = finish(from, to, backup, existed, stage, octave)
  unrestored = '';
  if ~exist(stage, 'dir')
    return;
  end
  if present(from{end}, octave)
    for i = numel(to):-1:1
      ok = true;
      if existed(i) && present(backup{i}, octave)
        [ok, msg] = move(backup{i}, to{i}, octave);
      elseif ~existed(i) && ~present(from{i}, octave) && present(to{i}, octave)
        [ok, msg] = remove_file(to{i}, octave);
      end
      if ~ok && isempty(unrestored)
        unrestored = sprintf('%s: %s', to{i}, msg);
      end
    end
  end
  if isempty(unrestored)
    remove_stage(stage);
  end
end

% Whether FILE is there (a link to nothing too), found on the disk only,
% never along the path.
function yes = present(file, octave)
  if octave
    [~, err] = lstat(file);
    yes = err == 0;
  else
    yes = exist(file, 'file') == 2;
  end
end

function [ok, msg] = move(from, to, octave)
  if octave
    [status, msg] = rename(from, to);
    ok = status == 0;
  else
    [ok, msg] = movefile(from, to, 'f');
  end
end

function [ok, msg] = remove_file(file, octave)
  if octave
    [status, msg] = unlink(file);
    ok = status == 0;
  else
    delete(file);
    ok = exist(file, 'file') ~= 2;
    msg = 'it cannot be removed';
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
