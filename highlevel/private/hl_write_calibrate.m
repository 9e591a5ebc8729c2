% [A, GAIN, BASELINE] = hl_write_calibrate(X, PHYSICAL, GAIN, BASELINE, F)
% The ADC values of the N-by-S matrix X for format F (hl_write_format),
% with invalid samples as -32768, and the gains and baselines of the header;
% or vord_write's error when format F cannot hold X as given.
%
% PHYSICAL true: X is in physical units, NaN an invalid sample. GAIN and
% BASELINE (1-by-S, or [] to choose them) convert X to ADC as the library's
% physadu does: round(X * GAIN) + BASELINE. Chosen gains have four
% significant digits and make each column span the format's range; for
% format 8 they come from the column's largest step between samples, so that
% every difference fits -128 to 127. Read back, (A - BASELINE) / GAIN is
% within half an ADC step (0.5 / GAIN) of X.
%
% PHYSICAL false: X holds whole ADC values, -32768 (or NaN) an invalid
% sample, written as they are.
%
% In both, every valid ADC value must be one that format F stores as itself
% (never -32768, which reads back as an invalid sample), and in format 8 no
% sample may be invalid and no difference exceed the format's.
function [A, gain, baseline] = hl_write_calibrate(X, physical, gain, baseline, f)
  nsig = size(X, 2);
  if ~physical
    A = X;
    A(isnan(A)) = -32768;
    check_fit(A, f, '');
    return;
  end
  A = zeros(size(X));
  gains = zeros(1, nsig);
  bases = zeros(1, nsig);
  for j = 1:nsig
    x = X(:, j);
    if isempty(gain)
      [g, b] = choose(x, f);
    else
      g = gain(j);
      if isempty(baseline)
        b = center(round(x * g), f);
      else
        b = baseline(j);
      end
    end
    a = round(x * g) + b;
    a(isnan(x)) = -32768;
    A(:, j) = a;
    gains(j) = g;
    bases(j) = b;
  end
  gain = gains;
  baseline = bases;
  check_fit(A, f, ' with the gains and baselines given');
  if any(abs(baseline) > 2 ^ 31 - 1)
    hl_write_error('vord_write', 'badArgument', ...
                   'X cannot be written: its values need baselines beyond 32 bits; give ''gain'' and ''baseline''');
  end
end

% Gain and baseline chosen for column x.
function [g, b] = choose(x, f)
  v = x(~isnan(x));
  if isempty(v)
    v = 0;
  end
  lo = min(v);
  hi = max(v);
  if lo == hi
    lo = lo - max(1, abs(lo));
    hi = hi + max(1, abs(hi));
  end
  if f.step
    % Format 8: the largest step takes at most 126 ADC steps (127 after
    % rounding); the values stay within 16 bits, as other formats' do.
    span = 2 ^ 16 - 4;
    d = max(abs(diff(v)));
    g = span / (hi - lo);
    if ~isempty(d) && d > 0
      g = min(g, 126 / d);
    end
  else
    % Two ADC steps short of the range, for the rounding at both ends.
    span = f.hi - f.lo - 2;
    g = span / (hi - lo);
    % The baseline (about -g times the middle value) must fit 32 bits.
    mid = abs(lo + hi) / 2;
    if mid > 0
      g = min(g, (2 ^ 31 - 2) / mid);
    end
  end
  if ~(isfinite(g) && g >= realmin * 1e3)
    hl_write_error('vord_write', 'badArgument', ['X cannot be written: its values (%g to %g) need a gain ' ...
                   'beyond the numbers a header holds; give ''gain'' and ''baseline'''], min(v), max(v));
  end
  % Four significant digits, so that the header's text is exact.
  e = 10 ^ (floor(log10(g)) - 3);
  g = floor(g / e) * e;
  g = str2double(sprintf('%.4g', g));
  r = round(x * g);
  b = center(r, f);
  % Beyond 16 bits -32768 is a valid value, but the code an invalid sample
  % is read back as: moved within the spare steps, or the column is put
  % wholly above it.
  if f.bits > 16 && any(r + b == -32768)
    moved = false;
    for s = [1 -1 2 -2]
      a = r + b + s;
      if ~any(a == -32768) && all(a(~isnan(a)) >= f.lo & a(~isnan(a)) <= f.hi)
        b = b + s;
        moved = true;
        break;
      end
    end
    if ~moved
      e = 10 ^ (floor(log10(g / 2)) - 3);
      g = str2double(sprintf('%.4g', floor(g / 2 / e) * e));
      r = round(x * g);
      b = -32766 - min(r(~isnan(r)));
    end
  end
end

% The baseline that centres ADC values r in the format's range (format 8:
% around 0).
function b = center(r, f)
  rv = r(isfinite(r));
  if isempty(rv)
    rv = 0;
  end
  b = round((f.lo + f.hi) / 2 - (min(rv) + max(rv)) / 2);
  if f.step
    b = -round((min(rv) + max(rv)) / 2);
  end
end

% Every valid value stored as itself, or the error naming the format's limit.
function check_fit(A, f, given)
  valid = A ~= -32768;
  if f.step
    if ~all(valid(:))
      hl_write_error('vord_write', 'badArgument', 'X does not fit format 8: an invalid sample (NaN or ADC -32768): %s', ...
                     f.limit);
    end
    if size(A, 1) > 1
      d = diff(A);
      if any(d(:) < -128 | d(:) > 127)
        hl_write_error('vord_write', 'badArgument', 'X does not fit format 8%s: a step of %d ADC units: %s', ...
                       given, max(abs(d(:))), f.limit);
      end
    end
  end
  bad = valid & ~(A >= f.lo & A <= f.hi);
  if any(bad(:))
    hl_write_error('vord_write', 'badArgument', 'X does not fit format %d%s: %s', f.fmt, given, f.limit);
  end
end
