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
%   annotation's text ('' when it has none). The
%   position is left after the last annotation returned. Inputs after the
%   second are ignored, and so is LIMIT then.
%
%   Errors:
%     "At least one input argument required."          with no input.
%     "The limit must not be negative."                LIMIT <= -1.
%     "Failure: incorrect annotator number specified"  AN is not open.
%     "End of file"                                    no annotation is left.
%     "Failure: unexpected physical end of file"       the file is cut short.
%     "Unknown error"                                  any other failure (its
%                                                      code is printed first).
%     "Failure: the annotations changed while they were read"
%                                                      a second reading of the
%                                                      counted annotations failed.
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
