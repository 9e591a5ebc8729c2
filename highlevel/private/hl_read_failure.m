% msg = hl_read_failure(RECORD, S, HDR, AT, FAILURE): what is wrong with
% RECORD where its read stopped, for vord_read's error or warning: FAILURE
% (the library's message of the read that failed, or that the data end
% before the length the header states), the sample AT where it happened,
% and the signal file (single-segment records; S as VORD_isigopen gives it)
% or the segment (multi-segment records, HDR as hl_header gives it) that
% holds that sample. Texts are taken as bytes: no UTF-8 is needed.
function msg = hl_read_failure(record, S, hdr, at, failure)
  where = '';
  if hdr.nseg > 0
    [seg, first] = segment_at(hdr.file, at);
    if ~isempty(seg)
      where = sprintf(' in segment ''%s'' (from sample %d)', seg, first);
    end
  else
    k = strfind(failure, ' in signal ');
    if ~isempty(k)
      s = sscanf(failure(k(end) + 11:end), '%d', 1);
      if ~isempty(s) && s >= 0 && s < numel(S)
        where = sprintf(' in signal file ''%s''', S(s + 1).fname);
      end
    end
  end
  msg = sprintf('record ''%s'' is damaged%s at sample %d: %s', record, where, at, failure);
end

% The segment of a multi-segment record that holds sample AT, from the
% lines of its master header FILE: name and first sample.
function [seg, first] = segment_at(file, at)
  seg = '';
  first = 0;
  fid = fopen(file, 'r');
  if fid < 0
    return;
  end
  text = fread(fid, Inf, 'uint8=>char').';
  fclose(fid);
  lines = {};
  ends = [find(text == char(10)), numel(text) + 1];
  start = 1;
  for e = ends
    line = strtrim_bytes(text(start:e - 1));
    start = e + 1;
    if ~isempty(line) && line(1) ~= '#'
      lines{end + 1} = line;
    end
  end
  for i = 2:numel(lines)
    blank = find(isspace(lines{i}), 1);
    if isempty(blank)
      continue;
    end
    n = sscanf(lines{i}(blank:end), '%f', 1);
    if isempty(n)
      continue;
    end
    if at < first + n
      seg = lines{i}(1:blank - 1);
      return;
    end
    first = first + n;
  end
end

function s = strtrim_bytes(s)
  keep = find(~isspace(s));
  if isempty(keep)
    s = '';
  else
    s = s(keep(1):keep(end));
  end
end
