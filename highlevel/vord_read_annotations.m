% VORD_READ_ANNOTATIONS  Read an annotator of a record as columns.
%
%   ANN = vord_read_annotations(RECORD, ANNOTATOR)
%   ANN = vord_read_annotations(RECORD, ANNOTATOR, NAME, VALUE, ...)
%
%   Reads every annotation of ANNOTATOR (for example 'atr') of RECORD and
%   returns a struct of columns, one row per annotation:
%
%     sample    sample number (counted from 0, as vord_read's 'from')
%     time      time in seconds from sample 0: the annotation's own time,
%               in the file's own resolution where it states one ("## time
%               resolution"), else sample over the record's frequency (NaN
%               when the record has no header to give it)
%     code      annotation code (1 for N, 5 for V, ...)
%     mnemonic  cell of texts: the code's mnemonic ('N', 'V', '+', ...)
%     subtype, num   numbers
%     chan      the annotation's channel, 0 to 255 (VORD_getann gives the
%               same byte signed)
%     aux       cell of texts: the auxiliary text ('' when none), for
%               example the rhythm '(N' of a rhythm annotation (bytes as
%               stored, one char per byte)
%     complete  true when every annotation of the file was read
%
%   Options (name, value pairs):
%     'from', 'to'  keep annotations from 'from' up to but not including
%                   'to': sample numbers or time texts, as for vord_read
%     'types'       codes, or one mnemonic or a cell of mnemonics, to keep
%                   ({'N', 'V'})
%     'partial'     true: a file damaged part way gives the annotations
%                   before the damage, a warning
%                   (vord:read_annotations:partial) and complete false;
%                   otherwise it raises vord:read_annotations:damaged
%
%   The annotator asked for, or none: the file RECORD.ANNOTATOR is read,
%   never another (the library would read the file of the first three
%   letters of a longer name that is missing). RECORD may be a path, as
%   for vord_read.
%
%   Errors have identifiers, for err.identifier:
%     vord:read_annotations:badArgument  RECORD or ANNOTATOR missing or no text
%     vord:read_annotations:badOption    an option or its value
%     vord:read_annotations:noAnnotator  the record has no such annotator
%     vord:read_annotations:noRecord     RECORD names a folder that is not there
%     vord:read_annotations:damaged      the annotation file is damaged
%
%   The annotator is opened beside any annotators the caller has open, read
%   and closed again: the caller's annotators stay open, each where it was
%   (reading one annotator moves no other, see VORD_getann). The record's
%   header is read for its frequency and base time. The caller's input
%   record stays open where it was, and the library's settings
%   (frequencies, base time, modes) are left as found; a caller's
%   resampling (VORD_setifreq) of its input record is not undone while the
%   annotator is read, and scales its times.
%
%   Example:
%     ann = vord_read_annotations('100', 'atr', 'types', {'V'});
%     fprintf('%d ventricular beats\n', numel(ann.sample));
%
%   See also vord_read, vord_write_annotations, vord_plot, VORD_getann.
function ann = vord_read_annotations(record, annotator, varargin)
  fname = 'vord_read_annotations';
  if nargin < 2
    hl_error(fname, 'badArgument', 'RECORD and ANNOTATOR are required');
  end
  record = hl_record_name(fname, record);
  if ~ischar(annotator) || isempty(annotator) || size(annotator, 1) ~= 1
    hl_error(fname, 'badArgument', 'ANNOTATOR must be an annotator name (text)');
  end
  opts = hl_options(fname, varargin, struct('from', 0, 'to', [], 'types', [], 'partial', false));
  partial = hl_flag(fname, 'partial', opts.partial);
  codes = type_codes(opts.types);

  [name, path_restore] = hl_record_path(fname, record);
  hl_annotation_file(fname, record, name, annotator);
  % The caller's settings come back at the end.
  state = vord_libstate();
  restore = onCleanup(@() vord_libstate(state));
  if ischar(opts.from) || ischar(opts.to)
    % Time texts count in the record's frequency from its base time, read
    % from its header.
    hdr = hl_header(name);
    fs = hdr.freq;
    if ~hdr.found && ~isempty(hdr.file)
      try
        fs = VORD_sampfreq(name);   % a header elsewhere (a URL)
      catch
        fs = NaN;
      end
    end
    if ~(fs > 0)
      fs = NaN;
    end
    VORD_setsampfreq(max([fs 0]));
    hl_set_basetime(hdr);
  else
    hdr = [];
    fs = [];   % the module reads it from the header's record line, as above
  end
  from = hl_sample(fname, 'from', opts.from, -1, hdr);
  to = Inf;
  if ~isempty(opts.to)
    to = hl_sample(fname, 'to', opts.to, -1, hdr);
  end

  % Annotation times are scaled to the frequency set when the annotator
  % opens: the record's, for sample numbers; the file's own resolution,
  % for its own times.
  [ann, failure, count] = vord_readannotations(name, annotator, fs, from, to, codes);
  if count < 0
    hl_error(fname, 'noAnnotator', 'record ''%s'' has no annotator ''%s'' (%s)', record, annotator, failure);
  end
  if ~isempty(failure)
    msg = sprintf('annotator ''%s'' of record ''%s'' is damaged after annotation %d: %s', ...
                  annotator, record, count, failure);
    if ~partial
      hl_error(fname, 'damaged', '%s', msg);
    end
    warning(hl_error_id(fname, 'partial'), '%s: %s; returning the %d annotations before it', fname, msg, count);
  end
