% VORD_PUTANN  Write annotations to an output annotator.
%
%   VORD_putann(AN, A)
%
%   Writes the elements of the annotation struct array A (any shape, taken
%   column by column; fields time, anntyp, subtyp, chan, num and aux, found by
%   name in any order) to output annotator AN, opened by VORD_annopen. time is
%   truncated toward zero and must lie in the signed 32-bit range; anntyp is
%   truncated toward zero and must be a code the annotation file can store,
%   0 to 58 (59 to 63 are the MIT format's own control words); subtyp, chan
%   and num are stored as bytes (-1 gives 255, 300 gives 44; values beyond 16
%   bits give 0). aux is a text without NUL characters, or empty (any empty
%   array writes no text). Nothing is returned.
%
%   Every element is checked before the first is written: a refused element
%   leaves the file as it was. The first element the library does not write
%   is raised ("Failure: annotation K not written: <message>"); the elements
%   before it are written, those after it are not tried. The library buffers
%   annotations: a failure to put them on the disk is raised by the call
%   that meets it, or else at the latest by the next VORD_oannclose,
%   VORD_wfdbflush or VORD_wfdbquit, naming the file.
%
%   After a write to the annotator's file has failed, nothing more is written
%   to it (annotations after the lost piece would read back at wrong times):
%   every later VORD_putann on that annotator raises "Failure: annotation 1
%   not written: ...", and the file keeps the annotations that reached it
%   before the failure (a reader meets its end as an error). A file written
%   out of order that lost a piece is not sorted when it is closed.
%
%   Errors:
%     "Two inputs required."                 unless called with two inputs.
%     "The annotations must be a struct array."
%     "The annotations has no field '...'."  a field is missing (A has
%                                            elements).
%     "The aux text of element K is longer than 254 characters."
%     "Field 'time' of element K of the annotations must be a time from
%      -2147483648 to 2147483647."          (NaN, infinities included)
%     "Field 'anntyp' of element K of the annotations must be a code from 0
%      to 58."
%     "Field 'aux' of element K of the annotations must be a text."
%     "Field 'aux' of element K of the annotations contains a NUL character."
%     "Field '...' of element K of the annotations holds no value." (or a
%   message that names the field) when a numeric field holds no number.
%   These are raised before anything is written.
%     "Failure: annotation K not written: <message>"  the library refused
%                                            element K (elements before it
%                                            are written).
%
%   See also VORD_annopen, VORD_getann, VORD_oannclose.

%!error <Two inputs required.> VORD_putann(0)
%!error <Two inputs required.> VORD_putann(0, struct(), 1)
%!error <must be a struct array> VORD_putann(0, 5)
%!error <has no field 'aux'> VORD_putann(0, struct('time', 1, 'anntyp', 1, 'subtyp', 0, 'chan', 0, 'num', 0))
%!error <must be a code from 0 to 58> VORD_putann(0, struct('time', 1, 'anntyp', 59, 'subtyp', 0, 'chan', 0, 'num', 0, 'aux', ''))
%!error <must be a time from> VORD_putann(0, struct('time', NaN, 'anntyp', 1, 'subtyp', 0, 'chan', 0, 'num', 0, 'aux', ''))
%!error <must be a text> VORD_putann(0, struct('time', 1, 'anntyp', 1, 'subtyp', 0, 'chan', 0, 'num', 0, 'aux', {{'x'}}))
%!error <longer than 254 characters> VORD_putann(0, struct('time', 1, 'anntyp', 1, 'subtyp', 0, 'chan', 0, 'num', 0, 'aux', repmat('x', 1, 255)))

%!test
%! VORD_annopen('vord_pa', struct('name', 'a', 'stat', 'WFDB_WRITE'));
%! % Fields in another order; a 2-by-2 array goes column by column.
%! s = struct('aux', {'abc', ''; '', ''}, 'num', 0, 'chan', {-1, 0; 0, 0}, 'subtyp', 0, ...
%!            'anntyp', 1.9, 'time', {10.7, 30; 20, 40});
%! VORD_putann(0, s);
%! VORD_putann(0, struct('time', {}, 'anntyp', {}, 'subtyp', {}, 'chan', {}, 'num', {}, 'aux', {}));
%! VORD_putann(0, struct([]));
%! VORD_oannclose(0);
%! VORD_annopen('vord_pa', struct('name', 'a', 'stat', 'WFDB_READ'));
%! a = VORD_getann(0);
%! assert([a.time], [10 20 30 40]);
%! assert([a.anntyp], [1 1 1 1]);
%! assert(a(1).chan, -1);
%! assert(a(1).aux, 'abc');
%! VORD_iannclose(0);
%! delete('vord_pa.a');
