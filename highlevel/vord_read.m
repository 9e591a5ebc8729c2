% VORD_READ  Read a record's signals in one call, in physical units.
%
%   REC = vord_read(RECORD)
%   REC = vord_read(RECORD, NAME, VALUE, ...)
%
%   Reads the signals of RECORD (a record name, found along the WFDB path,
%   or a path: a RECORD beginning with '/', './', '../' or '~/' is read
%   from that folder, its signal files beside its header, and the caller's
%   WFDB path is as it was afterwards) and returns them with the record's
%   description as one struct:
%
%     name       the record name
%     fs         samples per second of each row (the frame frequency; the
%                'frequency' given; the high-resolution frequency with
%                'highres')
%     cfreq      counter frequency
%     spf        1-by-S samples per frame of each signal
%     base_time  base time as the header gives it ('' when absent)
%     base_date  base date, dd/mm/yyyy ('' when absent)
%     start      date number (datenum) of sample 0; [] without a base date
%     signals    N-by-S matrix, one column per signal: physical units, with
%                invalid samples as NaN; with 'physical', false the ADC
%                values as doubles, invalid samples kept (-32768)
%     desc, units  1-by-S cells of texts (units 'mV' where the header gives
%                none, as the format defines)
%     gain, baseline, adczero, adcres, fmt   1-by-S numbers (gain 0 means
%                uncalibrated: the library converts with 200 per unit)
%     info       the header's info lines, a cell column
%     complete   true when signals holds every row asked for; false only
%                with 'partial', true after a failure
%     time       N-by-1 time of each row in seconds from sample 0 (only
%                with 'time', true)
%
%   Options (name, value pairs):
%     'from', 'to'  first row and end (the row at 'to' is not read): sample
%                   numbers counted from 0, or time texts in the library's
%                   syntax: '0:10' (elapsed time), 's3600' (sample number),
%                   '[12:00:00]' (time of day, needs a base time), 'e'
%                   (the end). Default: the whole record; 'to' beyond the
%                   end stops at the end. Sample numbers are 64-bit through
%                   the library: rows at and beyond 2^31 and 2^32 are those
%                   the record holds there.
%     'signals'     signal numbers (1 for the first signal), or one
%                   description or a cell of descriptions ('MLII')
%     'physical'    true (default) or false (ADC units)
%     'time'        true to add the time column
%     'frequency'   read resampled at this many samples per second
%     'highres'     true: signals with several samples per frame are read
%                   at their own rate, slower ones repeated
%     'partial'     true: where the read fails part way, return the rows
%                   before the failure with a warning (vord:read:partial,
%                   the same reason as the error) and complete false
%
%   Whole, or raised: vord_read returns every row of the range asked (the
%   whole record by default), or raises vord:read:damaged with the reason:
%   the signal file or segment, the sample where the read stopped and what
%   is wrong (the file ends before the length its header states, a checksum
%   that does not match, a segment that cannot be opened). The checksums
%   are tested on a read of the whole record, where the library tests them.
%
%   Texts are bytes: desc, units, info, base_time and base_date hold the
%   header's bytes as they are, one char per byte (Latin-1 0xB0 stays
%   char(176)); no UTF-8 is needed.
%
%   Errors have identifiers, for err.identifier:
%     vord:read:badArgument  RECORD missing or not a text
%     vord:read:badOption    an option or its value (a signal the record
%                            does not have, a time text, ...)
%     vord:read:noRecord     no header of RECORD is found
%     vord:read:damaged      the header or the signal files are damaged
%
%   Records with 0 signals give an N-by-0 matrix; multi-segment records
%   read across their segments, gaps as invalid samples; records whose
%   header gives no length are read to the end of their data.
%
%   vord_read opens the record, reads it and closes its input signals again
%   (vord_isigclose), leaving any record open for writing and any annotator
%   open. The library's settings are left as the caller had them (frame and
%   counter frequency, base count, base time, getvec mode, annotation
%   frequency; vord_libstate), and a record the caller had open for input
%   is opened again where it was (vord_input_state, which says how exactly):
%   the library holds one input record at a time.
%
%   Over our WFDB library the rows are decoded, selected and converted in
%   one pass (vord_readsignals); the values are those of VORD_getvec and
%   VORD_aduphys, which it uses over other WFDB libraries.
%
%   Example:
%     rec = vord_read('100', 'from', '0:10', 'to', '0:20', 'signals', 'MLII');
%     plot((0:size(rec.signals, 1) - 1) / rec.fs, rec.signals)
%     rec = vord_read('/data/mitdb/100', 'partial', true);   % rows up to any damage
%
%   See also vord_read_annotations, vord_plot, vord_write, VORD_getvec,
%   VORD_aduphys, vord_readsignals.
function rec = vord_read(record, varargin)
  % The everyday read in one call (vord_readrecord); any other, and every
  % failure, takes the path below, which says what is wrong.
  if nargin >= 1
    [rec, done] = vord_readrecord(record, varargin{:});
    if done
      if ~isempty(rec.base_date)
        rec.start = start_datenum(rec.base_time, rec.base_date);
      end
      return;
    end
  end
  if nargin < 1
    hl_error('vord_read', 'badArgument', 'RECORD is required');
  end
  record = hl_record_name('vord_read', record);
  opts = hl_options('vord_read', varargin, struct('from', 0, 'to', [], 'signals', [], ...
                    'physical', true, 'time', false, 'frequency', [], 'highres', false, 'partial', false));
  physical = hl_flag('vord_read', 'physical', opts.physical);
  with_time = hl_flag('vord_read', 'time', opts.time);
  highres = hl_flag('vord_read', 'highres', opts.highres);
  partial = hl_flag('vord_read', 'partial', opts.partial);
  freq = opts.frequency;
  if ~isempty(freq) && ~(isnumeric(freq) && isreal(freq) && isscalar(freq) && isfinite(freq) && freq > 0)
    hl_error('vord_read', 'badOption', '''frequency'' must be a positive number of samples per second');
  end

  [name, path_restore] = hl_record_path('vord_read', record);
  hdr = hl_header(name);
  % The caller's settings and input record come back when the read ends,
  % however it ends.
  state = vord_libstate();
  input = vord_input_state();
  closer = onCleanup(@() close_input(state, input));
  % The record's own frequency, not one kept from an earlier record.
  VORD_setsampfreq(0);
  if highres
    VORD_setgvmode('WFDB_HIGHRES');
  else
    VORD_setgvmode('WFDB_LOWRES');
  end
  % A record of its own, not one continuing the caller's (whose length the
  % library would compare).
  vord_isigclose();
  try
    S = VORD_isigopen(name);
  catch err
    kind = 'damaged';
    if isempty(hdr.file)
      kind = 'noRecord';
    end
    hl_error('vord_read', kind, 'cannot open record ''%s'': %s', record, err.message);
  end
  if isempty(S) && (hdr.nsig > 0 || (~hdr.found && vord_signal_count(name) > 0))
    hl_error('vord_read', 'damaged', 'none of the signal files of record ''%s'' can be read', record);
  end
  info = VORD_getinfo(name);
  if ischar(info)
    info = cell(0, 1);
  end
  hl_set_basetime(hdr);
  if ~isempty(freq)
    VORD_setifreq(freq);
  end
  fs = VORD_getifreq();
  nsig = numel(S);

  % Rows the record holds, where the header says (-1: read to the end).
  total = -1;
  if hdr.nsamp > 0 && isempty(freq)
    total = hdr.nsamp * VORD_getspf();
  end
  from = hl_sample('vord_read', 'from', opts.from, total, hdr);
  if isempty(opts.to)
    to = total;
  else
    to = hl_sample('vord_read', 'to', opts.to, total, hdr);
    if to < from
      hl_error('vord_read', 'badOption', '''to'' (%d) comes before ''from'' (%d)', to, from);
    end
  end
  if isinf(to)
    to = -1;   % to the end, wherever it is
  end
  if total >= 0
    if to < 0
      to = total;
    end
    to = min(to, total);
    from = min(from, total);
  end
  sel = signal_selection(opts.signals, S, record);

  % Over our library the rows come in one pass, selected, converted and
  % checked whole; otherwise VORD_getvec reads them.
  failure = '';
  if nsig == 0
    X = zeros(max(to - from, 0), 0);
  else
    [X, done, failure] = vord_readsignals(sel - 1, from, to, physical, total);
    if done < 0
      [X, failure] = hl_plain_rows(nsig, sel, from, to, physical);
    end
  end
  if ~isempty(failure)
    msg = hl_read_failure(record, S, hdr, from + size(X, 1), failure);
    if ~partial
      hl_error('vord_read', 'damaged', '%s', msg);
    end
    warning(hl_error_id('vord_read', 'partial'), 'vord_read: %s; returning the %d rows before it', msg, size(X, 1));
  end

  Ssel = S(sel);
  rec = struct();
  rec.name = record;
  rec.fs = fs;
  rec.cfreq = VORD_getcfreq();
  rec.spf = row([Ssel.spf]);
  rec.base_time = hdr.time;
  rec.base_date = hdr.date;
  rec.start = start_datenum(hdr.time, hdr.date);
  rec.signals = X;
  rec.complete = isempty(failure);
  rec.desc = row({Ssel.desc});
  rec.units = row({Ssel.units});
  rec.units(cellfun('isempty', rec.units)) = {'mV'};   % what a header without units means
  rec.gain = row([Ssel.gain]);
  rec.baseline = row([Ssel.baseline]);
  rec.adczero = row([Ssel.adczero]);
  rec.adcres = row([Ssel.adcres]);
  rec.fmt = row([Ssel.fmt]);
  rec.info = info(:);
  if with_time
    rec.time = (from + (0:size(X, 1) - 1)') / fs;
  end
end

function close_input(state, input)
  vord_isigclose();
  % Another WFDB library may keep resampling after its signals closed.
  if VORD_getifreq() ~= VORD_sampfreq()
    VORD_setifreq(0);
  end
  vord_libstate(state);
  if ~isempty(input{1})
    % The caller's record again, where it was; then the settings as the
    % caller had them over those of its header.
    vord_input_state(input);
    vord_libstate(state);
  end
end

function v = row(v)
  v = reshape(v, 1, []);
end

% Signal numbers (1-based) of the selection: all, numbers, or descriptions.
function sel = signal_selection(wanted, S, record)
  n = numel(S);
  if isempty(wanted) && ~ischar(wanted) && ~iscell(wanted)
    sel = 1:n;
    return;
  end
  if ischar(wanted)
    wanted = {wanted};
  end
  if iscell(wanted)
    if ~iscellstr(wanted)
      hl_error('vord_read', 'badOption', '''signals'' must be signal numbers, a description or a cell of descriptions');
    end
    desc = {S.desc};
    sel = zeros(1, numel(wanted));
    for i = 1:numel(wanted)
      k = find(strcmp(wanted{i}, desc), 1);
      if isempty(k)
        hl_error('vord_read', 'badOption', 'record ''%s'' has no signal ''%s''', record, wanted{i});
      end
      sel(i) = k;
    end
    return;
  end
  if ~isnumeric(wanted) || ~isreal(wanted) || any(wanted(:) ~= fix(wanted(:))) || any(wanted(:) < 1) || any(wanted(:) > n)
    hl_error('vord_read', 'badOption', '''signals'' must be signal numbers from 1 to %d, or descriptions', n);
  end
  sel = reshape(double(wanted), 1, []);
end

% The date number of sample 0, or [] without a date.
function d = start_datenum(time, date)
  d = [];
  parts = sscanf(date, '%d/%d/%d');
  if numel(parts) ~= 3
    return;
  end
  d = datenum(parts(3), parts(2), parts(1));
  if ~isempty(time)
    [v, n, ~, next] = sscanf(time, '%f:', 3);
    if n >= 1 && next > numel(time) && all(isfinite(v))
      d = d + sum(v(:)' .* 60 .^ (numel(v) - 1:-1:0)) / 86400;
    end
  end
end

%!function write_hea(name, text)
%!  f = fopen([name '.hea'], 'w');
%!  fputs(f, text);
%!  fclose(f);
%!endfunction

%!function write16(file, X)
%!  % Format 16: frames in a row, 16-bit little-endian two's complement.
%!  f = fopen(file, 'w');
%!  fwrite(f, X.', 'int16', 0, 'ieee-le');
%!  fclose(f);
%!endfunction

%!shared X
%! % hr: 2 signals, 8 frames at 100 Hz, format 16, gains 200 and 100 with
%! % baselines 0 and -10, a base time and date, two info lines; one invalid
%! % sample.
%! X = [10 -1; -20 0; 300 1; -32768 2; 32767 -32767; 7 1000; 0 5; 1 6];
%! write16('hr.dat', X);
%! write_hea('hr', sprintf(['hr 2 100/1000(5) 8 10:20:30 25/12/2020\n' ...
%!   'hr.dat 16 200/mV 16 0 10 297 0 lead I\nhr.dat 16 100(-10)/uV 12 2048 -1 -31754 0 lead II\n' ...
%!   '#first info\n# second\n']));

%!test
%! rec = vord_read('hr');
%! assert(rec.name, 'hr');
%! assert([rec.fs rec.cfreq], [100 1000]);
%! assert(rec.desc, {'lead I', 'lead II'});
%! assert(rec.units, {'mV', 'uV'});
%! assert([rec.gain; rec.baseline; rec.adczero; rec.adcres; rec.fmt; rec.spf], ...
%!        [200 100; 0 -10; 0 2048; 16 12; 16 16; 1 1]);
%! assert({rec.base_time, rec.base_date}, {'10:20:30', '25/12/2020'});
%! assert(rec.start, datenum(2020, 12, 25, 10, 20, 30), 1e-9);
%! assert(rec.info, {'first info'; ' second'});
%! P = [X(:, 1) / 200, (X(:, 2) + 10) / 100];
%! P(4, 1) = NaN;
%! assert(rec.signals, P, 1e-12);
%! assert(! isfield(rec, 'time'));

%!test
%! % Options: ADC units, ranges as sample numbers and time texts, selection
%! % by number and by description, time column.
%! cases = {
%!   {'physical', false},                          X,                  0:7
%!   {'from', 2, 'to', 5, 'physical', false},      X(3:5, :),          2:4
%!   {'from', 's2', 'to', '0:00.05', 'physical', false},   X(3:5, :),  2:4
%!   {'from', '[10:20:30.02]', 'to', 'e', 'physical', false}, X(3:8, :), 2:7
%!   {'from', 6, 'to', 100, 'physical', false},    X(7:8, :),          6:7
%!   {'from', 3, 'to', 3, 'physical', false},      zeros(0, 2),        []
%!   {'signals', 2, 'physical', false},            X(:, 2),            0:7
%!   {'signals', 'lead II', 'physical', false},    X(:, 2),            0:7
%!   {'signals', {'lead II', 'lead I'}, 'physical', false}, X(:, [2 1]), 0:7
%!   {'signals', [2 2], 'from', 7, 'physical', false}, X(8, [2 2]),    7
%! };
%! for i = 1:rows(cases)
%!   rec = vord_read('hr', cases{i, 1}{:}, 'time', true);
%!   assert(isequal(rec.signals, cases{i, 2}), 'case %d: signals', i);
%!   assert(isequal(rec.time, cases{i, 3}(:) / 100), 'case %d: time', i);
%!   assert(numel(rec.desc), columns(cases{i, 2}));
%! end

%!test
%! % Errors name the argument.
%! cases = {
%!   {},                               'RECORD is required'
%!   {3},                              'RECORD must be a record name'
%!   {'hr', 'from'},                   'options must come as name, value pairs'
%!   {'hr', 'colour', 1},              'unknown option ''colour'''
%!   {'hr', 'from', {1}},              '''from'' must be a sample number or a time text'
%!   {'hr', 'from', -1},               '''from'' must be a sample number or a time text'
%!   {'hr', 'to', 1.5},                '''to'' must be a sample number or a time text'
%!   {'hr', 'from', 5, 'to', 2},       '''to'' (2) comes before ''from'' (5)'
%!   {'hr', 'signals', 3},             '''signals'' must be signal numbers from 1 to 2'
%!   {'hr', 'signals', 'V5'},          'record ''hr'' has no signal ''V5'''
%!   {'hr', 'frequency', -2},          '''frequency'' must be a positive number'
%!   {'hr', 'physical', 'yes'},        '''physical'' must be true or false'
%!   {'nosuchrecord'},                 'cannot open record ''nosuchrecord'''
%! };
%! for i = 1:rows(cases)
%!   try
%!     vord_read(cases{i, 1}{:});
%!     error('case %d: no error', i);
%!   catch err
%!     assert(! isempty(strfind(err.message, ['vord_read: ' cases{i, 2}])), ...
%!            'case %d: %s', i, err.message);
%!   end
%! end

%!test
%! % No input record stays open, an output record being written stays open,
%! % and a second record is read at its own frequency and base time.
%! VORD_wfdbquit();
%! VORD_setsampfreq(50);
%! VORD_osigfopen(struct('fname', 'ow.dat', 'desc', 'o', 'units', 'mV', 'gain', 200, ...
%!   'initval', 0, 'group', 0, 'fmt', 16, 'spf', 1, 'bsize', 0, 'adcres', 12, ...
%!   'adczero', 0, 'baseline', 0));
%! rec = vord_read('hr', 'frequency', 50);
%! assert(rec.fs, 50);
%! assert(rows(rec.signals), 4);
%! assert(VORD_aduphys(0, 400), 2);      % no input signal: default gain
%! write16('other.dat', [1; 2; 3]);
%! write_hea('other', sprintf('other 1 250 3\nother.dat 16 100 16 0 1 6 0 x\n'));
%! rec2 = vord_read('other', 'physical', false);
%! assert([rec2.fs rec2.signals.'], [250 1 2 3]);
%! assert({rec2.base_time, rec2.base_date, rec2.start}, {'', '', []});
%! VORD_putvec([5; 6]);
%! VORD_wfdbquit();
%! f = fopen('ow.dat'); d = fread(f, Inf, 'int16', 0, 'ieee-le'); fclose(f);
%! assert(d, [5; 6]);

%!test
%! % Records with 0 signals, without a length, with several samples per
%! % frame, and multi-segment with a gap.
%! write_hea('none', sprintf('none 0 100 20\n'));
%! rec = vord_read('none');
%! assert(size(rec.signals), [20 0]);
%! assert(rec.desc, cell(1, 0));
%! write_hea('nolen', sprintf('nolen 2 100\nhr.dat 16 200 16 0 0 0 0 a\nhr.dat 16 200 16 0 0 0 0 b\n'));
%! rec = vord_read('nolen', 'from', 5, 'physical', false);
%! assert(rec.signals, X(6:8, :));
%! % mf: signal 1 has 2 samples per frame, signal 2 one.
%! write16('mf.dat', [1 2 10; 3 4 20; 5 6 30]);
%! write_hea('mf', sprintf('mf 2 100 3\nmf.dat 16x2 1 16 0 1 21 0 a\nmf.dat 16 1 16 0 10 60 0 b\n'));
%! lo = vord_read('mf', 'physical', false);
%! assert([lo.fs lo.spf], [100 2 1]);
%! assert(lo.signals, [2 10; 4 20; 6 30]);   % means, rounded up at ties
%! hi = vord_read('mf', 'physical', false, 'highres', true, 'from', 1, 'time', true);
%! assert(hi.fs, 200);
%! assert(hi.signals, [2 10; 3 20; 4 20; 5 30; 6 30]);
%! assert(hi.time, (1:5)' / 200);
%! % ms: segment 1 (3 frames of seg1), a gap of 2 frames, segment 2 (2 frames).
%! write16('seg1.dat', [1 2; 3 4; 5 6]);
%! write16('seg2.dat', [7 8; 9 10]);
%! write_hea('seg1', sprintf('seg1 2 100 3\nseg1.dat 16 100 16 0 1 9 0 a\nseg1.dat 16 100 16 0 2 12 0 b\n'));
%! write_hea('seg2', sprintf('seg2 2 100 2\nseg2.dat 16 100 16 0 7 16 0 a\nseg2.dat 16 100 16 0 8 18 0 b\n'));
%! write_hea('ms', sprintf('ms/3 2 100 7\nseg1 3\n~ 2\nseg2 2\n'));
%! rec = vord_read('ms');
%! assert(rec.signals, [1 2; 3 4; 5 6; NaN NaN; NaN NaN; 7 8; 9 10] / 100);
%! rec = vord_read('ms', 'from', 4, 'physical', false);
%! assert(rec.signals, [-32768 -32768; 7 8; 9 10]);

%!testif ; ! isempty (getenv ('VORD_SHARED_RECORDS'))
%! % Record 100: equal to VORD_getvec and VORD_aduphys column by column;
%! % ranges by time text equal their sample-number forms.
%! rec = vord_read('100');
%! VORD_isigopen('100');
%! A = VORD_getvec(2, 650000, 0);
%! assert(size(rec.signals), [650000 2]);
%! for k = 1:2
%!   assert(rec.signals(:, k), VORD_aduphys(k - 1, A(:, k)));
%! end
%! VORD_wfdbquit();
%! assert(rec.desc, {'MLII', 'V5'});
%! a = vord_read('100', 'from', '0:10', 'to', '0:20', 'signals', 'V5');
%! b = vord_read('100', 'from', 3600, 'to', 7200, 'signals', 2);
%! assert(a, b);
%! assert(a.signals, rec.signals(3601:7200, 2));
%! c = vord_read('100', 'from', 's649990');
%! assert(c.signals, rec.signals(649991:end, :));
%! % The same record without a length in its header.
%! d = vord_read('100-no-len', 'from', 649990);
%! assert(d.signals, c.signals);

%!testif ; ! isempty (getenv ('VORD_SHARED_RECORDS'))
%! % multi: three segments of 100s with a null segment between.
%! rec = vord_read('multi', 'physical', false);
%! assert(rows(rec.signals), 45000);
%! assert(any(isnan(vord_read('multi', 'from', 21600, 'to', 23400).signals(:))));
%! assert(all(rec.signals(21601:23400, :)(:) == -32768));
%! s = vord_read('100s', 'physical', false);
%! assert(s.units, {'mV', 'mV'});   % none in the header
%! assert(rec.signals(1:21600, :), s.signals);
%! % mixedsignals: several samples per frame, read in high resolution.
%! m = vord_read('mixedsignals', 'highres', true, 'to', 8);
%! assert(m.spf, [4 4 4 2 2 1]);
%! assert(rows(m.signals), 8);

%!function write_bytes(file, b)
%!  f = fopen(file, 'w');
%!  fwrite(f, b, 'uint8');
%!  fclose(f);
%!endfunction

%!function c = checksum(x)
%!  % The header's checksum: the 16-bit two's complement sum of the samples.
%!  c = mod(sum(x), 65536);
%!  c = c - 65536 * (c >= 32768);
%!endfunction

%!function damaged_records()
%!  % Records whose files do not hold what their headers state. dm: 2
%!  % signals, 1000 frames (signal 1 counts up from 1, signal 2 from 1001).
%!  X = [(1:1000)', (1001:2000)'];
%!  b = typecast(int16(reshape(X.', [], 1)), 'uint8');
%!  c = [checksum(X(:, 1)), checksum(X(:, 2))];
%!  line = @(file, k, ck) sprintf('%s 16 200 16 0 %d %d 0 s%d\n', file, X(1, k), ck, k);
%!  write_bytes('dm.dat', b);
%!  write_hea('whole', [sprintf('whole 2 100 1000\n') line('dm.dat', 1, c(1)) line('dm.dat', 2, c(2))]);
%!  % 500.5 frames in the file
%!  write_bytes('short.dat', b(1:2002));
%!  write_hea('short', [sprintf('short 2 100 1000\n') line('short.dat', 1, c(1)) line('short.dat', 2, c(2))]);
%!  % the same without checksum fields: the record line alone states 1000
%!  write_hea('shortnc', sprintf('shortnc 2 100 1000\nshort.dat 16 200 16 0\nshort.dat 16 200 16 0\n'));
%!  % a checksum that does not match the samples
%!  write_hea('badsum', [sprintf('badsum 2 100 1000\n') line('dm.dat', 1, c(1) + 1) line('dm.dat', 2, c(2))]);
%!  % an empty signal file
%!  write_bytes('empty.dat', []);
%!  write_hea('empty', [sprintf('empty 2 100 1000\n') line('empty.dat', 1, c(1)) line('empty.dat', 2, c(2))]);
%!  % two signal files, the second holding 400 of 1000 frames
%!  write_bytes('a1.dat', typecast(int16(X(:, 1)), 'uint8'));
%!  write_bytes('a2.dat', typecast(int16(X(1:400, 2)), 'uint8'));
%!  write_hea('twofiles', [sprintf('twofiles 2 100 1000\n') line('a1.dat', 1, c(1)) line('a2.dat', 2, c(2))]);
%!  % multi-segment: 'whole' (1000 frames), then a segment with no header
%!  write_hea('lost', sprintf('lost/2 2 100 1300\nwhole 1000\nnosuchseg 300\n'));
%!endfunction

%!test
%! % Header bytes 0x80-0xFF (Latin-1, not UTF-8) in the description, units
%! % and info are read and kept as they are, one char per byte.
%! desc = ['t' char(176) 'C ' char([128 255])];
%! units = char([176 67]);
%! info = ['note ' char([233 128 255])];
%! write16('lat.dat', [1; 2; 3]);
%! % A comment with such bytes and a blank line come before the record line.
%! write_bytes('lat.hea', double(sprintf('#%s\n \r\nlat 1 10 3\nlat.dat 16 10/%s 16 0 1 6 0 %s\n#%s\n', ...
%!   char([200 201]), units, desc, info)));
%! rec = vord_read('lat');
%! assert(double(rec.desc{1}), double(desc));
%! assert(double(rec.units{1}), double(units));
%! assert(double(rec.info{1}), double(info));
%! assert(rec.signals, [1; 2; 3] / 10);
%! assert(rec.complete);

%!test
%! % Damaged files: the read raises vord:read:damaged, naming the file or
%! % segment and the sample where it stopped; with 'partial', true it
%! % returns the rows before that sample, warns with the same reason
%! % (vord:read:partial) and sets complete false. A read of the good part
%! % of each is whole.
%! damaged_records();
%! cases = {
%!   'short',    500,  {'signal file ''short.dat''', 'unexpected EOF'}
%!   'shortnc',  500,  {'end before the 1000 samples the header states'}
%!   'badsum',   999,  {'signal file ''dm.dat''', 'checksum error'}
%!   'empty',    0,    {'signal file ''empty.dat''', 'unexpected EOF'}
%!   'twofiles', 400,  {'signal file ''a2.dat''', 'unexpected EOF'}
%!   'lost',     1000, {'segment ''nosuchseg''', 'nosuchseg'}
%! };
%! X = [(1:1000)', (1001:2000)'];
%! for i = 1:rows(cases)
%!   [r, n, says] = cases{i, :};
%!   try
%!     vord_read(r);
%!     error('%s: no error', r);
%!   catch err
%!     assert(err.identifier, 'vord:read:damaged');
%!     assert(! isempty(strfind(err.message, sprintf('record ''%s'' is damaged', r))), err.message);
%!     assert(! isempty(strfind(err.message, sprintf('at sample %d', n))), err.message);
%!     for s = says
%!       assert(! isempty(strfind(err.message, s{1})), '%s: %s', r, err.message);
%!     end
%!   end
%!   lastwarn('');
%!   rec = vord_read(r, 'partial', true, 'physical', false);
%!   [msg, id] = lastwarn();
%!   assert(id, 'vord:read:partial');
%!   assert(! isempty(strfind(msg, sprintf('at sample %d', n))), msg);
%!   assert(rec.complete, false);
%!   assert(isequal(rec.signals, X(1:n, :)), r);
%!   if n > 0
%!     good = vord_read(r, 'to', n, 'physical', false);
%!     assert(good.complete && isequal(good.signals, X(1:n, :)), r);
%!   end
%! end
%! rec = vord_read('whole', 'physical', false);
%! assert(rec.complete && isequal(rec.signals, X));
%! % 'partial' on a whole record changes nothing.
%! assert(vord_read('whole', 'partial', true, 'physical', false), rec);

%!test
%! % Error identifiers tell a missing record from a damaged one and from a
%! % caller's mistake.
%! damaged_records();
%! write_hea('garbled', sprintf('garbled x y\n'));
%! cases = {
%!   {},                        'vord:read:badArgument'
%!   {7},                       'vord:read:badArgument'
%!   {'hr', 'colour', 1},       'vord:read:badOption'
%!   {'hr', 'from', -1},        'vord:read:badOption'
%!   {'hr', 'signals', 'V5'},   'vord:read:badOption'
%!   {'hr', 'partial', 2},      'vord:read:badOption'
%!   {'nosuchrecord'},          'vord:read:noRecord'
%!   {'./nosuchfolder/r'},      'vord:read:noRecord'
%!   {'garbled'},               'vord:read:damaged'
%!   {'short'},                 'vord:read:damaged'
%! };
%! for i = 1:rows(cases)
%!   try
%!     vord_read(cases{i, 1}{:});
%!     error('case %d: no error', i);
%!   catch err
%!     assert(strcmp(err.identifier, cases{i, 2}), 'case %d: %s %s', i, err.identifier, err.message);
%!   end
%! end

%!test
%! % The caller's settings are left as found: frame and counter frequency,
%! % base count and base time, the getvec mode and the annotation frequency
%! % (which 'frequency' sets on its way), after whole and failing reads.
%! damaged_records();
%! VORD_wfdbquit();
%! VORD_setgvmode('WFDB_HIGHRES');
%! VORD_setsampfreq(50);
%! VORD_setcfreq(77);
%! VORD_setbasecount(3);
%! VORD_setbasetime('08:00:00 01/02/2003');
%! before = {VORD_sampfreq(), VORD_getcfreq(), VORD_getbasecount(), VORD_mstimstr(0), vord_libstate()};
%! calls = {{'hr', 'frequency', 25}, {'hr'}, {'hr', 'highres', true}, {'other'}, {'short'}, {'nosuchrecord'}};
%! write16('other.dat', [1; 2; 3]);
%! write_hea('other', sprintf('other 1 250 3\nother.dat 16 100 16 0 1 6 0 x\n'));
%! for i = 1:numel(calls)
%!   try
%!     vord_read(calls{i}{:});
%!   catch
%!   end
%!   after = {VORD_sampfreq(), VORD_getcfreq(), VORD_getbasecount(), VORD_mstimstr(0), vord_libstate()};
%!   assert(isequal(after, before), 'call %d', i);
%! end
%! VORD_setgvmode('WFDB_LOWRES');
%! VORD_wfdbquit();

%!test
%! % The caller's open input record is open again afterwards, where it was,
%! % after whole and failing reads; a resampled one at its frequency.
%! damaged_records();
%! for freq = [0 200]
%!   for other = {'hr', 'short', 'nosuchrecord'}
%!     VORD_wfdbquit();
%!     VORD_isigopen('whole');
%!     if freq > 0, VORD_setifreq(freq); end
%!     first = VORD_getvec(2, 7);
%!     want = VORD_getvec(2, 5);
%!     VORD_wfdbquit();
%!     VORD_isigopen('whole');
%!     if freq > 0, VORD_setifreq(freq); end
%!     assert(isequal(VORD_getvec(2, 7), first));
%!     try
%!       vord_read(other{1});
%!     catch
%!     end
%!     if freq == 0
%!       assert(isequal(VORD_getvec(2, 5), want), '%s', other{1});
%!     else
%!       % Resampled: open again at that frequency, near where it was.
%!       assert(VORD_getifreq(), freq);
%!       assert(rows(VORD_getvec(2, 5)), 5);
%!     end
%!   end
%! end
%! VORD_wfdbquit();

%!test
%! % A record named by its path is read from that folder, its signal and
%! % annotation files beside it, with the caller's database path as it was
%! % (a record of the same name in the current folder is not read).
%! mkdir('sub');
%! mkdir('sub/deep');
%! write16('sub/deep/rp.dat', [4; 5; 6]);
%! write_hea('sub/deep/rp', sprintf('rp 1 100 3\nrp.dat 16 1 16 0 4 15 0 x\n'));
%! write16('rp.dat', [9; 9; 9]);
%! write_hea('rp', sprintf('rp 1 100 3\nrp.dat 16 1 16 0 9 27 0 x\n'));
%! w = @(code, step) [mod(step, 256), code * 4 + floor(step / 256)];
%! write_bytes('sub/deep/rp.q', [w(1, 2), 0 0]);
%! path = VORD_getwfdb();
%! [~, base, ext] = fileparts(pwd);
%! here = [base ext];
%! for r = {fullfile(pwd, 'sub', 'deep', 'rp'), './sub/deep/rp', ['../' here '/sub/deep/rp']}
%!   rec = vord_read(r{1}, 'physical', false);
%!   assert(isequal(rec.signals, [4; 5; 6]), r{1});
%!   assert(strcmp(rec.name, r{1}));
%!   ann = vord_read_annotations(r{1}, 'q');
%!   assert(isequal([ann.sample ann.time], [2 0.02]), r{1});
%!   assert(VORD_getwfdb(), path);
%! end
%! assert(vord_read('rp', 'physical', false).signals, [9; 9; 9]);

%!test
%! % Sample numbers beyond 2^31 and 2^32: a multi-segment record of a
%! % 2-frame segment, a long gap, a 4-frame segment at 2^31 + 5, another
%! % gap, a 3-frame segment at 2^32 + 100; ranges around both read as the
%! % segments and gaps say.
%! write16('bs1.dat', [11; 12; 13; 14]);
%! write16('bs2.dat', [21; 22; 23]);
%! write_hea('bs1', sprintf('bs1 1 100 4\nbs1.dat 16 10 16 0 11 50 0 x\n'));
%! write_hea('bs2', sprintf('bs2 1 100 3\nbs2.dat 16 10 16 0 21 66 0 x\n'));
%! a = 2^31 + 5;
%! b = 2^32 + 100;
%! write16('bs0.dat', [1; 2]);
%! write_hea('bs0', sprintf('bs0 1 100 2\nbs0.dat 16 10 16 0 1 3 0 x\n'));
%! write_hea('bigms', sprintf('bigms/5 1 100 %d\nbs0 2\n~ %d\nbs1 4\n~ %d\nbs2 3\n', b + 3, a - 2, b - a - 4));
%! I = -32768;
%! cases = {
%!   a - 2, a + 2,  [I; I; 11; 12]
%!   a + 2, a + 6,  [13; 14; I; I]
%!   b - 1, b + 3,  [I; 21; 22; 23]
%!   b + 1, 'e',    [22; 23]
%! };
%! for i = 1:rows(cases)
%!   rec = vord_read('bigms', 'from', cases{i, 1}, 'to', cases{i, 2}, 'physical', false, 'time', true);
%!   assert(isequal(rec.signals, cases{i, 3}), 'case %d', i);
%!   assert(rec.time(1), cases{i, 1} / 100);
%!   assert(rec.complete);
%! end
%! rec = vord_read('bigms', 'from', b, 'to', b + 2);
%! assert(rec.signals, [21; 22] / 10);
