% VORD_ANNOTATORS  Numbers of open input and output annotators.
%
%   N = vord_annotators()
%
%   N is [INPUTS OUTPUTS]: how many input and output annotators are open.
%   They are also the annotator numbers that the next annotator of each
%   kind gets when it is opened with VORD_annopen and a record name that
%   begins with '+' (which keeps the open ones), so the high-level
%   functions (vord_read_annotations, vord_write_annotations) open theirs
%   beside the caller's without closing them. Over a WFDB library that
%   cannot tell, N is [-1 -1].
%
%   Inputs given are ignored; nothing is raised.
%
%   See also VORD_annopen, vord_read_annotations, vord_write_annotations.

%!test
%! % First of all, before any other module has loaded the library: the
%! % module loads it itself.
%! assert(vord_annotators(), [0 0]);
%! f = fopen('an.a', 'w'); fwrite(f, [1 4 2 20 0 0], 'uint8'); fclose(f);   % N at 1, V at 3
%! VORD_wfdbquit();
%! VORD_annopen('an', struct('name', {'a', 'o1', 'a', 'o2'}, ...
%!              'stat', {'WFDB_READ', 'WFDB_WRITE', 'WFDB_READ', 'WFDB_WRITE'}));
%! assert(vord_annotators(), [2 2]);
%! VORD_annopen('+an', struct('name', 'o3', 'stat', 'WFDB_WRITE'));
%! assert(vord_annotators('ignored'), [2 3]);
%! VORD_iannclose(0);
%! VORD_oannclose(2);
%! assert(vord_annotators(), [1 2]);
%! VORD_wfdbquit();
%! assert(vord_annotators(), [0 0]);
