% F = hl_write_format(FMT): what signal file format FMT holds, for the
% writers' checks, or [] when the writers do not write it. F has:
%   fmt       the format number
%   bits      its sample size (the default ADC resolution)
%   lo, hi    the ADC values it stores as themselves
%   invalid   true when it has a code for an invalid sample (ADC -32768 in,
%             -32768 out); format 8 has none
%   step      true for format 8: first differences of -128 to 127 steps
%   limit     the limit in words, for messages
% hl_write_format() gives the list of formats written.
function f = hl_write_format(fmt)
  %        format bits  invalid code (the lowest value)  differences
  table = [     8    8    0  1
               16   16    1  0
               24   24    1  0
               32   32    1  0
               61   16    1  0
               80    8    1  0
              160   16    1  0
              212   12    1  0
              310   10    1  0
              311   10    1  0
              508    8    1  0
              516   16    1  0
              524   24    1  0];
  if nargin < 1
    f = table(:, 1)';
    return;
  end
  f = [];
  if ~(isnumeric(fmt) && isreal(fmt) && isscalar(fmt))
    return;
  end
  k = find(table(:, 1) == fmt, 1);
  if isempty(k)
    return;
  end
  bits = table(k, 2);
  f = struct('fmt', table(k, 1), 'bits', bits, 'lo', -2 ^ (bits - 1) + 1, 'hi', 2 ^ (bits - 1) - 1, ...
             'invalid', table(k, 3) == 1, 'step', table(k, 4) == 1, 'limit', '');
  if f.step
    % Values are running sums of 32-bit integers; the differences are bytes.
    f.lo = -2 ^ 31 + 1;
    f.hi = 2 ^ 31 - 1;
    f.limit = sprintf(['format 8 stores differences of -128 to 127 ADC steps between samples ' ...
                       'and has no code for an invalid sample']);
  else
    f.limit = sprintf('format %d holds ADC values %d to %d (-32768 marks an invalid sample)', ...
                      f.fmt, f.lo, f.hi);
  end
end
