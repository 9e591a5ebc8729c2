% t = hl_sample(FNAME, NAME, V, TOTAL, HDR): option NAME ('from' or 'to') as
% a sample number from 0. V is a sample number or a time text in the
% library's syntax, converted by strtim for the record that is open:
% elapsed time ('1:30', '90'), 's<n>', 'f<n>', 'c<n>', '[hh:mm:ss dd/mm/yyyy]'
% or 'e' (the end: TOTAL, Inf when the length is not known).
function t = hl_sample(fname, name, v, total, hdr)
  if isnumeric(v) && isreal(v) && isscalar(v)
    if ~(v >= 0 && v == fix(v)) || isinf(v)
      hl_error(fname, 'badOption', '''%s'' must be a sample number or a time text', name);
    end
    t = double(v);
    return;
  end
  if ~ischar(v) || size(v, 1) > 1
    hl_error(fname, 'badOption', '''%s'' must be a sample number or a time text', name);
  end
  text = strtrim(v);
  if strcmp(text, 'e')
    t = total;
    if t < 0
      t = Inf;
    end
    return;
  end
  if ~isempty(regexp(text, '^\[[^\]]*\]$', 'once'))
    if isempty(hdr.time) && isempty(hdr.date)
      hl_error(fname, 'badOption', '''%s'' is a time of day, but the record has no base time', name);
    end
    t = -VORD_strtim(text);   % times of day at or after the base are <= 0
    if t < 0
      hl_error(fname, 'badOption', '''%s'' (%s) is before the start of the record', name, text);
    end
    return;
  end
  if isempty(regexp(text, '^(s\d+|f\d+|c[\d.]+|\d*\.?\d*(:\d*\.?\d*){0,2})$', 'once')) ...
     || isempty(regexp(text, '\d', 'once'))
    hl_error(fname, 'badOption', '''%s'' must be a sample number or a time text', name);
  end
  t = VORD_strtim(text);
end
