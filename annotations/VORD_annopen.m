% VORD_ANNOPEN  Open the annotators of a record for reading or writing.
%
%   VORD_annopen(RECORD, ANNINFO)
%
%   RECORD is the record name (text). ANNINFO is a struct array with the
%   fields name (the annotator name, the file suffix, e.g. 'atr') and stat,
%   one of 'WFDB_READ', 'WFDB_WRITE', 'WFDB_AHA_READ' or 'WFDB_AHA_WRITE'
%   (exact, case-sensitive). Its elements are taken column by column; further
%   fields are ignored. Annotators already open are closed first, unless
%   RECORD starts with '+'. Input annotators are numbered 0, 1, ... in the
%   order given, output annotators 0, 1, ... on their own; VORD_getann,
%   VORD_putann, VORD_iannclose and VORD_oannclose take these numbers.
%   An ANNINFO without elements (struct([]) included) opens nothing and
%   closes every open annotator. Nothing is returned.
%
%   Errors:
%     "Two inputs required."                     unless called with two inputs.
%     "RECORD must be a string."                 RECORD is not text.
%     "ANNINFO must be a structure."             ANNINFO is not a struct array.
%     "ANNINFO has no field 'name'." (or 'stat') a field is missing (when
%                                                ANNINFO has elements).
%     "Field 'name' of element K of ANNINFO holds no value." (or 'stat')
%     "Unknown stat"                             a stat is none of the four names
%                                                (the stat text is printed first);
%                                                nothing is opened then.
%     "Failure: unable to open input annotation file"
%     "Failure: unable to open output annotation file"
%     "Failure: illegal stat specified for annotation file"
%     "Failure. Unknown error."
%
%   See also VORD_getann, VORD_putann, VORD_iannclose, VORD_oannclose.

%!error <Two inputs required.> VORD_annopen('r')
%!error <Two inputs required.> VORD_annopen('r', struct('name', 'a', 'stat', 'WFDB_READ'), 1)
%!error <RECORD must be a string.> VORD_annopen(5, 7)
%!error <ANNINFO must be a structure.> VORD_annopen('r', 7)
%!error <ANNINFO has no field 'stat'.> VORD_annopen('r', struct('name', 'a'))
%!error <Unknown stat> VORD_annopen('r', struct('name', 'a', 'stat', 'wfdb_read'))
%!error <Unknown stat> VORD_annopen('r', struct('name', 'a', 'stat', 'WFDB_READ '))
%!error <Unknown stat> VORD_annopen('r', struct('name', 'a', 'stat', 'WFDB_REA'))
%!error <Unknown stat> VORD_annopen('r', struct('name', 'a', 'stat', 1))
%!error <Failure: unable to open input annotation file> VORD_annopen('vord_none', struct('name', 'atr', 'stat', 'WFDB_READ'))
%!error <Failure: unable to open output annotation file> VORD_annopen('vord_w', struct('name', 'a.b', 'stat', 'WFDB_WRITE'))

%!test
%! % Write two annotations, then read them back.
%! VORD_annopen('vord_ao', struct('name', 'tst', 'stat', 'WFDB_WRITE'));
%! VORD_putann(0, struct('time', {5, 9}, 'anntyp', 1, 'subtyp', 0, 'chan', 0, 'num', 0, 'aux', ''));
%! VORD_oannclose(0);
%! VORD_annopen('vord_ao', struct('name', 'tst', 'stat', 'WFDB_READ'));
%! a = VORD_getann(0);
%! assert([a.time], [5 9]);
%! VORD_iannclose(0);
%! delete('vord_ao.tst');

%!test
%! % struct([]) closes every annotator.
%! VORD_annopen('vord_ae', struct('name', 'e', 'stat', 'WFDB_WRITE'));
%! VORD_putann(0, struct('time', 1, 'anntyp', 1, 'subtyp', 0, 'chan', 0, 'num', 0, 'aux', ''));
%! VORD_annopen('vord_ae', struct([]));
%! VORD_annopen('vord_ae', struct('name', 'e', 'stat', 'WFDB_READ'));
%! assert(VORD_getann(0).time, 1);
%! VORD_annopen('vord_ae', struct([]));
%! delete('vord_ae.e');

%!test
%! % A third element with a bad stat: nothing opened, the others included.
%! s = struct('name', {'x', 'y', 'z'}, 'stat', {'WFDB_WRITE', 'WFDB_WRITE', 'bad'});
%! try
%!   VORD_annopen('vord_ao3', s);
%! catch err
%!   assert(regexp(err.message, 'Unknown stat$', 'once') > 0);
%! end
%! assert(exist('vord_ao3.x', 'file'), 0);

%!test
%! if ! isempty(getenv('VORD_SHARED_RECORDS'))
%!   VORD_annopen('100', struct('name', 'atr', 'stat', 'WFDB_READ'));
%!   a = VORD_getann(0);
%!   assert(numel(a), 2274);
%!   assert([a(1).time a(1).anntyp], [18 28]);
%!   assert(a(1).aux, '(N');
%!   assert([a(2).time a(2).anntyp], [77 1]);
%!   VORD_iannclose(0);
%! end
