% VORD_WFDBVERBOSE  Let the library print its messages again.
%
%   VORD_wfdbverbose()
%
%   Undoes VORD_wfdbquiet: messages are printed to standard error again
%   (printing is the library's initial setting).
%
%   Inputs given are ignored; nothing is returned and nothing is raised.
%
%   See also VORD_wfdbquiet, VORD_wfdberror.

%!test
%! VORD_wfdbquiet();
%! VORD_wfdbverbose('ignored', 7);
