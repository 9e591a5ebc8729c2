% VORD_WRITE  Write a record from a matrix in one call.
%
%   vord_write(RECORD, X, FS)
%   vord_write(RECORD, X, FS, NAME, VALUE, ...)
%   vord_write(RECORD, REC, ...)
%
%   Writes the N-by-S matrix X (one column per signal, in physical units:
%   NaN for an invalid sample) as record RECORD: the signal file RECORD.dat
%   and the header RECORD.hea, FS samples per second. When vord_write
%   returns, both files are complete and closed. REC, a struct as vord_read
%   gives it, writes its signals with its frequency, descriptions, units,
%   calibration, format, base time and info lines (with 'physical', false
%   after it for a REC read with 'physical', false).
%
%   Options (name, value pairs; per-signal values as 1-by-S vectors or
%   cells, or one value for every signal):
%     'format'     signal file format: 16 (default), 8, 24, 32, 61, 80, 160,
%                  212, 310, 311, or FLAC 508, 516, 524
%     'gain', 'baseline'  ADC units per physical unit, and the ADC value of
%                  0 physical units. Chosen from the data unless given: each
%                  column spans the format's range (format 8: the largest
%                  step between samples takes at most 126 ADC steps), with
%                  four significant digits
%     'physical'   false: X holds ADC values (whole numbers), written as
%                  they are (gain 200 and baseline 0 unless given; gain 0 is
%                  stored as "uncalibrated")
%     'adcres', 'adczero'  ADC resolution in bits, 1 to 32 (default: the
%                  format's), and the ADC value of the range's middle
%                  (default 0)
%     'desc', 'units'  a text per signal (a cell), or one text for one
%                  signal; units default to 'mV'
%     'base_time', 'base_date'  texts: '10:00:00' (or '10:00:00.250'),
%                  '25/12/2020'
%     'cfreq'      counter frequency (none unless given)
%     'info'       info lines for the header: a text or a cell of texts;
%                  each line of a text (ended by a line end) is a line of
%                  its own
%
%   What is written reads back as given, or is refused first:
%   - Physical values read back within half an ADC step (0.5 / gain) of
%     those written; ADC values exactly. In ADC units -32768 is an invalid
%     sample on the way in as on the way out (vord_read with 'physical',
%     false gives -32768): a record read in ADC units and written with the
%     same format, gains and baselines reads back the same, invalid samples
%     included, and a record of one signal file is written byte for byte as
%     the library writes it.
%   - Each format stores ADC values from -(2^(b-1) - 1) to 2^(b-1) - 1, for
%     b = 8 (80, 508), 10 (310, 311), 12 (212), 16 (16, 61, 160, 516), 24
%     (24, 524), 32 (32); -32768 is always an invalid sample. Format 8
%     stores differences of -128 to 127 between samples and has no invalid
%     code: an invalid sample (NaN, ADC -32768) or a larger step is refused.
%     X that does not fit its format is refused, naming the format's limit.
%   - Refused too, naming the argument: infinite values; values whose range
%     no gain can hold; gains, FS and 'cfreq' with more digits than a header
%     holds (12 significant digits); baselines and 'adczero' beyond 32 bits;
%     descriptions with a line end or a leading or trailing blank; units
%     with a blank or control character, or empty; a base time that is not
%     hh:mm:ss[.mmm] within a day, a base date that is not a day of the
%     calendar; rows without columns.
%   Everything is checked before any file is made.
%
%   RECORD may name a folder, relative or absolute ('sub/x', '../x',
%   '/data/x'; made, with its parents, if absent): the header and the
%   signal file go together into it, and the record reads back by the same
%   name. The record name itself holds letters, digits, '_', '~' and '-'.
%
%   An existing record of that name is replaced whole: the new files are
%   written in a hidden folder inside the target folder, checked from the
%   files themselves, and renamed over the old ones only when complete (the
%   signal file first, then the header, back to back). A reader finds the
%   old record or the new one, never a file cut short; only in the moment
%   between the two renames (or after a writer killed in it) can it find the
%   new signal file beside the old header, which the header's checksums
%   make the library's reader refuse. A write that fails (a full disk)
%   raises and leaves the old record as it was, and no partial files.
%
%   There is one output record at a time in the library: output signals
%   opened before (VORD_osigfopen) are closed first. Annotators, the record
%   open for input, and the library's frequencies, base time and date and
%   annotation resolution are left as they were; a failure is reported by
%   this call, never by a later one.
%
%   Errors have the identifiers vord:write:badArgument (refused before
%   anything is written) and vord:write:failed (the write failed).
%
%   Example:
%     fs = 250;
%     t = (0:10 * fs - 1)' / fs;
%     vord_write('sine', [sin(2 * pi * t), cos(2 * pi * t)], fs, 'desc', {'sin', 'cos'});
%     rec = vord_read('sine');
%
%   See also vord_read, vord_write_annotations, VORD_osigfopen, VORD_putvec,
%   VORD_newheader.
function vord_write(record, X, fs, varargin)
  if nargin < 1
    record = [];
  end
  if nargin < 2
    X = [];
  end
  if nargin < 3
    fs = [];
  end
  a = hl_write_args(nargin, record, X, fs, varargin);
  [A, gain, baseline] = hl_write_calibrate(a.X, a.physical, a.gain, a.baseline, a.format);
  hl_write_record(a, A, gain, baseline);
end

%!function [A, ok] = read16(file)
%!  f = fopen(file, 'r');
%!  A = fread(f, Inf, 'int16', 0, 'ieee-le');
%!  fclose(f);
%!endfunction

%!test
%! % Round trip within half an ADC step, for each format; header fields kept.
%! t = (0:499)';
%! X = [sin(t / 20) * 1.5, 0.02 * t - 3, 40 + cos(t / 7)];
%! X(17, 2) = NaN;
%! % (Format 8, which has no invalid code, has a table of its own.)
%! for fmt = [16 212 24 32 61 80 160 310 311 508 516 524]
%!   name = sprintf('rt%d', fmt);
%!   vord_write(name, X, 250, 'format', fmt, 'desc', {'a', 'b', 'c d'}, 'units', {'mV', 'uV', 'mmHg'}, ...
%!              'base_time', '12:30:00', 'base_date', '01/02/2021', 'info', {'one', 'two'});
%!   rec = vord_read(name);
%!   step = 0.5 ./ rec.gain;
%!   err = abs(rec.signals - X);
%!   assert(all(err(isfinite(X)) <= repmat(step, rows(X), 1)(isfinite(X)) + 1e-12), 'format %d', fmt);
%!   assert(isnan(rec.signals(17, 2)));
%!   assert(rec.fmt, [fmt fmt fmt]);
%!   assert(rec.fs, 250);
%!   assert(rec.desc, {'a', 'b', 'c d'});
%!   assert(rec.units, {'mV', 'uV', 'mmHg'});
%!   assert({rec.base_time, rec.base_date}, {'12:30:00', '01/02/2021'});
%!   assert(rec.info, {'one'; 'two'});
%!   % The range is used: each column spans most of the format's ADC range
%!   % (at 32 bits the baselines must fit 32 bits too).
%!   if fmt ~= 32
%!     A = vord_read(name, 'physical', false).signals;
%!     A(A == -32768) = NaN;
%!     span = max(A) - min(A);
%!     assert(all(span >= 0.99 * 2 ^ rec.adcres(1) - 4), 'format %d', fmt);
%!   end
%! end

%!test
%! % ADC units, given gains and baselines, a record from vord_read's struct,
%! % and 0 signals; the files are byte-exact.
%! A = [1 -2; 300 4; -5 32767; 6 NaN];
%! vord_write('adc', A, 100, 'physical', false, 'gain', [100 50], 'baseline', [3 0]);
%! d = read16('adc.dat');
%! assert(d, [1 -2 300 4 -5 32767 6 -32768]');
%! rec = vord_read('adc');
%! assert(rec.signals, [(A(:, 1) - 3) / 100, A(:, 2) / 50]);
%! assert([rec.gain; rec.baseline], [100 50; 3 0]);
%! hea = fileread('adc.hea');
%! assert(strtok(hea, "\r\n"), 'adc 2 100 4');
%! vord_write('copy', rec);
%! assert(vord_read('copy'), setfield(rec, 'name', 'copy'));
%! vord_write('empty', zeros(0, 0), 100);
%! assert(size(vord_read('empty').signals), [0 0]);

%!test
%! % Errors name the argument; nothing is left open.
%! cases = {
%!   {'x'},                                    'RECORD and X are required'
%!   {'x', [1; 2]},                            'FS is required'
%!   {3, [1; 2], 100},                         'RECORD must be a record name'
%!   {'x', {1}, 100},                          'X must be a real matrix'
%!   {'x', [1 2 3; 4 5 6], 100},               'X must have at least as many rows'
%!   {'x', [1; 2], 0},                         'FS must be a positive number'
%!   {'x', [1; 2], 100, 'format', 17},         '''format'' must be one of'
%!   {'x', [1; 2], 100, 'gain', [1 2]},        '''gain'' must be a number, or one per signal (1)'
%!   {'x', [1; 2], 100, 'gain', -1},           '''gain'' must be positive'
%!   {'x', [1; 2], 100, 'desc', {'a', 'b'}},   '''desc'' must be a cell of 1 texts'
%!   {'x', [1; Inf], 100},                     'X must not hold infinite values'
%!   {'x', [1.5; 2], 100, 'physical', false},  'X must hold whole ADC values'
%!   {'x', [1; 2], 100, 'gain', 1e5},          'X does not fit format 16'
%!   {'x', [1; 2], 100, 'base_time', 'abc'},   '''base_time'' (''abc'') must be a time of day'
%! };
%! for i = 1:rows(cases)
%!   try
%!     vord_write(cases{i, 1}{:});
%!     error('case %d: no error', i);
%!   catch err
%!     assert(! isempty(strfind(err.message, ['vord_write: ' cases{i, 2}])), ...
%!            'case %d: %s', i, err.message);
%!   end
%! end
