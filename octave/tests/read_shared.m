% read_shared: the layer over the real records of ../shared/records (skips
% without them): the records and annotators that stopped it or read the
% wrong thing.
1;

%!testif ; ! isempty (getenv ('VORD_SHARED_RECORDS'))
%! % test_generator_2: a Latin-1 degree sign (0xB0) in two units fields.
%! rec = vord_read('test_generator_2');
%! S = VORD_isigopen('test_generator_2');
%! VORD_wfdbquit();
%! assert(rec.complete);
%! given = ! cellfun('isempty', {S.units});
%! assert(rec.units(given), {S(given).units});
%! assert(any(strcmp(rec.units, char(176))));
%! assert(size(rec.signals), [600 numel(S)]);

%!testif ; ! isempty (getenv ('VORD_SHARED_RECORDS'))
%! % checkpkg/237s: its third segment is missing; the reason is that
%! % segment, after the frames of the segments before it.
%! try
%!   vord_read('checkpkg/237s');
%!   error('no error');
%! catch err
%!   assert(err.identifier, 'vord:read:damaged');
%!   assert(! isempty(strfind(err.message, 'segment ''missing''')), err.message);
%!   assert(! isempty(strfind(err.message, 'error opening segment missing')), err.message);
%! end
%! warning('off', 'vord:read:partial', 'local');
%! rec = vord_read('checkpkg/237s', 'partial', true);
%! assert(! rec.complete);
%! n = rows(rec.signals);
%! assert(! isempty(strfind(err.message, sprintf('at sample %d', n))), err.message);
%! assert(rows(vord_read('checkpkg/237s', 'to', n).signals), n);

%!testif ; ! isempty (getenv ('VORD_SHARED_RECORDS'))
%! % Annotators asked for and missing, where the library would read the
%! % one of their first three letters; channels above 127.
%! cases = {'100s', 'atr_reviewed'; '100', 'qrsXYZ'};
%! for i = 1:rows(cases)
%!   try
%!     vord_read_annotations(cases{i, :});
%!     error('%s: no error', cases{i, 2});
%!   catch err
%!     assert(err.identifier, 'vord:read_annotations:noAnnotator');
%!   end
%! end
%! ann = vord_read_annotations('12726', 'anI');
%! assert(all(ann.chan >= 0 & ann.chan <= 255));
%! assert(any(ann.chan == 255));

%!testif ; ! isempty (getenv ('VORD_SHARED_RECORDS'))
%! % 03700181 (125 Hz): gqrsh and sqrs are stored at 500 ticks a second;
%! % time is that own time, sample the record's sample number.
%! for a = {'gqrsh', 'sqrs'}
%!   ann = vord_read_annotations('03700181', a{1});
%!   ticks = ann.time * 500;
%!   assert(max(abs(ticks - round(ticks))) < 1e-6, a{1});
%!   assert(ann.sample, floor(round(ticks) * 125 / 500 + 0.5), a{1});
%!   assert(any(abs(ann.time - ann.sample / 125) > 1e-3), a{1});
%! end
