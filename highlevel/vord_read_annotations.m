% VORD_READ_ANNOTATIONS  Read an annotator of a record as columns.
%
%   ANN = vord_read_annotations(RECORD, ANNOTATOR)
%   ANN = vord_read_annotations(RECORD, ANNOTATOR, NAME, VALUE, ...)
%
%   Reads every annotation of ANNOTATOR (for example 'atr') of RECORD and
%   returns a struct of columns, one row per annotation:
%
%     sample    sample number (counted from 0, as vord_read's 'from')
%     time      time in seconds from sample 0 (NaN when the record has no
%               header to give its frequency)
%     code      annotation code (1 for N, 5 for V, ...)
%     mnemonic  cell of texts: the code's mnemonic ('N', 'V', '+', ...)
%     subtype, chan, num   numbers
%     aux       cell of texts: the auxiliary text ('' when none), for
%               example the rhythm '(N' of a rhythm annotation
%
%   Options (name, value pairs):
%     'from', 'to'  keep annotations from 'from' up to but not including
%                   'to': sample numbers or time texts, as for vord_read
%     'types'       codes, or one mnemonic or a cell of mnemonics, to keep
%                   ({'N', 'V'})
%
%   The annotator is opened beside any annotators the caller has open, read
%   and closed again: the caller's annotators stay open, each where it was
%   (reading one annotator moves no other, see VORD_getann). The
%   record's header is read for its frequency and base time; no input record
%   stays open.
%
%   Example:
%     ann = vord_read_annotations('100', 'atr', 'types', {'V'});
%     printf('%d ventricular beats\n', numel(ann.sample));
%
%   See also vord_read, vord_write_annotations, vord_plot, VORD_getann.
function ann = vord_read_annotations(record, annotator, varargin)
  if nargin < 2
    error('vord_read_annotations: RECORD and ANNOTATOR are required');
  end
  record = hl_record_name('vord_read_annotations', record);
  if ~ischar(annotator) || isempty(annotator) || size(annotator, 1) ~= 1
    error('vord_read_annotations: ANNOTATOR must be an annotator name (text)');
  end
  opts = hl_options('vord_read_annotations', varargin, struct('from', 0, 'to', [], 'types', []));
  codes = type_codes(opts.types);

  % The record's frequency and base time, for times in seconds and time
  % texts; annotation times are scaled to the frequency set when it opens.
  hdr = hl_header(record);
  VORD_setsampfreq(0);
  % The header's record length ends with the (absent) input signals, so
  % that the next record read is no continuation of this one.
  closer = onCleanup(@() vord_isigclose());
  fs = NaN;
  if hdr.found
    try
      fs = VORD_sampfreq(record);
    catch
    end
  end
  hl_set_basetime(hdr);
  from = hl_sample('vord_read_annotations', 'from', opts.from, -1, hdr);
  to = Inf;
  if ~isempty(opts.to)
    to = hl_sample('vord_read_annotations', 'to', opts.to, -1, hdr);
  end

  n = vord_annotators();
  number = max(n(1), 0);   % the caller's input annotators come first
  try
    VORD_annopen(['+' record], struct('name', annotator, 'stat', 'WFDB_READ'));
  catch err
    VORD_iannclose(number);
    error('vord_read_annotations: record ''%s'' has no annotator ''%s'' (%s)', record, annotator, err.message);
  end
  try
    A = VORD_getann(number);
  catch err
    if ~isempty(regexp(err.message, 'End of file$', 'once'))
      A = struct('time', {}, 'anntyp', {}, 'subtyp', {}, 'chan', {}, 'num', {}, 'aux', {});
    else
      VORD_iannclose(number);
      error('vord_read_annotations: reading annotator ''%s'' of record ''%s'' failed: %s', ...
            annotator, record, err.message);
    end
  end
  VORD_iannclose(number);

  sample = reshape([A.time], [], 1);
  code = reshape([A.anntyp], [], 1);
  keep = sample >= from & sample < to;
  if ~isempty(codes)
    keep = keep & ismember(code, codes);
  end
  A = A(keep);
  ann = struct();
  ann.sample = sample(keep);
  ann.time = ann.sample / fs;
  ann.code = code(keep);
  ann.mnemonic = mnemonics(ann.code);
  ann.subtype = reshape([A.subtyp], [], 1);
  ann.chan = reshape([A.chan], [], 1);
  ann.num = reshape([A.num], [], 1);
  ann.aux = reshape({A.aux}, [], 1);
end


function m = mnemonics(code)
  m = VORD_annstr(code);
  if ischar(m)
    m = {m};
  end
  m = reshape(m, [], 1);
end

% The codes of 'types': numbers, a mnemonic, or a cell of mnemonics.
function codes = type_codes(types)
  if isempty(types) && ~ischar(types) && ~iscell(types)
    codes = [];
    return;
  end
  if isnumeric(types) && isreal(types) && all(types(:) == fix(types(:)))
    codes = double(types(:));
    return;
  end
  if ischar(types)
    types = {types};
  end
  if ~iscellstr(types)
    error('vord_read_annotations: ''types'' must be codes, a mnemonic or a cell of mnemonics');
  end
  codes = zeros(numel(types), 1);
  for i = 1:numel(types)
    codes(i) = VORD_strann(types{i});
    if ~strcmp(VORD_annstr(codes(i)), types{i})
      error('vord_read_annotations: ''types'': no annotation code has the mnemonic ''%s''', types{i});
    end
  end
end

%!function write_bytes(file, b)
%!  f = fopen(file, 'w');
%!  fwrite(f, b, 'uint8');
%!  fclose(f);
%!endfunction

%!shared words
%! % ra: 2 signals at 100 Hz, base time 10:00:00; annotator q (MIT words,
%! % little-endian: code << 10 | time step): N at 10, V at 25 with chan 2,
%! % a rhythm change (+, 28) at 40 with aux '(AFL', N at 60 with subtype 3
%! % and num 1.
%! f = fopen('ra.hea', 'w'); fputs(f, sprintf('ra 0 100 100 10:00:00\n')); fclose(f);
%! w = @(code, step) [mod(step, 256), code * 4 + floor(step / 256)];
%! % CHN, SUB, NUM and AUX words (62, 61, 60, 63) follow the annotation
%! % they belong to.
%! words = [w(1, 10), w(5, 15), w(62, 2), w(28, 15), w(63, 4), double('(AFL'), ...
%!          w(1, 20), w(62, 0), w(61, 3), w(60, 1), 0 0];
%! write_bytes('ra.q', words);

%!test
%! ann = vord_read_annotations('ra', 'q');
%! assert(ann.sample, [10; 25; 40; 60]);
%! assert(ann.time, [0.1; 0.25; 0.4; 0.6], 1e-12);
%! assert(ann.code, [1; 5; 28; 1]);
%! assert(ann.mnemonic, {'N'; 'V'; '+'; 'N'});
%! assert([ann.subtype ann.chan ann.num], [0 0 0; 0 2 0; 0 2 0; 3 0 1]);
%! assert(ann.aux, {''; ''; '(AFL'; ''});

%!test
%! % Ranges and types; each call reads from the start again.
%! cases = {
%!   {'from', 25},                         [25; 40; 60]
%!   {'from', 11, 'to', 40},               25
%!   {'from', '0:00.25', 'to', 's60'},     [25; 40]
%!   {'from', '[10:00:00.4]'},             [40; 60]
%!   {'types', 'N'},                       [10; 60]
%!   {'types', {'V', '+'}},                [25; 40]
%!   {'types', [5 1], 'to', 30},           [10; 25]
%!   {'from', 61},                         zeros(0, 1)
%! };
%! for i = 1:rows(cases)
%!   ann = vord_read_annotations('ra', 'q', cases{i, 1}{:});
%!   assert(isequal(ann.sample, cases{i, 2}), 'case %d', i);
%!   assert(numel(ann.aux), numel(cases{i, 2}));
%! end

%!test
%! % The caller's annotators stay open: an input one, read from its start,
%! % and an output one, written after the call.
%! VORD_wfdbquit();
%! VORD_annopen('ra', struct('name', {'q', 'mine'}, 'stat', {'WFDB_READ', 'WFDB_WRITE'}));
%! first = VORD_getann(0, 1);
%! ann = vord_read_annotations('ra', 'q');
%! assert(numel(ann.sample), 4);
%! assert(vord_annotators(), [1 1]);
%! assert(VORD_getann(0, 1).time, 25);   % where the caller left it
%! VORD_putann(0, first);
%! VORD_wfdbquit();
%! ann = vord_read_annotations('ra', 'mine');
%! assert([numel(ann.sample) ann.code], [1 1]);

%!test
%! % An empty annotator, one without header, and the errors.
%! write_bytes('ra.empty', [0 0]);
%! assert(size(vord_read_annotations('ra', 'empty').sample), [0 1]);
%! write_bytes('nohea.q', words);
%! ann = vord_read_annotations('nohea', 'q');
%! assert(ann.sample, [10; 25; 40; 60]);
%! assert(all(isnan(ann.time)));
%! cases = {
%!   {'ra'},                       'RECORD and ANNOTATOR are required'
%!   {'ra', 7},                    'ANNOTATOR must be an annotator name'
%!   {'ra', 'nosuch'},             'record ''ra'' has no annotator ''nosuch'''
%!   {'ra', 'q', 'from', 'x'},     '''from'' must be a sample number or a time text'
%!   {'ra', 'q', 'types', {1}},    '''types'' must be codes, a mnemonic or a cell'
%!   {'ra', 'q', 'types', 'NN'},   '''types'': no annotation code has the mnemonic ''NN'''
%! };
%! for i = 1:rows(cases)
%!   try
%!     vord_read_annotations(cases{i, 1}{:});
%!     error('case %d: no error', i);
%!   catch err
%!     assert(! isempty(strfind(err.message, ['vord_read_annotations: ' cases{i, 2}])), ...
%!            'case %d: %s', i, err.message);
%!   end
%! end

%!testif ; ! isempty (getenv ('VORD_SHARED_RECORDS'))
%! % Record 100's beat labels: as VORD_getann gives them.
%! ann = vord_read_annotations('100', 'atr');
%! VORD_wfdbquit();
%! VORD_annopen('100', struct('name', 'atr', 'stat', 'WFDB_READ'));
%! A = VORD_getann(0);
%! VORD_wfdbquit();
%! assert(ann.sample, [A.time]');
%! assert(ann.code, [A.anntyp]');
%! assert(ann.aux, {A.aux}');
%! assert(ann.time, [A.time]' / 360);
%! v = vord_read_annotations('100', 'atr', 'types', {'A', 'V'}, 'from', '5:00', 'to', '15:00');
%! t = [A(ismember([A.anntyp], [8 5]) & [A.time] >= 108000 & [A.time] < 324000).time]';
%! assert(numel(t) > 0);
%! assert(v.sample, t);
