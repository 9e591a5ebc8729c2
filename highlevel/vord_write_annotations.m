% VORD_WRITE_ANNOTATIONS  Write annotations given as columns.
%
%   vord_write_annotations(RECORD, ANNOTATOR, ANN)
%
%   Writes the annotations of ANN, a struct of columns as
%   vord_read_annotations gives it, to the annotation file
%   RECORD.ANNOTATOR in the current folder. ANN needs the field sample
%   (sample numbers) and either code (annotation codes) or mnemonic (a
%   cell of mnemonics such as 'N', 'V'); subtype, chan, num (numbers) and
%   aux (a cell of texts, each at most 254 characters) are written when
%   present, 0 and no text otherwise. The file is complete and closed when
%   vord_write_annotations returns; annotations out of time order are sorted
%   when it closes.
%
%   The annotator is opened beside any annotators the caller has open;
%   those stay open. When RECORD has a header, the file notes its sampling
%   frequency as the annotations' time resolution, and (as with vord_read)
%   no input record stays open.
%
%   Example:
%     ann = vord_read_annotations('100', 'atr', 'types', {'N', 'V'});
%     vord_write_annotations('100', 'beats', ann);
%
%   See also vord_read_annotations, vord_write, VORD_putann.
function vord_write_annotations(record, annotator, ann)
  if nargin < 3
    error('vord_write_annotations: RECORD, ANNOTATOR and ANN are required');
  end
  record = hl_record_name('vord_write_annotations', record);
  if ~ischar(annotator) || isempty(annotator) || size(annotator, 1) ~= 1
    error('vord_write_annotations: ANNOTATOR must be an annotator name (text)');
  end
  if ~isstruct(ann) || ~isscalar(ann) || ~isfield(ann, 'sample')
    error('vord_write_annotations: ANN must be a struct of columns with the field sample');
  end
  sample = column(ann, 'sample', []);
  n = numel(sample);
  if any(sample < 0 | sample >= 2 ^ 31)
    error('vord_write_annotations: ANN.sample must be sample numbers from 0');
  end
  if isfield(ann, 'code')
    code = column(ann, 'code', n);
  elseif isfield(ann, 'mnemonic')
    m = ann.mnemonic;
    if ischar(m)
      m = {m};
    end
    if ~iscellstr(m) || numel(m) ~= n
      error('vord_write_annotations: ANN.mnemonic must be a cell of %d mnemonics', n);
    end
    code = zeros(n, 1);
    for i = 1:n
      code(i) = VORD_strann(m{i});
      if ~strcmp(VORD_annstr(code(i)), m{i})
        error('vord_write_annotations: ANN.mnemonic: no annotation code has the mnemonic ''%s''', m{i});
      end
    end
  else
    error('vord_write_annotations: ANN must have the field code or mnemonic');
  end
  if any(code < 0 | code > 255)
    error('vord_write_annotations: ANN.code must be annotation codes from 0 to 255');
  end
  subtype = column(ann, 'subtype', n);
  chan = column(ann, 'chan', n);
  num = column(ann, 'num', n);
  bytes = [subtype; chan; num];
  if any(bytes < -128 | bytes > 255)
    error('vord_write_annotations: ANN.subtype, chan and num must be from -128 to 255');
  end
  aux = repmat({''}, n, 1);
  if isfield(ann, 'aux')
    aux = ann.aux;
    if ischar(aux) && n == 1
      aux = {aux};
    end
    if ~iscellstr(aux) || numel(aux) ~= n
      error('vord_write_annotations: ANN.aux must be a cell of %d texts', n);
    end
    if any(cellfun(@numel, aux) > 254)
      error('vord_write_annotations: ANN.aux texts must have at most 254 characters');
    end
  end

  A = struct('time', num2cell(sample), 'anntyp', num2cell(code), 'subtyp', num2cell(subtype), ...
             'chan', num2cell(chan), 'num', num2cell(num), 'aux', reshape(aux, [], 1));
  % The file notes the time resolution the library holds, which a reader
  % scales the times by: that of the record, where it has a header (set
  % through setifreq, whose resampling ends with vord_isigclose).
  if hl_header(record).found
    VORD_setsampfreq(0);
    try
      VORD_setifreq(VORD_sampfreq(record));
    catch
    end
    vord_isigclose();
  end
  counts = vord_annotators();
  number = max(counts(2), 0);   % after the caller's output annotators
  try
    VORD_annopen(['+' record], struct('name', annotator, 'stat', 'WFDB_WRITE'));
  catch err
    error('vord_write_annotations: cannot write annotator ''%s'' of record ''%s'': %s', ...
          annotator, record, err.message);
  end
  VORD_putann(number, A);
  VORD_oannclose(number);
end

