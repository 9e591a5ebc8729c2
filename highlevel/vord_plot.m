% VORD_PLOT  Plot a record's signals over time, with annotation labels.
%
%   H = vord_plot(RECORD)
%   H = vord_plot(REC)
%   H = vord_plot(..., NAME, VALUE, ...)
%
%   Plots the signals of RECORD (read with vord_read) or of REC (a struct
%   that vord_read gave), one panel per signal, against time in seconds,
%   each labelled with its description and units. With an annotator, its
%   labels are written above the first panel at their times, beat labels
%   (N, V, ...) in red and rhythm texts ('(AFIB') in green, with a dotted
%   line through every panel.
%
%   Options (name, value pairs):
%     'from', 'to', 'signals', 'highres'  the range, the signals and the
%                  resolution, as for vord_read
%                  (default for a record name: the first 10 seconds); with
%                  REC they must not be given: REC is plotted whole
%     'annotator'  annotator name ('atr') whose labels are shown; with REC
%                  the annotations of record REC.name are read
%     'png'        file name: the figure is also saved as a PNG image
%     'visible'    true or false: whether the figure is shown (default:
%                  false when a PNG is saved, true otherwise)
%     'title'      the figure's title (default: record, frequency, signals)
%
%   H is a struct of handles: figure, axes (one per signal), lines (one per
%   signal) and labels (the annotation texts). With 'png' and no H asked
%   for, the figure is closed once saved; with H the caller has it (close
%   it with close(H.figure)). A plot that fails closes the figure it made.
%
%   Refused, naming the argument: a range ('from', 'to') with no rows in
%   it; a REC whose signals are not a real matrix, whose fs is not a
%   positive number, whose desc or units do not hold a text per signal, or
%   whose time does not hold a time per row; options of the wrong kind.
%   Errors have the identifier vord:plot:badArgument (vord_read's and
%   vord_read_annotations' errors pass through).
%
%   Example:
%     vord_plot('100', 'from', '0:10', 'to', '0:20', 'annotator', 'atr', 'png', '100.png');
%
%   See also vord_read, vord_read_annotations.
function h = vord_plot(what, varargin)
  bad = @(varargin) hl_write_error('vord_plot', 'badArgument', varargin{:});
  if nargin < 1
    bad('RECORD or REC is required');
  end
  try
    opts = hl_options('vord_plot', varargin, struct('from', [], 'to', [], 'signals', [], 'highres', false, ...
                      'annotator', '', 'png', '', 'visible', [], 'title', []));
  catch err
    bad('%s', regexprep(err.message, '^vord_plot: ', ''));
  end
  if ~ischar(opts.annotator) || size(opts.annotator, 1) > 1
    bad('''annotator'' must be an annotator name');
  end
  if ~ischar(opts.png) || size(opts.png, 1) > 1
    bad('''png'' must be a file name');
  end
  if ~isempty(opts.title) && ~(ischar(opts.title) || iscellstr(opts.title))
    bad('''title'' must be a text');
  end
  visible = opts.visible;
  if isempty(visible)
    visible = isempty(opts.png);
  end
  if ~((islogical(visible) || isnumeric(visible)) && isscalar(visible) && (visible == 0 || visible == 1))
    bad('''visible'' must be true or false');
  end
  visible = logical(visible);
  if isstruct(what)
    rec = what;
    hl_plot_record(rec);
    if ~isempty(opts.from) || ~isempty(opts.to) || ~isempty(opts.signals) || ~isequal(opts.highres, false)
      bad('''from'', ''to'', ''signals'' and ''highres'' are for a record name; REC is plotted whole');
    end
    if isempty(rec.signals) && size(rec.signals, 2) > 0
      bad('REC.signals has no rows to plot');
    end
  elseif ischar(what)
    args = {'time', true};
    from = opts.from;
    if isempty(from)
      from = 0;
    end
    to = opts.to;
    if isempty(to) && isempty(opts.from)
      to = '0:10';
    end
    args = [args, {'from', from}];
    if ~isempty(to)
      args = [args, {'to', to}];
    end
    if ~isempty(opts.signals)
      args = [args, {'signals', opts.signals}];
    end
    args = [args, {'highres', opts.highres}];
    rec = vord_read(what, args{:});
    if size(rec.signals, 1) == 0 && size(rec.signals, 2) > 0
      bad('no rows to plot: ''from'' (%s) to ''to'' (%s) holds no samples of record ''%s''', ...
          range_text(from), range_text(to), what);
    end
  else
    bad('the first argument must be a record name or a struct from vord_read');
  end

  nsig = size(rec.signals, 2);
  n = size(rec.signals, 1);
  if isfield(rec, 'time')
    t = rec.time;
  else
    t = (0:n - 1)' / rec.fs;
  end
  ann = [];
  if ~isempty(opts.annotator)
    ann = vord_read_annotations(rec.name, opts.annotator);
    if n > 0
      keep = ann.time >= t(1) & ann.time <= t(end);
    else
      keep = false(size(ann.time));
    end
    ann = structfun(@(c) c(keep), rmfield(ann, 'complete'), 'UniformOutput', false);
  end

  onoff = {'off', 'on'};
  % Octave's notes on its gnuplot toolkit (used without a display) and on a
  % missing Ghostscript (not needed for PNG) say nothing about the plot.
  quiet = warning('off', 'Octave:gnuplot-graphics');
  restore = onCleanup(@() warning(quiet));
  fig = figure('visible', onoff{visible + 1});
  try
    h = draw(fig, rec, t, ann, opts, nsig, n);
    if ~isempty(opts.png)
      save_png(fig, opts.png);
    end
  catch err
    close(fig);
    rethrow(err);
  end
  if ~isempty(opts.png) && nargout == 0
    close(fig);   % saved, and no one else has it
  end
end

function txt = range_text(v)
  if ischar(v)
    txt = v;
  elseif isempty(v)
    txt = 'the end';
  else
    txt = num2str(v);
  end
end

function h = draw(fig, rec, t, ann, opts, nsig, n)
  panels = max(nsig, 1);
  set(fig, 'paperunits', 'inches', 'paperposition', [0 0 14 1.2 + 2.4 * panels]);
  % Grown from [], so that they hold graphics objects in MATLAB and
  % handles in Octave.
  ax = [];
  ln = [];
  labels = [];
  for k = 1:panels
    a = subplot(panels, 1, k);
    if k > nsig
      text(0.5, 0.5, 'no signals', 'units', 'normalized', 'horizontalalignment', 'center');
      break;
    end
    ax(k) = a;
    y = rec.signals(:, k);
    ln(k) = plot(t, y, 'b', 'linewidth', 1);
    hold on;
    lo = min(y(isfinite(y)));
    hi = max(y(isfinite(y)));
    if isempty(lo)
      lo = -1;
      hi = 1;
    end
    span = max(hi - lo, eps);
    top = hi;
    if ~isempty(ann)
      top = hi + 0.25 * span;    % room for the labels
    end
    ylim([lo - 0.05 * span, top + 0.02 * span]);
    if n > 1
      xlim([t(1), t(end)]);
    end
    if ~isempty(ann)
      for i = 1:numel(ann.time)
        plot([ann.time(i) ann.time(i)], [lo - 0.05 * span, hi + 0.05 * span], ':', 'color', [0.6 0.6 0.6]);
      end
      if k == 1
        labels = draw_labels(ann, t, hi, span);
      end
    end
    hold off;
    units = rec.units{k};
    if isempty(units)
      units = 'mV';   % what a header without units means
    end
    ylabel(sprintf('%s (%s)', rec.desc{k}, units), 'interpreter', 'none');
    grid on;
    if k == 1
      title(figure_title(rec, opts, nsig), 'interpreter', 'none');
    end
  end
  xlabel('time (s)');
  h = struct('figure', fig, 'axes', ax, 'lines', ln, 'labels', labels);
end

function save_png(fig, file)
  driver = '-dpng';
  if exist('OCTAVE_VERSION', 'builtin') && strcmp(get(fig, '__graphics_toolkit__'), 'gnuplot')
    driver = '-dpngcairo';   % gnuplot's own PNG terminal
  end
  noted = warning('off', 'all');
  restore = onCleanup(@() warning(noted));
  print(fig, file, driver);
end

function txt = figure_title(rec, opts, nsig)
  if ~isempty(opts.title)
    txt = opts.title;
    return;
  end
  txt = sprintf('%s: %g Hz, %d signals', rec.name, rec.fs, nsig);
  if ~isempty(opts.annotator)
    txt = sprintf('%s, labels of annotator %s', txt, opts.annotator);
  end
end

% Beat labels above the signal, rhythm texts (code 28, in aux) below them.
function labels = draw_labels(ann, t, hi, span)
  labels = [];
  for i = 1:numel(ann.time)
    label = ann.mnemonic{i};
    color = [0.8 0 0];
    y = hi + 0.16 * span;
    if ~isempty(ann.aux{i}) && ann.code(i) == 28
      label = ann.aux{i};
      color = [0 0.45 0];
      y = hi + 0.06 * span;
    end
    align = 'center';
    if ann.time(i) - t(1) < 0.01 * (t(end) - t(1))
      align = 'left';   % a label at the very start would be cut
    end
    labels(i) = text(ann.time(i), y, label, 'horizontalalignment', align, 'color', color, ...
                     'fontsize', 9, 'fontweight', 'bold', 'interpreter', 'none');
  end
end

%!shared X
%! % pl: 2 signals at 100 Hz for 3 s, annotator atr with N at 0.5 s, V at
%! % 1.5 s and a rhythm '(N' at 0.1 s.
%! t = (0:299)' / 100;
%! X = round([sin(2 * pi * t), cos(2 * pi * t)] * 200);
%! f = fopen('pl.dat', 'w'); fwrite(f, X.', 'int16', 0, 'ieee-le'); fclose(f);
%! f = fopen('pl.hea', 'w');
%! fprintf(f, 'pl 2 100 300\npl.dat 16 200/mV 16 0 %d 0 0 I\npl.dat 16 200/mV 16 0 %d 0 0 II\n', X(1, 1), X(1, 2));
%! fclose(f);
%! vord_write_annotations('pl', 'atr', struct('sample', [10; 50; 150], 'code', [28; 1; 5], ...
%!                        'aux', {{'(N'; ''; ''}}));

%!test
%! h = vord_plot('pl', 'annotator', 'atr', 'png', 'pl.png', 'to', '0:02');
%! assert(numel(h.axes), 2);
%! assert(get(h.figure, 'visible'), 'off');
%! assert(get(h.lines(1), 'xdata')(:), (0:199)' / 100, 1e-12);
%! assert(get(h.lines(2), 'ydata')(:), X(1:200, 2) / 200, 1e-12);
%! assert(get(get(h.axes(1), 'ylabel'), 'string'), 'I (mV)');
%! % The labels inside the range: the rhythm text and N (V at 1.5 s is in).
%! assert(get(h.labels, 'string')', {'(N', VORD_annstr(1), VORD_annstr(5)});
%! assert(cell2mat(get(h.labels, 'position'))(:, 1)', [0.1 0.5 1.5], 1e-12);
%! f = fopen('pl.png'); b = fread(f, 8, 'uint8')'; fclose(f);
%! assert(b, [137 80 78 71 13 10 26 10]);   % PNG signature
%! close(h.figure);
%! % A struct from vord_read, one signal, no annotator; shown unless saved.
%! rec = vord_read('pl', 'signals', 'II', 'from', 100, 'time', true);
%! h = vord_plot(rec, 'visible', false, 'title', 'mine');
%! assert(numel(h.lines), 1);
%! assert(get(h.lines, 'xdata')(1), 1);
%! assert(get(get(h.axes, 'title'), 'string'), 'mine');
%! assert(isempty(h.labels));
%! close(h.figure);

%!test
%! % A record without signals still gives a figure.
%! f = fopen('pl0.hea', 'w'); fputs(f, sprintf('pl0 0 100 10\n')); fclose(f);
%! h = vord_plot('pl0', 'visible', false);
%! assert(isempty(h.lines));
%! close(h.figure);
%! cases = {
%!   {},                                     'RECORD or REC is required'
%!   {5},                                    'the first argument must be a record name'
%!   {struct('a', 1)},                       'REC must be a struct as vord_read gives it'
%!   {vord_read('pl'), 'from', 3},           '''from'', ''to'', ''signals'' and ''highres'' are for a record name'
%!   {'pl', 'annotator', 3},                 '''annotator'' must be an annotator name'
%!   {'pl', 'visible', 'maybe'},             '''visible'' must be true or false'
%! };
%! for i = 1:rows(cases)
%!   try
%!     vord_plot(cases{i, 1}{:});
%!     error('case %d: no error', i);
%!   catch err
%!     assert(! isempty(strfind(err.message, ['vord_plot: ' cases{i, 2}])), 'case %d: %s', i, err.message);
%!   end
%! end
