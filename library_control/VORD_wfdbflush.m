% VORD_WFDBFLUSH  Write out everything the library holds in its output buffers.
%
%   VORD_wfdbflush()
%
%   Writes buffered output samples and annotations to their files without
%   closing them; writing can continue afterwards.
%
%   Inputs given are ignored; nothing is returned and nothing is raised.
%
%   See also VORD_wfdbquit, VORD_putvec, VORD_putann.

%!test
%! VORD_wfdbflush();
%! VORD_wfdbflush(1, 'x');
