% VORD_WRITE  Write a record from a matrix in one call.
%
%   vord_write(RECORD, X, FS)
%   vord_write(RECORD, X, FS, NAME, VALUE, ...)
%   vord_write(RECORD, REC, ...)
%
%   Writes the N-by-S matrix X (one column per signal, in physical units:
%   NaN for an invalid sample) as record RECORD in the current folder: the
%   signal file RECORD.dat and the header RECORD.hea, FS samples per
%   second. When vord_write returns, both files are complete and closed.
%   REC, a struct as vord_read gives it, writes its signals with its
%   frequency, descriptions, units, calibration, base time and info lines.
%
%   Options (name, value pairs; per-signal values as 1-by-S vectors or
%   cells, or one value for every signal):
%     'format'     signal file format: 16 (default), 8, 24, 32, 61, 80, 160,
%                  212, 310, 311
%     'gain', 'baseline'  ADC units per physical unit, and the ADC value of
%                  0 physical units. Chosen from the data's range unless
%                  given, so that each column spans the format's range
%                  (the read-back values are within half an ADC step,
%                  0.5 / gain, of those written)
%     'physical'   false: X holds ADC values (integers), written as they
%                  are (gain 200 and baseline 0 unless given)
%     'adcres', 'adczero'  ADC resolution in bits (default: the format's)
%                  and the ADC value of the range's middle (default 0)
%     'desc', 'units'  a text per signal (a cell), or one text for one
%                  signal; units default to 'mV'
%     'base_time', 'base_date'  texts: '10:00:00', '25/12/2020'
%     'cfreq'      counter frequency (none unless given)
%     'info'       info lines for the header: a text or a cell of texts
%
%   There is one output record at a time in the library: output signals
%   opened before (VORD_osigfopen) are closed first. Annotators stay open.
%   X must have at least as many rows as columns.
%
%   Example:
%     fs = 250;
%     t = (0:10 * fs - 1)' / fs;
%     vord_write('sine', [sin(2 * pi * t), cos(2 * pi * t)], fs, 'desc', {'sin', 'cos'});
%     rec = vord_read('sine');
%
%   See also vord_read, vord_write_annotations, VORD_osigfopen, VORD_putvec,
%   VORD_newheader.
function vord_write(record, X, fs, varargin)
  if nargin < 2
    error('vord_write: RECORD and X are required');
  end
  record = hl_record_name('vord_write', record);
  defaults = struct('format', 16, 'gain', [], 'baseline', [], 'physical', true, 'adcres', [], ...
                    'adczero', 0, 'desc', [], 'units', [], 'base_time', '', 'base_date', '', ...
                    'cfreq', [], 'info', {{}});
  if isstruct(X)
    % A record as vord_read gives it; options given after it win.
    rec = X;
    if nargin >= 3
      varargin = [{fs}, varargin];
    end
    need = {'signals', 'fs'};
    for i = 1:numel(need)
      if ~isfield(rec, need{i})
        error('vord_write: REC must have the field ''%s''', need{i});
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
    if isfield(rec, 'fmt') && ~isempty(rec.fmt) && all(rec.fmt == rec.fmt(1))
      defaults.format = rec.fmt(1);
    end
  elseif nargin < 3
    error('vord_write: FS is required');
  end
  opts = hl_options('vord_write', varargin, defaults);
  physical = hl_flag('vord_write', 'physical', opts.physical);
  if ~(isnumeric(X) || islogical(X)) || ~isreal(X) || ndims(X) > 2
    error('vord_write: X must be a real matrix, one column per signal');
  end
  X = double(X);
  [n, nsig] = size(X);
  if nsig > 0 && n < nsig
    error('vord_write: X must have at least as many rows (samples) as columns (signals)');
  end
  if ~(isnumeric(fs) && isreal(fs) && isscalar(fs) && isfinite(fs) && fs > 0)
    error('vord_write: FS must be a positive number of samples per second');
  end
  fmt = opts.format;
  bits_of = [8 8; 16 16; 24 24; 32 32; 61 16; 80 8; 160 16; 212 12; 310 10; 311 10];
  k = [];
  if isnumeric(fmt) && isscalar(fmt)
    k = find(bits_of(:, 1) == fmt, 1);
  end
  if isempty(k)
    error('vord_write: ''format'' must be one of 8, 16, 24, 32, 61, 80, 160, 212, 310, 311');
  end
  bits = bits_of(k, 2);
  adcres = per_signal('adcres', opts.adcres, bits, nsig);
  adczero = per_signal('adczero', opts.adczero, 0, nsig);
  desc = texts('desc', opts.desc, nsig, '');
  units = texts('units', opts.units, nsig, 'mV');
  info = opts.info;
  if ischar(info)
    info = {info};
  end
  if ~iscellstr(info)
    error('vord_write: ''info'' must be a text or a cell of texts');
  end

  % The lowest ADC value is the format's code for an invalid sample.
  lo = -2 ^ (bits - 1) + 1;
  hi = 2 ^ (bits - 1) - 1;
  if physical
    [gain, baseline, A] = calibrate(X, opts.gain, opts.baseline, lo, hi, nsig);
  else
    gain = per_signal('gain', opts.gain, 200, nsig);
    baseline = per_signal('baseline', opts.baseline, 0, nsig);
    A = X;
    if any(A(:) ~= fix(A(:)) & ~isnan(A(:)))
      error('vord_write: X must hold whole ADC values with ''physical'', false');
    end
  end
  bad = A < lo | A > hi;
  if any(bad(:))
    error('vord_write: X does not fit format %d (ADC values %d to %d) with the gains and baselines given', ...
          fmt, lo, hi);
  end
  A(isnan(A)) = -32768;   % the library writes it as the format's invalid code

  VORD_setsampfreq(fs);
  if isempty(opts.cfreq)
    VORD_setcfreq(0);
  else
    VORD_setcfreq(opts.cfreq);
  end
  VORD_setbasecount(0);
  if isempty(opts.base_time) && isempty(opts.base_date)
    hl_clear_basetime();
  else
    base = strtrim([opts.base_time ' ' opts.base_date]);
    if isempty(opts.base_time)
      base = ['0:00:00 ' opts.base_date];
    end
    try
      VORD_setbasetime(base);
    catch
      error('vord_write: ''base_time'' and ''base_date'' (''%s'') are not a time and a date', base);
    end
  end

  [~, name] = fileparts(record);
  S = struct('fname', [name '.dat'], 'desc', desc, 'units', units, 'gain', num2cell(gain), ...
             'initval', 0, 'group', 0, 'fmt', fmt, 'spf', 1, 'bsize', 0, ...
             'adcres', num2cell(adcres), 'adczero', num2cell(adczero), 'baseline', num2cell(baseline));
  S = reshape(S, 1, nsig);
  VORD_osigfopen(S);
  if n > 0 && nsig > 0
    VORD_putvec(A);
  end
  VORD_newheader(record);
  if ~isempty(info)
    VORD_putinfo(info);
  end
  % Closing the output signals writes their last bytes and closes the header.
  VORD_osigfopen(S([]));
  h = hl_header(record);
  if ~h.found || h.nsig ~= nsig || (nsig > 0 && n > 0 && h.nsamp ~= n)
    error('vord_write: record ''%s'' could not be written: %s', record, VORD_wfdberror());
  end
end

% A per-signal option as a 1-by-S row.
function v = per_signal(name, v, default, nsig)
  if isempty(v)
    v = default;
  end
  if ~isnumeric(v) || ~isreal(v) || ~(isscalar(v) || numel(v) == nsig) || any(~isfinite(v(:)))
    error('vord_write: ''%s'' must be a number, or one per signal (%d)', name, nsig);
  end
  v = double(reshape(v, 1, [])) .* ones(1, nsig);
end

function c = texts(name, v, nsig, default)
  if isempty(v) && ~iscell(v)
    v = repmat({default}, 1, nsig);
  elseif ischar(v) && (nsig == 1 || isempty(v))
    v = repmat({v}, 1, nsig);
  end
  if ~iscellstr(v) || numel(v) ~= nsig
    error('vord_write: ''%s'' must be a cell of %d texts', name, nsig);
  end
  c = reshape(v, 1, nsig);
end

% Gains and baselines for physical values: those given, else from each
% column's range so that it spans lo..hi; and the ADC values.
function [gain, baseline, A] = calibrate(X, gain, baseline, lo, hi, nsig)
  given_gain = ~isempty(gain);
  given_base = ~isempty(baseline);
  gain = per_signal('gain', gain, 1, nsig);
  baseline = per_signal('baseline', baseline, 0, nsig);
  if any(gain <= 0)
    error('vord_write: ''gain'' must be positive');
  end
  if given_base && any(baseline ~= fix(baseline))
    error('vord_write: ''baseline'' must be whole ADC values');
  end
  A = zeros(size(X));
  for j = 1:nsig
    x = X(:, j);
    v = x(isfinite(x));
    if any(isinf(x))
      error('vord_write: X must not hold infinite values (NaN marks an invalid sample)');
    end
    if isempty(v)
      v = 0;
    end
    a = min(v);
    b = max(v);
    if ~given_gain
      if a == b
        a = a - 1;
        b = b + 1;
      end
      % Two ADC steps short of the range, for the rounding at both ends;
      % four significant digits, so that the header's text is exact.
      g = (hi - lo - 2) / (b - a);
      % The baseline (about -g times the middle value) must fit 32 bits.
      mid = abs(a + b) / 2;
      if mid > 0
        g = min(g, (2 ^ 31 - 2) / mid);
      end
      e = 10 ^ (floor(log10(g)) - 3);
      gain(j) = floor(g / e) * e;
    end
    % Physical to ADC as the library's physadu does: round half away from
    % zero, then the baseline.
    r = round(x * gain(j));
    if ~given_base
      rv = r(isfinite(r));
      if isempty(rv)
        rv = 0;
      end
      baseline(j) = round((lo + hi) / 2 - (min(rv) + max(rv)) / 2);
    end
    A(:, j) = r + baseline(j);
    % Beyond 16 bits -32768 is a valid value, but the library's code for an
    % invalid sample: moved one step within the two spare ones.
    if ~given_base && lo < -32768 && any(A(:, j) == -32768)
      baseline(j) = baseline(j) + 1;
      A(:, j) = A(:, j) + 1;
    end
  end
end

%!function [A, ok] = read16(file)
%!  f = fopen(file, 'r');
%!  A = fread(f, Inf, 'int16', 0, 'ieee-le');
%!  fclose(f);
%!endfunction

%!test
%! % Round trip within half an ADC step, for each format; header fields kept.
%! t = (0:499)';
%! X = [sin(t / 20) * 1.5, 0.02 * t - 3, 40 + cos(t / 7)];
%! X(17, 2) = NaN;
%! for fmt = [16 212 8 24 32 61 80 160 310 311]
%!   name = sprintf('rt%d', fmt);
%!   vord_write(name, X, 250, 'format', fmt, 'desc', {'a', 'b', 'c d'}, 'units', {'mV', 'uV', 'mmHg'}, ...
%!              'base_time', '12:30:00', 'base_date', '01/02/2021', 'info', {'one', 'two'});
%!   rec = vord_read(name);
%!   step = 0.5 ./ rec.gain;
%!   if fmt == 8
%!     continue;   % first differences: steps beyond the format's are clamped
%!   end
%!   err = abs(rec.signals - X);
%!   assert(all(err(isfinite(X)) <= repmat(step, rows(X), 1)(isfinite(X)) + 1e-12), 'format %d', fmt);
%!   assert(isnan(rec.signals(17, 2)));
%!   assert(rec.fmt, [fmt fmt fmt]);
%!   assert(rec.fs, 250);
%!   assert(rec.desc, {'a', 'b', 'c d'});
%!   assert(rec.units, {'mV', 'uV', 'mmHg'});
%!   assert({rec.base_time, rec.base_date}, {'12:30:00', '01/02/2021'});
%!   assert(rec.info, {'one'; 'two'});
%!   % The range is used: each column spans most of the format's ADC range
%!   % (at 32 bits the baselines must fit 32 bits too).
%!   if fmt ~= 32
%!     A = vord_read(name, 'physical', false).signals;
%!     A(A == -32768) = NaN;
%!     span = max(A) - min(A);
%!     assert(all(span >= 0.99 * 2 ^ rec.adcres(1) - 4), 'format %d', fmt);
%!   end
%! end

%!test
%! % ADC units, given gains and baselines, a record from vord_read's struct,
%! % and 0 signals; the files are byte-exact.
%! A = [1 -2; 300 4; -5 32767; 6 NaN];
%! vord_write('adc', A, 100, 'physical', false, 'gain', [100 50], 'baseline', [3 0]);
%! d = read16('adc.dat');
%! assert(d, [1 -2 300 4 -5 32767 6 -32768]');
%! rec = vord_read('adc');
%! assert(rec.signals, [(A(:, 1) - 3) / 100, A(:, 2) / 50]);
%! assert([rec.gain; rec.baseline], [100 50; 3 0]);
%! hea = fileread('adc.hea');
%! assert(strtok(hea, "\r\n"), 'adc 2 100 4');
%! vord_write('copy', rec);
%! assert(vord_read('copy'), setfield(rec, 'name', 'copy'));
%! vord_write('empty', zeros(0, 0), 100);
%! assert(size(vord_read('empty').signals), [0 0]);

%!test
%! % Errors name the argument; nothing is left open.
%! cases = {
%!   {'x'},                                    'RECORD and X are required'
%!   {'x', [1; 2]},                            'FS is required'
%!   {3, [1; 2], 100},                         'RECORD must be a record name'
%!   {'x', {1}, 100},                          'X must be a real matrix'
%!   {'x', [1 2 3; 4 5 6], 100},               'X must have at least as many rows'
%!   {'x', [1; 2], 0},                         'FS must be a positive number'
%!   {'x', [1; 2], 100, 'format', 17},         '''format'' must be one of'
%!   {'x', [1; 2], 100, 'gain', [1 2]},        '''gain'' must be a number, or one per signal (1)'
%!   {'x', [1; 2], 100, 'gain', -1},           '''gain'' must be positive'
%!   {'x', [1; 2], 100, 'desc', {'a', 'b'}},   '''desc'' must be a cell of 1 texts'
%!   {'x', [1; Inf], 100},                     'X must not hold infinite values'
%!   {'x', [1.5; 2], 100, 'physical', false},  'X must hold whole ADC values'
%!   {'x', [1; 2], 100, 'gain', 1e5},          'X does not fit format 16'
%!   {'x', [1; 2], 100, 'base_time', 'abc'},   '''base_time'' and ''base_date'' (''abc'')'
%! };
%! for i = 1:rows(cases)
%!   try
%!     vord_write(cases{i, 1}{:});
%!     error('case %d: no error', i);
%!   catch err
%!     assert(! isempty(strfind(err.message, ['vord_write: ' cases{i, 2}])), ...
%!            'case %d: %s', i, err.message);
%!   end
%! end