% Field NAME of ANN as a column of whole numbers: N of them, 0 when absent.
function v = column(ann, name, n)
  if ~isfield(ann, name)
    v = zeros(n, 1);
    return;
  end
  v = ann.(name);
  if ~isnumeric(v) || ~isreal(v) || any(v(:) ~= fix(v(:))) || (~isempty(n) && numel(v) ~= n)
    if isempty(n)
      error('vord_write_annotations: ANN.%s must be a column of whole numbers', name);
    end
    error('vord_write_annotations: ANN.%s must be a column of %d whole numbers', name, n);
  end
  v = double(v(:));
end

%!test
%! % Round trip through vord_read_annotations, codes or mnemonics; the file
%! % is byte-exact MIT format.
%! ann = struct('sample', [5; 9; 300], 'code', [1; 5; 28], 'subtype', [0; 2; 0], ...
%!              'chan', [0; 0; 1], 'num', [0; 0; 0], 'aux', {{''; ''; '(N'}});
%! vord_write_annotations('wa', 'x', ann);
%! f = fopen('wa.x'); b = fread(f, Inf, 'uint8')'; fclose(f);
%! % N at 5; V after 4 with SUB 2; + after 291 (no SKIP below 1024), CHN 1,
%! % AUX of 3 bytes ('(N' and the NUL that VORD_putann counts) and a pad
%! % byte; the end word.
%! % (After a time-resolution note when an earlier call of this Octave
%! % left one to write.)
%! tail = [5 4, 4 20, 2 244, 35 113, 1 248, 3 252, double('(N'), 0 0, 0 0];
%! assert(b(max(end - numel(tail) + 1, 1):end), tail);
%! back = vord_read_annotations('wa', 'x');
%! for f = fieldnames(ann)'
%!   assert(back.(f{1}), ann.(f{1}));
%! end
%! vord_write_annotations('wa', 'y', struct('sample', [7 1], 'mnemonic', {{'V', 'N'}}));
%! back = vord_read_annotations('wa', 'y');
%! assert([back.sample back.code], [1 1; 7 5]);   % sorted when closed
%! vord_write_annotations('wa', 'z', struct('sample', zeros(0, 1), 'code', zeros(0, 1)));
%! assert(numel(vord_read_annotations('wa', 'z').sample), 0);

%!test
%! % The caller's output annotator stays open and is written on; times
%! % read back as written (the resolution noted is the record's).
%! f = fopen('wb.hea', 'w'); fputs(f, sprintf('wb 0 250\n')); fclose(f);
%! VORD_wfdbquit();
%! VORD_annopen('wb', struct('name', 'mine', 'stat', 'WFDB_WRITE'));
%! vord_write_annotations('wb', 'layer', struct('sample', 3, 'code', 1));
%! VORD_putann(0, struct('time', 4, 'anntyp', 5, 'subtyp', 0, 'chan', 0, 'num', 0, 'aux', ''));
%! VORD_wfdbquit();
%! assert(vord_read_annotations('wb', 'layer').sample, 3);
%! assert(vord_read_annotations('wb', 'mine').code, 5);

%!test
%! cases = {
%!   {'r', 'a'},                                            'RECORD, ANNOTATOR and ANN are required'
%!   {'r', 2, struct('sample', 1, 'code', 1)},              'ANNOTATOR must be an annotator name'
%!   {'r', 'a', 5},                                         'ANN must be a struct of columns'
%!   {'r', 'a', struct('sample', 1)},                       'ANN must have the field code or mnemonic'
%!   {'r', 'a', struct('sample', -1, 'code', 1)},           'ANN.sample must be sample numbers from 0'
%!   {'r', 'a', struct('sample', 1.5, 'code', 1)},          'ANN.sample must be a column of whole numbers'
%!   {'r', 'a', struct('sample', [1 2], 'code', 1)},        'ANN.code must be a column of 2 whole numbers'
%!   {'r', 'a', struct('sample', 1, 'code', 300)},          'ANN.code must be annotation codes from 0 to 255'
%!   {'r', 'a', struct('sample', 1, 'mnemonic', 'QQ')},     'no annotation code has the mnemonic ''QQ'''
%!   {'r', 'a', struct('sample', 1, 'code', 1, 'aux', {{repmat('x', 1, 255)}})}, 'at most 254 characters'
%!   {'r', 'a.b', struct('sample', 1, 'code', 1)},          'cannot write annotator ''a.b'' of record ''r'''
%! };
%! for i = 1:rows(cases)
%!   try
%!     vord_write_annotations(cases{i, 1}{:});
%!     error('case %d: no error', i);
%!   catch err
%!     assert(! isempty(strfind(err.message, 'vord_write_annotations: ')), 'case %d: %s', i, err.message);
%!     assert(! isempty(strfind(err.message, cases{i, 2})), 'case %d: %s', i, err.message);
%!   end
%! end
