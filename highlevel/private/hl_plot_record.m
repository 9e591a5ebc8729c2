% hl_plot_record(REC): vord_plot's check of a record struct to plot, as
% vord_read gives it: signals an N-by-S real matrix, fs a positive number,
% desc and units S texts each, name a text, time (when present) N numbers;
% else the error vord:plot:badArgument naming the field.
function hl_plot_record(rec)
  bad = @(varargin) hl_write_error('vord_plot', 'badArgument', varargin{:});
  if ~isscalar(rec) || ~all(isfield(rec, {'signals', 'fs', 'desc', 'units', 'name'}))
    bad('REC must be a struct as vord_read gives it (signals, fs, desc, units, name)');
  end
  X = rec.signals;
  if ~(isnumeric(X) || islogical(X)) || ~isreal(X) || ndims(X) > 2
    bad('REC.signals must be a real matrix, one column per signal');
  end
  [n, nsig] = size(X);
  fs = rec.fs;
  if ~(isnumeric(fs) && isreal(fs) && isscalar(fs) && isfinite(fs) && fs > 0)
    bad('REC.fs must be a positive number of samples per second');
  end
  fields = {'desc', 'units'};
  for i = 1:numel(fields)
    c = rec.(fields{i});
    if ~iscellstr(c) || numel(c) ~= nsig
      bad('REC.%s must be a cell of %d texts, one per signal', fields{i}, nsig);
    end
  end
  if ~ischar(rec.name) || size(rec.name, 1) > 1
    bad('REC.name must be a record name (text)');
  end
  if isfield(rec, 'time') && ~(isnumeric(rec.time) && isreal(rec.time) && numel(rec.time) == n ...
                               && all(isfinite(rec.time(:))))
    bad('REC.time must hold the time of each of the %d rows', n);
  end
end
