% A = hl_write_ann_columns(ANN): the annotations of ANN (a struct of
% columns as vord_read_annotations gives it) as the struct array VORD_putann
% takes, sorted as an annotation file keeps them (by sample, then num, then
% chan), or vord_write_annotations' error vord:write_annotations:badArgument
% for what a file cannot keep as given:
%   sample    whole numbers from 0 to 2^31 - 1
%   code      1 to 58 (0 is not an annotation: the format's null word), or
%             mnemonic, a cell of mnemonics the library knows
%   subtype, num  -128 to 127; chan 0 to 255 (0 when absent)
%   aux       texts of at most 254 characters without NUL ('' when absent)
% and no two annotations at one place (sample, chan and num): a file keeps
% one there.
function A = hl_write_ann_columns(ann)
  if ~isstruct(ann) || ~isscalar(ann) || ~isfield(ann, 'sample')
    bad('ANN must be a struct of columns with the field sample');
  end
  sample = column(ann, 'sample', []);
  n = numel(sample);
  if any(sample < 0 | sample >= 2 ^ 31)
    bad('ANN.sample must be sample numbers from 0 to 2147483647');
  end
  if isfield(ann, 'code')
    code = column(ann, 'code', n);
  elseif isfield(ann, 'mnemonic')
    m = ann.mnemonic;
    if ischar(m) && size(m, 1) <= 1
      m = {m};
    end
    if ~iscellstr(m) || numel(m) ~= n
      bad('ANN.mnemonic must be a cell of %d mnemonics', n);
    end
    code = zeros(n, 1);
    for i = 1:n
      code(i) = VORD_strann(m{i});
      if ~strcmp(VORD_annstr(code(i)), m{i}) || code(i) == 0
        bad('ANN.mnemonic: no annotation code has the mnemonic ''%s''', m{i});
      end
    end
  else
    bad('ANN must have the field code or mnemonic');
  end
  if any(code == 0)
    bad('ANN.code 0 is not an annotation (it is the file''s null word): codes are 1 to 58');
  end
  if any(code < 1 | code > 58)
    bad('ANN.code must be annotation codes from 1 to 58');
  end
  subtype = column(ann, 'subtype', n);
  chan = column(ann, 'chan', n);
  num = column(ann, 'num', n);
  if any(subtype < -128 | subtype > 127)
    bad('ANN.subtype must be from -128 to 127');
  end
  if any(num < -128 | num > 127)
    bad('ANN.num must be from -128 to 127');
  end
  if any(chan < 0 | chan > 255)
    bad('ANN.chan must be from 0 to 255');
  end
  aux = repmat({''}, n, 1);
  if isfield(ann, 'aux')
    aux = ann.aux;
    if ischar(aux) && n == 1 && size(aux, 1) <= 1
      aux = {aux};
    end
    if ~iscellstr(aux) || numel(aux) ~= n || any(cellfun(@(t) size(t, 1) > 1, aux(:)))
      bad('ANN.aux must be a cell of %d texts', n);
    end
    if any(cellfun(@numel, aux) > 254)
      bad('ANN.aux texts must have at most 254 characters');
    end
    if any(cellfun(@(t) any(t == 0), aux))
      bad('ANN.aux texts must not hold a NUL character');
    end
  end
  [~, order] = sortrows([sample num chan]);
  place = [sample(order) num(order) chan(order)];
  same = find(all(diff(place, 1, 1) == 0, 2), 1);
  if ~isempty(same)
    bad('ANN has two annotations at sample %d (chan %d, num %d): a file keeps one at a place', ...
        place(same, 1), place(same, 3), place(same, 2));
  end
  A = struct('time', num2cell(sample(order)), 'anntyp', num2cell(code(order)), ...
             'subtyp', num2cell(subtype(order)), 'chan', num2cell(chan(order)), ...
             'num', num2cell(num(order)), 'aux', reshape(aux(order), [], 1));
end

function bad(varargin)
  hl_write_error('vord_write_annotations', 'badArgument', varargin{:});
end

% Field NAME of ANN as a column of whole numbers: N of them, 0 when absent.
function v = column(ann, name, n)
  if ~isfield(ann, name)
    v = zeros(n, 1);
    return;
  end
  v = ann.(name);
  if ~(isnumeric(v) || islogical(v)) || ~isreal(v) || any(v(:) ~= fix(v(:))) || (~isempty(n) && numel(v) ~= n)
    if isempty(n)
      bad('ANN.%s must be a column of whole numbers', name);
    end
    bad('ANN.%s must be a column of %d whole numbers', name, n);
  end
  v = double(v(:));
end
