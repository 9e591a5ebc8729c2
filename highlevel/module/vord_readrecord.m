% VORD_READRECORD  vord_read's everyday read, in one call.
%
%   [REC, DONE] = vord_readrecord(RECORD, NAME, VALUE, ...)
%
%   Takes the arguments of vord_read. Where they ask for a record by its
%   name (not by its path) with sample numbers for 'from' and 'to', signal
%   numbers for 'signals', the flags 'physical', 'time', 'highres' and
%   'partial', and no 'frequency'; the caller has no input record open; the
%   record has one segment and a plain record line; and the WFDB library is
%   ours: it reads the record in one pass and returns, with DONE true, what
%   vord_read returns, but for 'start', which is left [] (vord_read fills
%   it from base_date and base_time). The library's settings are given back
%   as found.
%
%   In every other case, and wherever the read meets a failure, DONE is
%   false, REC is [], and the library's state is as it was: vord_read then
%   takes its full path, which also says what is wrong.
%
%   vord_read uses it; it needs our WFDB library's bulk-read extensions.
%
%   See also vord_read, vord_readsignals.

%!function write_hea(name, text)
%!  f = fopen([name '.hea'], 'w'); fputs(f, text); fclose(f);
%!endfunction

%!function write16(file, X)
%!  f = fopen(file, 'w'); fwrite(f, X.', 'int16', 0, 'ieee-le'); fclose(f);
%!endfunction

%!function c = ck(x)
%!  % The header's checksum: the 16-bit two's complement sum of the samples.
%!  c = mod(sum(x), 65536);
%!  c = c - 65536 * (c >= 32768);
%!endfunction

%!function rec = full_path(varargin)
%!  % With a caller's record open, vord_read takes its full path.
%!  VORD_isigopen('rn');
%!  rec = vord_read(varargin{:});
%!  VORD_wfdbquit();
%!endfunction

%!function p = probe()
%!  p = {vord_libstate(), vord_input_state(), VORD_getifreq(), vord_annotators()};
%!endfunction

%!shared X
%! % rr: 3 signals at 100 Hz, 20 frames of format 16, a base time and date,
%! % two info lines, a signal without units, an invalid sample; rn: no
%! % length on its record line; rs: two samples a frame of its second
%! % signal.
%! X = reshape(mod((0:59) * 7919, 4001) - 2000, 20, 3);
%! X(4, 2) = -32768;
%! write16('rr.dat', X);
%! write_hea('rr', sprintf(['rr 3 100/1000(5) 20 10:20:30 25/12/2020\n' ...
%!   'rr.dat 16 200/mV 16 0 0 %d 0 lead I\nrr.dat 16 100(-10) 12 2048 0 %d 0 lead II\n' ...
%!   'rr.dat 16 50(3)/uV 16 0 0 %d 0 resp\n#first info\n# second\n'], ck(X(:, 1)), ck(X(:, 2)), ck(X(:, 3))));
%! write16('rn.dat', X(1:10, 1));
%! write_hea('rn', sprintf('rn 1 50\nrn.dat 16 10 16 0 0 %d 0 x\n', ck(X(1:10, 1))));
%! % rs: frames of a sample of a and two of b, 6 frames.
%! write16('rs.dat', reshape(X(1:18, 1), 3, 6)');
%! b = reshape(X(1:18, 1), 3, 6)(2:3, :);
%! write_hea('rs', sprintf('# rs\n\nrs 2 20 6 08:00:00\nrs.dat 16 1 16 0 0 %d 0 a\nrs.dat 16x2 4 16 0 0 %d 0 b\n', ...
%!   ck(X(1:3:18, 1)), ck(b(:))));

%!test
%! % The same record as vord_read's full path gives, field for field and in
%! % the same order, and the library's state as found.
%! cases = {
%!   'rr', {}
%!   'rr', {'from', 5, 'to', 12}
%!   'rr', {'signals', [3 1], 'physical', false}
%!   'rr', {'time', true, 'from', 3, 'Partial', true}
%!   'rr', {'to', 100, 'from', 18}
%!   'rr', {'from', 25}
%!   'rr', {'signals', [], 'to', [], 'frequency', []}
%!   'rr.hea', {'signals', 2}
%!   'rn', {}
%!   'rn', {'from', 4, 'time', 1}
%!   'rs', {}
%!   'rs', {'highres', true, 'from', 1}
%! };
%! VORD_wfdbquit();
%! before = probe();
%! for i = 1:rows(cases)
%!   [rec, done] = vord_readrecord(cases{i, 1}, cases{i, 2}{:});
%!   assert(done, 'case %d', i);
%!   assert(isequal(probe(), before), 'case %d: the state', i);
%!   full = full_path(cases{i, 1}, cases{i, 2}{:});
%!   assert(isequal(fieldnames(rec), fieldnames(full)), 'case %d: fields', i);
%!   rec.start = full.start;
%!   assert(isequaln(rec, full), 'case %d', i);
%!   assert(isequaln(vord_read(cases{i, 1}, cases{i, 2}{:}), full), 'case %d: vord_read', i);
%! end
%! assert(isequal(vord_readrecord('rr', 'from', 5).signals(:, 1), X(6:end, 1) / 200));
%! assert(vord_read('rr').start, datenum(2020, 12, 25, 10, 20, 30), 1e-9);
%! assert(vord_read('rs').start, []);

%!test
%! % Declined, with the state as found: vord_read's full path reads these,
%! % or says what is wrong.
%! write16('rd.dat', X(1:10, :));
%! write_hea('rd', sprintf('rd 3 100 20\nrd.dat 16 200 16 0 0 0 0 a\nrd.dat 16 200 16 0 0 0 0 b\nrd.dat 16 200 16 0 0 0 0 c\n'));
%! cases = {
%!   {'./rr'}
%!   {'rr', 'from', '0:01'}
%!   {'rr', 'frequency', 200}
%!   {'rr', 'from', 5, 'to', 3}
%!   {'rr', 'signals', 'resp'}
%!   {'rr', 'signals', 4}
%!   {'rr', 'physical', 2}
%!   {'rr', 'nosuch', 1}
%!   {'rr', 'from'}
%!   {'rn', 'to', 1e16}
%!   {'nosuchrecord'}
%!   {'rd'}
%! };
%! VORD_wfdbquit();
%! VORD_setsampfreq(77);
%! before = probe();
%! for i = 1:rows(cases)
%!   [rec, done] = vord_readrecord(cases{i}{:});
%!   assert(! done && isempty(rec), 'case %d', i);
%!   assert(isequal(probe(), before), 'case %d: the state', i);
%! end
%! % A caller's input record: left to the full path, which opens it again.
%! VORD_isigopen('rn');
%! VORD_getvec(1, 3);
%! [rec, done] = vord_readrecord('rr');
%! assert(! done);
%! assert(VORD_getvec(1, 1), X(4, 1));
%! VORD_wfdbquit();

%!testif ; ! isempty (getenv ('VORD_SHARED_RECORDS'))
%! % The shared records: taken where plain (record 100 whole and a window,
%! % a skew, no length, several formats and frequencies, FLAC), declined
%! % for a multi-segment record; the same as the full path either way.
%! cases = {
%!   '100',              {},                                   true
%!   '100',              {'from', 108000, 'to', 111600},       true
%!   '100',              {'signals', 2, 'physical', false},    true
%!   '100skew',          {'from', 1000, 'to', 5000},           true
%!   '100-no-len',       {'from', 649000},                     true
%!   'binformats',       {},                                   true
%!   'flacformats',      {'time', true},                       true
%!   'test01_00s_frame', {'highres', true},                    true
%!   'multi',            {'to', 30000},                        false
%! };
%! VORD_wfdbquit();
%! for i = 1:rows(cases)
%!   [rec, done] = vord_readrecord(cases{i, 1}, cases{i, 2}{:});
%!   assert(done, cases{i, 3}, cases{i, 1});
%!   if done
%!     full = full_path(cases{i, 1}, cases{i, 2}{:});
%!     rec.start = full.start;
%!     assert(isequaln(rec, full), 'case %d (%s)', i, cases{i, 1});
%!   end
%! end
