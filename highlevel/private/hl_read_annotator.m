% [A, failure, resolution, opened] = hl_read_annotator(NAME, ANNOTATOR, FREQ): every
% annotation of annotator ANNOTATOR of record NAME as VORD_getann gives
% them, times in samples at FREQ (NaN: the file's own ticks), and the time
% resolution its file states (0: none). The annotator is opened beside the
% caller's (they keep their numbers and positions) and closed again. A file
% damaged part way gives the annotations before the damage and FAILURE, the
% reason ('' when the file was read to its end); a file that cannot be
% opened gives none, OPENED false and FAILURE.
function [A, failure, resolution, opened] = hl_read_annotator(name, annotator, freq)
  failure = '';
  opened = false;
  resolution = 0;
  none = struct('time', {}, 'anntyp', {}, 'subtyp', {}, 'chan', {}, 'num', {}, 'aux', {});
  A = none;
  if ~(freq > 0)
    freq = 0;
  end
  VORD_setsampfreq(freq);
  n = vord_annotators();
  number = max(n(1), 0);   % the caller's input annotators come first
  info = struct('name', annotator, 'stat', 'WFDB_READ');
  try
    VORD_annopen(['+' name], info);
  catch err
    VORD_iannclose(number);
    failure = err.message;
    return;
  end
  opened = true;
  closer = onCleanup(@() VORD_iannclose(number));
  resolution = max(vord_annotation_resolution(number), 0);
  try
    A = VORD_getann(number);   % all of them, or it raises at a damage
    return;
  catch err
    if ~isempty(strfind(err.message, 'End of file'))
      return;   % no annotation at all
    end
    failure = strrep(err.message, 'VORD_getann: ', '');
    m = VORD_wfdberror();
    if ~isempty(strfind(m, 'getann'))
      failure = [failure ' (' strtrim(m) ')'];
    end
  end
  % Damaged: read again a piece at a time, for the annotations before the
  % damage (a read with a limit returns them; the next one meets it).
  VORD_iannclose(number);
  VORD_annopen(['+' name], info);
  parts = {};
  while true
    try
      parts{end + 1} = VORD_getann(number, 65536);
    catch
      break;
    end
  end
  if ~isempty(parts)
    A = vertcat(parts{:});
  end
end
