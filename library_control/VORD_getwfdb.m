% VORD_GETWFDB  The library's database path.
%
%   P = VORD_getwfdb()
%
%   P is the WFDB path: the list of folders and web addresses (separated by
%   spaces, ';' or ':') that the library searches for records. It is taken
%   from the WFDB environment variable when the library first needs it
%   (a value "@file" stands for the contents of that file), else the
%   library's default path.
%
%   Inputs given are ignored. Nothing is raised.
%
%   See also VORD_wfdbfile.

%!test
%! p = VORD_getwfdb();
%! assert(ischar(p));
%! assert(VORD_getwfdb(1, 'x'), p);
