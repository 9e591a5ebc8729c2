% h = hl_header(RECORD): what the record line of RECORD's header says, read
% from the header file when it is a local file: h.found, h.nsig, h.nsamp
% (frames; -1 when the header gives none), h.time and h.date (texts, '' when
% absent). For a header the library finds elsewhere (a URL) h.found is false.
function h = hl_header(record)
  h = struct('found', false, 'nsig', -1, 'nsamp', -1, 'time', '', 'date', '');
  file = VORD_wfdbfile('hea', record);
  if isempty(file) || ~isempty(regexp(file, '^[a-z]+://', 'once'))
    return;
  end
  fid = fopen(file, 'r');
  if fid < 0
    return;
  end
  text = fread(fid, 65536, 'char=>char').';
  fclose(fid);
  % The record line: the first line that is neither blank nor a comment.
  l = regexp(text, '(?:^|[\r\n])\s*([^#\s][^\r\n]*)', 'tokens', 'once');
  if isempty(l)
    return;
  end
  % name[/nseg] nsig [freq[/cfreq[(base)]] [nsamp [time [date]]]]
  t = regexp(l{1}, '\S+', 'match');
  if numel(t) >= 2
    h.nsig = str2double(t{2});
  end
  if numel(t) >= 4
    n = str2double(t{4});
    if isfinite(n) && n > 0
      h.nsamp = n;
    end
  end
  if numel(t) >= 5
    h.time = t{5};
  end
  if numel(t) >= 6
    h.date = t{6};
  end
  h.found = true;
end
