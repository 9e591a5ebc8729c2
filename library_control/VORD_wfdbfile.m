% VORD_WFDBFILE  Locate a file of a record through the database path.
%
%   F = VORD_wfdbfile(TYPE, RECORD)
%   F = VORD_wfdbfile(TYPE)
%
%   F is the name under which the library finds the file RECORD.TYPE when
%   searching the WFDB path (see VORD_getwfdb): a folder prefix and the name,
%   or a web address. TYPE is a file type such as 'hea' or an annotator name;
%   an empty TYPE looks for RECORD itself. With one input, TYPE alone is the
%   file looked for. F is empty when nothing is found. A trailing '.hea' of RECORD is
%   ignored. Names containing '..' are never opened.
%
%   Inputs that are not text count as empty text.
%
%   Errors:
%     "One or two arguments required"  with no input or more than two.
%
%   See also VORD_getwfdb.

%!error <One or two arguments required> VORD_wfdbfile()
%!error <One or two arguments required> VORD_wfdbfile('hea', 'r', 'x')

%!test
%! % The current folder is in the WFDB path of the test run.
%! fid = fopen('vordrec.hea', 'w');
%! fprintf(fid, 'vordrec 0\n');
%! fclose(fid);
%! unwind_protect
%!   f = VORD_wfdbfile('hea', 'vordrec');
%!   assert(fileread(f), sprintf('vordrec 0\n'));
%!   assert(f(end-11:end), '/vordrec.hea');
%!   assert(VORD_wfdbfile('hea', 'vordrec.hea'), f);
%!   % The alternate three-letter type.
%!   assert(VORD_wfdbfile('heaxyz', 'vordrec'), f);
%!   % One input: the file name itself.
%!   assert(VORD_wfdbfile('vordrec.hea'), f);
%!   assert(VORD_wfdbfile('hea', 'vord_no_such_record'), '');
%!   % Names with '..' are refused even where the file exists.
%!   mkdir('vordsub');
%!   old = cd('vordsub');
%!   unwind_protect
%!     assert(VORD_wfdbfile('hea', '../vordrec'), '');
%!   unwind_protect_cleanup
%!     cd(old);
%!     rmdir('vordsub');
%!   end_unwind_protect
%! unwind_protect_cleanup
%!   delete('vordrec.hea');
%! end_unwind_protect

%!test
%! % The header of a real record, when the shared records are in the path.
%! if ! isempty(getenv('VORD_SHARED_RECORDS'))
%!   f = VORD_wfdbfile('hea', '100s');
%!   assert(f, fullfile(getenv('VORD_SHARED_RECORDS'), '100s.hea'));
%! end

%!test
%! % Numeric inputs are empty texts; nothing is found.
%! assert(VORD_wfdbfile(1, 2), '');
%! assert(ischar(VORD_wfdbfile([])));