end

% The codes of 'types': numbers, a mnemonic, or a cell of mnemonics; every
% code an annotation can have (a signed byte) where none is given.
function codes = type_codes(types)
  if isempty(types) && ~ischar(types) && ~iscell(types)
    codes = -128:127;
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
    hl_error('vord_read_annotations', 'badOption', '''types'' must be codes, a mnemonic or a cell of mnemonics');
  end
  codes = zeros(numel(types), 1);
  for i = 1:numel(types)
    codes(i) = VORD_strann(types{i});
    if ~strcmp(VORD_annstr(codes(i)), types{i})
      hl_error('vord_read_annotations', 'badOption', '''types'': no annotation code has the mnemonic ''%s''', types{i});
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

%!test
%! % Channels are the file's unsigned byte, 0 to 255: N at 10 (channel 0),
%! % then N at 20, 30 and 40 with channels 127, 128 and 255 (CHN words, 62,
%! % after the annotation they belong to).
%! w = @(code, step) [mod(step, 256), code * 4 + floor(step / 256)];
%! write_bytes('ra.ch', [w(1, 10), w(1, 10), w(62, 127), w(1, 10), w(62, 128), w(1, 10), w(62, 255), 0 0]);
%! ann = vord_read_annotations('ra', 'ch');
%! assert([ann.sample ann.chan], [10 0; 20 127; 30 128; 40 255]);

%!test
%! % An annotator stored at its own resolution (1000 ticks per second) on a
%! % 250 Hz record: time is the annotation's own time, sample the record's
%! % sample number. The file begins with the note the library writes: a
%! % NOTE (22) at 0 with aux "## time resolution: 1000", then a null
%! % annotation at 0 (SKIP of -1, then a step of 1).
%! f = fopen('own.hea', 'w'); fputs(f, sprintf('own 0 250 5000\n')); fclose(f);
%! w = @(code, step) [mod(step, 256), code * 4 + floor(step / 256)];
%! note = double('## time resolution: 1000');
%! bytes = [w(22, 0), w(63, numel(note)), note, 0 236 255 255 255 255 1 0, ...
%!          w(1, 1001), w(5, 1002), w(1, 999), 0 0];
%! write_bytes('own.gq', bytes);
%! ann = vord_read_annotations('own', 'gq');
%! assert(ann.code, [1; 5; 1]);
%! assert(ann.time, [1.001; 2.003; 3.002], 1e-12);
%! assert(ann.sample, floor([1001; 2003; 3002] * 250 / 1000 + 0.5));
%! % The same times through the library's own reading of the note.
%! VORD_wfdbquit();
%! VORD_setsampfreq(250);
%! VORD_annopen('own', struct('name', 'gq', 'stat', 'WFDB_READ'));
%! assert([VORD_getann(0).time]', ann.sample);
%! VORD_wfdbquit();

%!test
%! % The annotator asked for, or none: the library would open ra.atr for
%! % 'atr_reviewed' (the first three letters of a longer name).
%! write_bytes('ra.atr', [10 4 0 0]);
%! VORD_wfdbquit();
%! VORD_annopen('ra', struct('name', 'atr_reviewed', 'stat', 'WFDB_READ'));
%! assert(numel(VORD_getann(0)), 1);
%! VORD_wfdbquit();
%! assert(vord_read_annotations('ra', 'atr').sample, 10);
%! for name = {'atr_reviewed', 'atrX', 'at'}
%!   try
%!     vord_read_annotations('ra', name{1});
%!     error('%s: no error', name{1});
%!   catch err
%!     assert(err.identifier, 'vord:read_annotations:noAnnotator');
%!     assert(strncmp(err.message, sprintf('vord_read_annotations: record ''ra'' has no annotator ''%s''', name{1}), 54 + numel(name{1})));
%!   end
%! end

