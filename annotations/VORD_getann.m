% VORD_GETANN  Read annotations from an input annotator.
%
%   A = VORD_getann(AN)
%   A = VORD_getann(AN, LIMIT)
%
%   Returns, as an N-by-1 struct array with the fields time, anntyp, subtyp,
%   chan, num and aux (in this order), every annotation of input annotator AN
%   from its current position to its end, or at most LIMIT of them (LIMIT is
%   truncated toward zero; NaN means no limit, a LIMIT between -1 and 0 gives
%   no annotation). The byte fields are signed (-128 to 127); aux is the
%   annotation's text ('' when it has none). Inputs after the second are
%   ignored, and so is LIMIT then.
%
%   Each annotation is read once, in the order the library gives it, and
%   reading stops at LIMIT: the position is left just after the last
%   annotation returned, and no other annotator's position moves. A LIMIT of
%   0 reads nothing (so it reports nothing about AN either).
%
%   A damaged file (cut short inside an annotation): a call without LIMIT
%   that meets the damage raises "Failure: unexpected physical end of file"
%   and returns nothing, so a short list is never taken for the whole file.
%   A call with LIMIT returns the annotations before the damage (fewer than
%   LIMIT, as at the end of the file), and the next call on AN raises it.
%   The library also prints its own message at once, unless VORD_wfdbquiet.
%
%   Errors:
%     "At least one input argument required."          with no input.
%     "The limit must not be negative."                LIMIT <= -1.
%     "Failure: incorrect annotator number specified"  AN is not open.
%     "End of file"                                    no annotation is left.
%     "Failure: unexpected physical end of file"       the file is cut short
%                                                      where reading starts,
%                                                      or before the end of a
%                                                      read without LIMIT.
%     "Unknown error"                                  any other failure (its
%                                                      code is printed first);
%                                                      nothing is returned.
%   AN or LIMIT without a first number (empty, cell, struct) is refused before
%   anything is read.
%
%   See also VORD_annopen, VORD_iannsettime, VORD_putann.

%!error <At least one input argument required.> VORD_getann()
%!error <The limit must not be negative.> VORD_getann(0, -1)

%!test
%! VORD_annopen('vord_ga', struct('name', 'a', 'stat', 'WFDB_WRITE'));
%! VORD_putann(0, struct('time', {1, 2, 3, 4, 5}, 'anntyp', {1, 1, 5, 1, 28}, 'subtyp', 0, ...
%!                       'chan', {0, 200, 0, 0, 0}, 'num', 0, 'aux', {'', '', '', 'ab', '(AFIB'}));
%! VORD_annopen('vord_ga', struct('name', 'a', 'stat', 'WFDB_READ'));
%! a = VORD_getann(0, 3);
%! assert(size(a), [3 1]);
%! assert(fieldnames(a), {'time'; 'anntyp'; 'subtyp'; 'chan'; 'num'; 'aux'});
%! assert([a.time], [1 2 3]);
%! assert(a(2).chan, -56);
%! assert(a(1).aux, '');
%! b = VORD_getann(0);
%! assert([b.time], [4 5]);
%! assert(b(1).aux, 'ab');
%! assert(b(2).aux, '(AFIB');
%! try
%!   VORD_getann(0);
%!   error('not raised');
%! catch err
%!   assert(regexp(err.message, 'End of file$', 'once') > 0);
%! end
%! VORD_iannsettime(0);
%! assert(numel(VORD_getann(0, NaN)), 5);
%! VORD_iannsettime(0);
%! assert(size(VORD_getann(0, 0)), [0 1]);
%! assert(size(VORD_getann(0, -0.5)), [0 1]);
%! assert(numel(VORD_getann(0, 2.9)), 2);
%! assert(numel(VORD_getann(0, 7, 'ignored')), 3);
%! VORD_iannclose(0);
%! delete('vord_ga.a');

%!test
%! % Every annotation file of the shared records reads to its count.
%! if ! isempty(getenv('VORD_SHARED_RECORDS'))
%!   files = {'100s', 'atr', 75; '100', 'atr', 2274; '100', 'qrs', 2273; '100a', 'atr', 2274;
%!            '1003', 'atr', 957; '12726', 'anI', 22; '12726', 'wabp', 3668; '12726', 'wqrs', 3653;
%!            '03700181', 'gqrsh', 1151; '03700181', 'gqrsl', 1117; '03700181', 'sqrs', 1195;
%!            'checkpkg/237s', 'all', 505; 'huge', 'qrs', 1};
%!   for i = 1:rows(files)
%!     VORD_annopen(files{i, 1}, struct('name', files{i, 2}, 'stat', 'WFDB_READ'));
%!     a = VORD_getann(0);
%!     assert(numel(a), files{i, 3}, files{i, 1});
%!   end
%!   VORD_iannclose(0);
%! end

%!test
%! % Read once, in steps, with nothing rewound: an out-of-order file (times
%! % 100, 10, 110) beside a second annotator, and a file cut short.
%! w = @(code, data) typecast(uint16(code * 1024 + mod(data, 1024)), 'uint8');
%! skip = @(n) [w(59, 0), typecast(int32(n), 'uint8')([3 4 1 2])];
%! f = fopen('vord_gs.u', 'wb');
%! fwrite(f, [w(1, 100), skip(-90), w(5, 0), w(1, 100), w(0, 0)]);
%! fclose(f);
%! f = fopen('vord_gs.c', 'wb');
%! fwrite(f, [repmat(w(1, 10), 1, 6), w(0, 0)](1:end-1));
%! fclose(f);
%! VORD_annopen('vord_gs', struct('name', {'u', 'c'}, 'stat', 'WFDB_READ'));
%! VORD_wfdbquiet;
%! a = VORD_getann(0, 1);
%! assert([a.time], 100);
%! c = VORD_getann(1, 2);
%! assert([c.time], [10 20]);
%! a = VORD_getann(0);
%! assert([a.time], [10 110]);
%! assert([a.anntyp], [5 1]);
%! c = VORD_getann(1, 10);
%! assert([c.time], [30 40 50]);
%! for limit = {{}, {1}}
%!   try
%!     VORD_getann(1, limit{1}{:});
%!     error('not raised');
%!   catch err
%!     assert(regexp(err.message, 'Failure: unexpected physical end of file$', 'once') > 0);
%!   end
%! end
%! VORD_wfdbverbose;
%! VORD_iannclose(1);
%! VORD_iannclose(0);
%! delete('vord_gs.u');
%! delete('vord_gs.c');
