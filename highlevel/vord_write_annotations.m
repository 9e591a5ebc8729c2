% VORD_WRITE_ANNOTATIONS  Write annotations given as columns.
%
%   vord_write_annotations(RECORD, ANNOTATOR, ANN)
%
%   Writes the annotations of ANN, a struct of columns as
%   vord_read_annotations gives it, to the annotation file
%   RECORD.ANNOTATOR. ANN needs the field sample (sample numbers) and either
%   code (annotation codes) or mnemonic (a cell of mnemonics such as 'N',
%   'V'); subtype, chan, num (numbers) and aux (a cell of texts) are written
%   when present, 0 and no text otherwise. The file is complete and closed
%   when vord_write_annotations returns. The annotations are written in the
%   order a file keeps them: by sample, then num, then chan.
%
%   What is written reads back as given, or is refused before any file is
%   opened, naming the column:
%     sample   whole numbers from 0 to 2147483647
%     code     1 to 58 (code 0 is not an annotation: it is the file
%              format's null word); mnemonics must be ones the library
%              knows
%     subtype, num  -128 to 127;  chan  0 to 255
%     aux      texts of at most 254 characters, without NUL
%   and no two annotations at one place (the same sample, chan and num): a
%   file keeps one there.
%
%   RECORD may name a folder, relative or absolute ('sub/x', '../x',
%   '/data/x'; made if absent): the file goes into it, beside the record's
%   header if there is one. The record name and ANNOTATOR hold letters,
%   digits, '_', '~' and '-'. When the record has a header there, the file
%   notes its sampling frequency as the annotations' time resolution.
%
%   An existing file is replaced whole: the new one is written in a hidden
%   folder inside the target folder and renamed over the old one when
%   complete. A write that fails (a full disk) raises and leaves the old
%   file as it was, and no partial file.
%
%   The annotator is opened beside any annotators the caller has open;
%   those stay open. The record open for input, the output signals and the
%   library's frequencies, base time and annotation resolution are left as
%   they were; a failure is reported by this call, never by a later one.
%
%   Errors have the identifiers vord:write_annotations:badArgument
%   (refused before anything is written) and vord:write_annotations:failed
%   (the write failed).
%
%   Example:
%     ann = vord_read_annotations('100', 'atr', 'types', {'N', 'V'});
%     vord_write_annotations('100', 'beats', ann);
%
%   See also vord_read_annotations, vord_write, VORD_putann.
function vord_write_annotations(record, annotator, ann)
  fn = 'vord_write_annotations';
  if nargin < 3
    hl_write_error(fn, 'badArgument', 'RECORD, ANNOTATOR and ANN are required');
  end
  t = hl_write_target(fn, record);
  if ~ischar(annotator) || size(annotator, 1) ~= 1 || isempty(regexp(annotator, '^[A-Za-z0-9_~-]+$', 'once'))
    hl_write_error(fn, 'badArgument', ['ANNOTATOR must be an annotator name (text of letters, digits, ' ...
                   '''_'', ''~'' and ''-'')']);
  end
  A = hl_write_ann_columns(ann);
  hl_write_ann_file(t, annotator, A);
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
%!   {'r', 'a', struct('sample', -1, 'code', 1)},           'ANN.sample must be sample numbers from 0 to 2147483647'
%!   {'r', 'a', struct('sample', 1.5, 'code', 1)},          'ANN.sample must be a column of whole numbers'
%!   {'r', 'a', struct('sample', [1 2], 'code', 1)},        'ANN.code must be a column of 2 whole numbers'
%!   {'r', 'a', struct('sample', 1, 'code', 300)},          'ANN.code must be annotation codes from 1 to 58'
%!   {'r', 'a', struct('sample', 1, 'mnemonic', 'QQ')},     'no annotation code has the mnemonic ''QQ'''
%!   {'r', 'a', struct('sample', 1, 'code', 1, 'aux', {{repmat('x', 1, 255)}})}, 'at most 254 characters'
%!   {'r', 'a.b', struct('sample', 1, 'code', 1)},          'ANNOTATOR must be an annotator name'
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