%!test
%! % A damaged annotation file (cut inside an aux text) raises with the
%! % reason; 'partial' gives the annotations before the damage, warns, and
%! % sets complete false.
%! write_bytes('ra.cut', words(1:13));
%! try
%!   vord_read_annotations('ra', 'cut');
%!   error('no error');
%! catch err
%!   assert(err.identifier, 'vord:read_annotations:damaged');
%!   assert(! isempty(strfind(err.message, 'annotator ''cut'' of record ''ra'' is damaged after annotation 2')), err.message);
%!   assert(! isempty(strfind(err.message, 'unexpected physical end of file')), err.message);
%! end
%! lastwarn('');
%! ann = vord_read_annotations('ra', 'cut', 'partial', true);
%! [~, id] = lastwarn();
%! assert(id, 'vord:read_annotations:partial');
%! assert([ann.sample; ann.complete], [10; 25; 0]);
%! assert(vord_read_annotations('ra', 'q').complete);

%!test
%! % The caller's state is left as found: an open input record keeps its
%! % position, the frequencies and modes stay, the annotators stay open.
%! f = fopen('rs.dat', 'w'); fwrite(f, [5 6 7 8], 'int16'); fclose(f);
%! f = fopen('rs.hea', 'w'); fputs(f, sprintf('rs 1 40 4\nrs.dat 16 1 16 0 5 26 0 x\n')); fclose(f);
%! VORD_wfdbquit();
%! VORD_isigopen('rs');
%! VORD_annopen('rs', struct('name', 'mine', 'stat', 'WFDB_WRITE'));
%! first = VORD_getvec(1, 2);
%! probe = @() {VORD_sampfreq(), VORD_getifreq(), VORD_getcfreq(), VORD_mstimstr(0), vord_libstate(), vord_annotators()};
%! before = probe();
%! ann = vord_read_annotations('ra', 'q', 'from', '0:00.2');
%! assert(ann.sample, [25; 40; 60]);
%! assert(isequal(probe(), before));
%! X = VORD_getvec(1, 2);
%! VORD_wfdbquit();
%! VORD_isigopen('rs');
%! all8 = VORD_getvec(1, 4);
%! assert([first; X], all8);
%! VORD_wfdbquit();

%!test
%! % A header with bytes 0x80-0xFF (not UTF-8) in its description and info
%! % lines gives its frequency and base time.
%! f = fopen('lat.hea', 'w');
%! fwrite(f, double(sprintf('lat 1 200 10 12:00:00\nlat.dat 16 10/%s 16 0 0 0 0 t%sC\n#%s\n', ...
%!   char(176), char(176), char([128 255]))), 'uint8');
%! fclose(f);
%! write_bytes('lat.q', words);
%! ann = vord_read_annotations('lat', 'q', 'from', '[12:00:00.1]');
%! assert(ann.sample, [25; 40; 60]);
%! assert(ann.time, [25; 40; 60] / 200);
