% hl_write_record(A, ADC, GAIN, BASELINE): writes the record vord_write's
% checked arguments A describe, its ADC values ADC, whole or not at all: in
% a staging folder beside the target, through the library (the header names
% the signal file RECORD.dat beside it), then checked from the files
% written and put in place (hl_write_replace). The caller's library
% settings are given back (hl_write_state); a failure raises
% vord:write:failed, with the library's reason, and leaves no failure
% behind for a later call to report.
function hl_write_record(a, A, gain, baseline)
  fn = 'vord_write';
  t = a.target;
  [n, nsig] = size(A);
  f = a.format;
  saved = hl_write_state();
  stage = hl_write_replace('stage', fn, t);
  here = pwd();
  back = onCleanup(@() cd(here));   % an interrupt too leaves the caller's folder current
  failure = '';
  try
    cd(stage);
    data = [t.name '.dat'];
    S = struct('fname', data, 'desc', a.desc, 'units', a.units, 'gain', num2cell(gain), ...
               'initval', 0, 'group', 0, 'fmt', f.fmt, 'spf', 1, 'bsize', 0, ...
               'adcres', num2cell(a.adcres), 'adczero', num2cell(a.adczero), ...
               'baseline', num2cell(baseline));
    S = reshape(S, 1, nsig);
    VORD_setsampfreq(a.fs);
    VORD_setcfreq(a.cfreq);
    VORD_setbasecount(0);
    if isempty(a.base)
      vord_clear_basetime();
    else
      VORD_setbasetime(a.base);
    end
    VORD_osigfopen(S);
    if n > 0 && nsig > 0
      VORD_putvec(A);
    end
    VORD_newheader(t.name);
    for k = 1:numel(a.info)
      VORD_putinfo(a.info{k});
    end
    % Closing the output signals writes their last bytes and closes the
    % header; a loss there is raised here.
    VORD_osigfopen(S([]));
    failure = check_files(t.name, nsig, n, nsig > 0);
  catch err
    failure = regexprep(err.message, '^VORD_\w+: ', '');
    % Nothing of this write stays open or kept for a later call to report;
    % closing names the file and the reason where the failure did not.
    try
      VORD_osigfopen(struct('fname', {}, 'desc', {}, 'units', {}, 'gain', {}, 'initval', {}, ...
                            'group', {}, 'fmt', {}, 'spf', {}, 'bsize', {}, 'adcres', {}, ...
                            'adczero', {}, 'baseline', {}));
    catch
    end
    reason = strtrim(VORD_wfdberror());
    if isempty(strfind(failure, reason)) && ~isempty(strfind(reason, [': ' t.name '.']))
      failure = [failure ' (' reason ')'];
    end
  end
  cd(here);
  hl_write_state(saved);
  if ~isempty(failure)
    hl_write_replace('discard', fn, t, stage);
    hl_write_error(fn, 'failed', 'record ''%s'' could not be written (the old one is kept): %s', ...
                   t.record, failure);
  end
  if nsig > 0
    files = {data, [t.name '.hea']};
  else
    files = {[t.name '.hea']};
  end
  % The commit removes the staging folder itself, or keeps it where it holds
  % old files it could not put back.
  hl_write_replace('commit', fn, t, stage, files);
end

% What the files written say, read from them (never looked up along a
% path): '' when the header states every signal and sample and the signal
% file is there.
function failure = check_files(name, nsig, n, with_data)
  failure = '';
  fid = fopen([name '.hea'], 'r');
  if fid < 0
    failure = sprintf('the header %s.hea was not written', name);
    return;
  end
  text = fread(fid, 4096, 'char=>char').';
  fclose(fid);
  line = regexp(text, '^[^\r\n]*', 'match', 'once');
  fields = regexp(line, '\S+', 'match');
  stated = NaN(1, 2);
  if numel(fields) >= 2
    stated(1) = str2double(fields{2});
  end
  if numel(fields) >= 4
    stated(2) = str2double(fields{4});
  end
  if stated(1) ~= nsig || (with_data && stated(2) ~= n)
    failure = sprintf('the header %s.hea states %g signals of %g samples, not %d of %d', ...
                      name, stated(1), stated(2), nsig, n);
  elseif with_data && ~exist([name '.dat'], 'file')
    failure = sprintf('the signal file %s.dat was not written', name);
  end
end
