% VORD_SETWFDB  Set the library's database path.
%
%   vord_setwfdb(PATH)
%
%   Sets the WFDB path (the library's setwfdb) to PATH, a text of folders
%   and URLs; VORD_getwfdb gives it back. vord_read and
%   vord_read_annotations use it to read a record named by its path from
%   its folder, and set the caller's path again afterwards.
%
%   See also VORD_getwfdb, vord_read.

%!test
%! old = VORD_getwfdb();
%! mkdir('elsewhere');
%! vord_setwfdb(fullfile(pwd, 'elsewhere'));
%! assert(VORD_getwfdb(), fullfile(pwd, 'elsewhere'));
%! vord_setwfdb(old);
%! assert(VORD_getwfdb(), old);

%!error <PATH must be a text>
%! vord_setwfdb(3);
