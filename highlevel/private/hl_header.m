% h = hl_header(RECORD): what the record line of RECORD's header says, read
% from the header file when it is a local file: h.found, h.file (the
% header's file name or URL as the library finds it, '' when there is
% none), h.nseg (segments; 0 for a single-segment record), h.nsig, h.freq
% (frames per second; NaN when absent), h.nsamp (frames; -1 when the header
% gives none), h.time and h.date (texts, '' when absent). For a header the
% library finds elsewhere (a URL) h.found is false.
%
% The header is taken as bytes, one char per byte: a description, units
% or info text in any encoding (Latin-1 0xB0 for a degree sign) is kept as
% it is. regexp needs UTF-8: a header that is not searches a copy whose
% bytes above 127 are '?', and the fields are cut from the text itself.
function h = hl_header(record)
  h = struct('found', false, 'file', '', 'nseg', 0, 'nsig', -1, 'freq', NaN, 'nsamp', -1, 'time', '', 'date', '');
  file = VORD_wfdbfile('hea', record);
  h.file = file;
  if isempty(file) || ~isempty(strfind(file, '://'))
    return;   % none, or a URL
  end
  fid = fopen(file, 'r');
  if fid < 0
    return;
  end
  text = fread(fid, [1 65536], '*char');
  fclose(fid);
  % The record line: the first line that is neither blank nor a comment.
  try
    l = regexp(text, '(?:^|[\r\n])\s*([^#\s][^\r\n]*)', 'tokens', 'once');
    if isempty(l)
      return;
    end
    t = regexp(l{1}, '\S+', 'match');
  catch
    t = record_fields(text);   % bytes that are not UTF-8
    if isempty(t)
      return;
    end
  end
  % name[/nseg] nsig [freq[/cfreq[(base)]] [nsamp [time [date]]]]
  n = numel(t);
  slash = find(t{1} == '/', 1);
  if ~isempty(slash)
    h.nseg = max(0, str2double(t{1}(slash + 1:end)));
  end
  v = str2double(t(2:min(n, 4)));
  if n >= 2 && isfinite(v(1))
    h.nsig = v(1);
  end
  if n >= 3
    h.freq = v(2);
    if isnan(h.freq)   % freq/cfreq(base)
      f = sscanf(t{3}, '%f', 1);
      if ~isempty(f)
        h.freq = f;
      end
    end
  end
  if n >= 4 && v(3) > 0 && isfinite(v(3))
    h.nsamp = v(3);
  end
  if n >= 5
    h.time = t{5};
  end
  if n >= 6
    h.date = t{6};
  end
  h.found = true;
end

% The fields of the record line of a header TEXT that is not UTF-8.
function t = record_fields(text)
  t = {};
  safe = text;
  high = double(safe) > 127;
  safe(high) = '?';
  ext = regexp(safe, '(?:^|[\r\n])\s*([^#\s][^\r\n]*)', 'tokenExtents', 'once');
  if isempty(ext)
    return;
  end
  line = ext(1):ext(2);
  [t, a, b] = regexp(safe(line), '\S+', 'match', 'start', 'end');
  for i = 1:numel(t)
    t{i} = text(line(a(i)):line(b(i)));
  end
end
