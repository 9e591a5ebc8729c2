% [A, failure] = hl_read_annotator(NAME, ANNOTATOR, FREQ): every annotation of
% annotator ANNOTATOR of record NAME as VORD_getann gives them, times in
% samples at FREQ (NaN: the file's own ticks). The annotator is opened
% beside the caller's (they keep their numbers and positions) and closed
% again. A file damaged part way gives the annotations before the damage
% and FAILURE, the reason ('' when the file was read to its end).
function [A, failure] = hl_read_annotator(name, annotator, freq)
  failure = '';
  if ~(freq > 0)
    freq = 0;
  end
  VORD_setsampfreq(freq);
  n = vord_annotators();
  number = max(n(1), 0);   % the caller's input annotators come first
  try
    VORD_annopen(['+' name], struct('name', annotator, 'stat', 'WFDB_READ'));
  catch err
    VORD_iannclose(number);
    failure = err.message;
    A = struct('time', {}, 'anntyp', {}, 'subtyp', {}, 'chan', {}, 'num', {}, 'aux', {});
    return;
  end
  closer = onCleanup(@() VORD_iannclose(number));
  % Read a piece at a time: a read with a limit returns the annotations
  % before any damage, and the next read meets it (or the end of the file).
  parts = {};
  while true
    try
      parts{end + 1} = VORD_getann(number, 65536);
    catch err
      if isempty(strfind(err.message, 'End of file'))
        failure = strrep(err.message, 'VORD_getann: ', '');
        m = VORD_wfdberror();
        if ~isempty(strfind(m, 'getann'))
          failure = [failure ' (' strtrim(m) ')'];
        end
      end
      break;
    end
  end
  if isempty(parts)
    A = struct('time', {}, 'anntyp', {}, 'subtyp', {}, 'chan', {}, 'num', {}, 'aux', {});
  else
    A = vertcat(parts{:});
  end
end
