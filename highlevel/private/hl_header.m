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
% it is, and no text function that needs UTF-8 sees it.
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
  t = record_line(text);
  if isempty(t)
    return;
  end
  % name[/nseg] nsig [freq[/cfreq[(base)]] [nsamp [time [date]]]]
  n = numel(t);
  slash = find(t{1} == '/', 1);
  if ~isempty(slash)
    h.nseg = max(0, sscanf(t{1}(slash + 1:end), '%d', 1));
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

% The fields of the record line: the first line that is neither blank nor
% a comment. A line of ASCII bytes (as record lines are) is split by
% regexp; any other byte takes the slower path that needs no UTF-8.
function t = record_line(text)
  t = {};
  ends = [find(text == char(10)), numel(text) + 1];
  start = 1;
  for e = ends
    line = text(start:e - 1);
    start = e + 1;
    blank = isspace(line);
    first = find(~blank, 1);
    if isempty(first) || line(first) == '#'
      continue;
    end
    if all(line < 128)
      t = regexp(line, '\S+', 'match');
    else
      % Fields: runs of non-blank bytes.
      edge = diff([true, blank, true]);
      a = find(edge == -1);
      b = find(edge == 1);
      t = cell(1, numel(a));
      for i = 1:numel(a)
        t{i} = line(a(i):b(i) - 1);
      end
    end
    return;
  end
end
