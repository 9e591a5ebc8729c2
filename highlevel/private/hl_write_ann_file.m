% hl_write_ann_file(T, ANNOTATOR, A): writes the annotations A (as
% hl_write_ann_columns gives them) to annotation file T.name.ANNOTATOR in
% T.folder (hl_write_target), whole or not at all: into a staging folder
% beside it, then renamed over the old file (hl_write_replace). Where the
% record has a header there, the file notes its frequency as the time
% resolution. The caller's annotators stay open and its library settings
% are given back (hl_write_state); a failure raises
% vord:write_annotations:failed and leaves nothing for a later call.
function hl_write_ann_file(t, annotator, A)
  fn = 'vord_write_annotations';
  freq = header_frequency(fullfile(t.folder, [t.name '.hea']));
  saved = hl_write_state();
  stage = hl_write_replace('stage', fn, t);
  here = pwd();
  back = onCleanup(@() cd(here));   % an interrupt too leaves the caller's folder current
  failure = '';
  number = -1;
  try
    cd(stage);
    hl_write_state(saved, 'afreq', freq);
    counts = vord_annotators();
    before = max(counts(2), 0);   % after the caller's output annotators
    VORD_annopen(['+' t.name], struct('name', annotator, 'stat', 'WFDB_WRITE'));
    number = before;
    VORD_putann(number, A);
    number = -1;
    VORD_oannclose(before);
    file = [t.name '.' annotator];
    d = dir(file);
    if numel(d) ~= 1 || d.bytes < 2
      failure = sprintf('the annotation file %s was not written', file);
    end
  catch err
    failure = regexprep(err.message, '^VORD_\w+: ', '');
    if number >= 0
      try
        VORD_oannclose(number);
      catch
      end
    end
  end
  cd(here);
  hl_write_state(saved);
  if ~isempty(failure)
    hl_write_replace('discard', fn, t, stage);
    hl_write_error(fn, 'failed', 'annotator ''%s'' of record ''%s'' could not be written (the old file is kept): %s', ...
                   annotator, t.record, failure);
  end
  hl_write_replace('commit', fn, t, stage, {[t.name '.' annotator]});
end

% The frame frequency of the header FILE's record line (the library's
% default, 250, where the line gives none); 0 without a header.
function f = header_frequency(file)
  f = 0;
  fid = fopen(file, 'r');
  if fid < 0
    return;
  end
  text = fread(fid, 65536, 'uint8=>char').';
  fclose(fid);
  line = regexp(text, '(?:^|[\r\n])[ \t]*([^#\s][^\r\n]*)', 'tokens', 'once');
  if isempty(line)
    return;
  end
  fields = regexp(line{1}, '\S+', 'match');
  f = 250;
  if numel(fields) >= 3
    v = str2double(regexp(fields{3}, '^[^/(]+', 'match', 'once'));
    if isfinite(v) && v > 0
      f = v;
    end
  end
end
