% A = hl_write_args(NARGS, RECORD, X, FS, ARGS): vord_write's arguments,
% each checked, as one struct (target, X, fs, format (hl_write_format),
% physical, gain, baseline, adcres, adczero, desc, units, base (the text for
% setbasetime, '' for none), cfreq (0 for none), info (a cell of lines)).
% Whatever a header or signal file could not keep exactly as given is
% refused here, naming the argument, before anything is written.
function a = hl_write_args(nargs, record, X, fs, args)
  fn = 'vord_write';
  if nargs < 2
    bad('RECORD and X are required');
  end
  target = hl_write_target(fn, record);
  defaults = struct('format', 16, 'gain', [], 'baseline', [], 'physical', true, 'adcres', [], ...
                    'adczero', 0, 'desc', [], 'units', [], 'base_time', '', 'base_date', '', ...
                    'cfreq', [], 'info', {{}});
  if isstruct(X)
    % A record as vord_read gives it; options given after it win.
    rec = X;
    if ~isscalar(rec)
      bad('REC must be one struct, as vord_read gives it');
    end
    if nargs >= 3
      args = [{fs}, args];
    end
    need = {'signals', 'fs'};
    for i = 1:numel(need)
      if ~isfield(rec, need{i})
        bad('REC must have the field ''%s''', need{i});
      end
    end
    X = rec.signals;
    fs = rec.fs;
    from_rec = {'desc', 'units', 'gain', 'baseline', 'adcres', 'adczero', 'base_time', ...
                'base_date', 'cfreq', 'info'};
    for i = 1:numel(from_rec)
      if isfield(rec, from_rec{i})
        defaults.(from_rec{i}) = rec.(from_rec{i});
      end
    end
    if isfield(rec, 'fmt') && isnumeric(rec.fmt) && ~isempty(rec.fmt) && all(rec.fmt(:) == rec.fmt(1))
      defaults.format = rec.fmt(1);
    end
    if isfield(rec, 'cfreq') && isequal(rec.cfreq, rec.fs)
      defaults.cfreq = [];   % vord_read's counter frequency when the header gives none
    end
  elseif nargs < 3
    bad('FS is required');
  end
  try
    opts = hl_options(fn, args, defaults);
    physical = hl_flag(fn, 'physical', opts.physical);
  catch err
    bad('%s', regexprep(err.message, ['^' fn ': '], ''));
  end

  if ~(isnumeric(X) || islogical(X)) || ~isreal(X) || ndims(X) > 2 || issparse(X)
    bad('X must be a real matrix, one column per signal');
  end
  X = double(X);
  [n, nsig] = size(X);
  if nsig > 0 && n < nsig
    bad('X must have at least as many rows (samples) as columns (signals)');
  end
  if nsig == 0 && n > 0
    bad('X has %d rows but no columns: a record without signals holds no samples', n);
  end
  if any(isinf(X(:)))
    bad('X must not hold infinite values (NaN marks an invalid sample)');
  end
  if ~(isnumeric(fs) && isreal(fs) && isscalar(fs) && isfinite(fs) && fs > 0)
    bad('FS must be a positive number of samples per second');
  end
  exact('FS', fs);
  f = hl_write_format(opts.format);
  if isempty(f)
    bad('''format'' must be one of %s', strjoin(arrayfun(@num2str, hl_write_format(), 'UniformOutput', false), ', '));
  end

  a = struct('target', target, 'X', X, 'fs', double(fs), 'format', f, 'physical', physical);
  a.adcres = whole('adcres', opts.adcres, f.bits, nsig, 1, 32);
  a.adczero = whole('adczero', opts.adczero, 0, nsig, -2 ^ 31, 2 ^ 31 - 1);
  if physical
    a.gain = [];
    if ~isempty(opts.gain)
      a.gain = numbers('gain', opts.gain, nsig);
      if any(a.gain <= 0)
        bad('''gain'' must be positive');
      end
    end
    a.baseline = [];
    if ~isempty(opts.baseline)
      a.baseline = whole('baseline', opts.baseline, 0, nsig, -2 ^ 31, 2 ^ 31 - 1);
    end
  else
    % ADC values as they are; gain 0 is the header's "uncalibrated".
    a.gain = numbers('gain', opts.gain, nsig, 200);
    if any(a.gain < 0)
      bad('''gain'' must be positive, or 0 (uncalibrated) with ''physical'', false');
    end
    a.baseline = whole('baseline', opts.baseline, 0, nsig, -2 ^ 31, 2 ^ 31 - 1);
    if any(X(:) ~= fix(X(:)) & ~isnan(X(:)))
      bad('X must hold whole ADC values with ''physical'', false');
    end
  end
  a.desc = texts('desc', opts.desc, nsig, '', '[\x00\r\n]', 'line ends', true);
  a.units = texts('units', opts.units, nsig, 'mV', '[\x00-\x20\x7f]', 'blanks or control characters', false);
  a.info = info_lines(opts.info);
  a.base = base_text(opts.base_time, opts.base_date);
  a.cfreq = 0;
  if ~isempty(opts.cfreq)
    c = opts.cfreq;
    if ~(isnumeric(c) && isreal(c) && isscalar(c) && isfinite(c) && c > 0)
      bad('''cfreq'' must be a positive number of counter ticks per second');
    end
    exact('''cfreq''', c);
    a.cfreq = double(c);
  end
end

function bad(varargin)
  hl_write_error('vord_write', 'badArgument', varargin{:});
end

% A number the header's text (12 significant digits) holds exactly.
function exact(name, v)
  if str2double(sprintf('%.12g', v)) ~= v
    bad('%s (%.17g) has more digits than a header holds (12 significant digits)', name, v);
  end
end

% A per-signal option of numbers as a 1-by-S row.
function v = numbers(name, v, nsig, default)
  if isempty(v) && nargin > 3
    v = default;
  end
  if ~isnumeric(v) || ~isreal(v) || ~(isscalar(v) || numel(v) == nsig) || any(~isfinite(v(:)))
    bad('''%s'' must be a number, or one per signal (%d)', name, nsig);
  end
  v = double(reshape(v, 1, [])) .* ones(1, nsig);
  for k = 1:nsig
    exact(sprintf('''%s''', name), v(k));
  end
end

% A per-signal option of whole numbers from lo to hi.
function v = whole(name, v, default, nsig, lo, hi)
  if isempty(v)
    v = default;
  end
  if ~isnumeric(v) || ~isreal(v) || ~(isscalar(v) || numel(v) == nsig) || any(~isfinite(v(:))) ...
     || any(v(:) ~= fix(v(:))) || any(v(:) < lo | v(:) > hi)
    bad('''%s'' must be a whole number from %d to %d, or one per signal (%d)', name, lo, hi, nsig);
  end
  v = double(reshape(v, 1, [])) .* ones(1, nsig);
end

% A text per signal; none may hold what the header cannot keep (PATTERN).
function c = texts(name, v, nsig, default, pattern, what, may_be_empty)
  if isempty(v) && ~iscell(v)
    v = repmat({default}, 1, nsig);
  elseif ischar(v) && (nsig == 1 || isempty(v))
    v = repmat({v}, 1, nsig);
  end
  if ~iscellstr(v) || numel(v) ~= nsig || any(cellfun(@(t) size(t, 1) > 1, v))
    bad('''%s'' must be a cell of %d texts', name, nsig);
  end
  for k = 1:nsig
    t = v{k};
    if ~isempty(regexp(t, pattern, 'once'))
      bad('''%s'' of signal %d (''%s'') holds %s, which a header cannot keep', name, k, t, what);
    end
    if ~may_be_empty && isempty(t)
      bad('''%s'' of signal %d is empty; a header without units means ''mV''', name, k);
    end
    if may_be_empty && ~isempty(t) && (isspace(t(1)) || isspace(t(end)))
      bad('''%s'' of signal %d (''%s'') begins or ends with a blank, which a header cannot keep', name, k, t);
    end
  end
  c = reshape(v, 1, nsig);
end

% The info option as lines: a text or a cell of texts, each line ending at
% a line end of its own.
function lines = info_lines(info)
  if ischar(info) && size(info, 1) <= 1
    info = {info};
  end
  if ~iscellstr(info) || any(cellfun(@(t) size(t, 1) > 1, info))
    bad('''info'' must be a text or a cell of texts');
  end
  lines = {};
  for k = 1:numel(info)
    if any(info{k} == 0)
      bad('''info'' line %d holds a NUL character', k);
    end
    lines = [lines, regexp(info{k}, '\r\n|\r|\n', 'split')];
  end
end

% The base time and date as the text for setbasetime ('' for none).
function base = base_text(t, d)
  base = '';
  if ~ischar(t) || size(t, 1) > 1
    bad('''base_time'' must be a time of day, hh:mm:ss or hh:mm:ss.mmm');
  end
  if ~ischar(d) || size(d, 1) > 1
    bad('''base_date'' must be a date, dd/mm/yyyy');
  end
  if isempty(t) && isempty(d)
    return;
  end
  if isempty(t)
    t = '0:00:00';
  end
  p = regexp(t, '^(\d{1,2}):(\d\d):(\d\d)(\.\d{1,3})?$', 'tokens', 'once');
  if isempty(p) || str2double(p{1}) > 23 || str2double(p{2}) > 59 || str2double(p{3}) > 59
    bad('''base_time'' (''%s'') must be a time of day, hh:mm:ss or hh:mm:ss.mmm', t);
  end
  base = t;
  if ~isempty(d)
    q = regexp(d, '^(\d{1,2})/(\d{1,2})/(\d{1,4})$', 'tokens', 'once');
    if isempty(q) || str2double(q{3}) < 1
      bad('''base_date'' (''%s'') must be a date, dd/mm/yyyy', d);
    end
    % The library's own calendar: a day that does not exist (31/02) comes
    % back as another.
    got = sscanf(VORD_datstr(VORD_strdat(d)), '%d/%d/%d');
    want = str2double(q);
    if ~isequal(got(:), want(:))
      bad('''base_date'' (''%s'') is not a day of the calendar', d);
    end
    base = [t ' ' d];
  end
end
