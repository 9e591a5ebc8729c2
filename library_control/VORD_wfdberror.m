% VORD_WFDBERROR  The library's last message.
%
%   MSG = VORD_wfdberror()
%
%   MSG is the text of the last message the library produced, exactly as it
%   was printed (with its final newline), also when messages are not printed
%   (VORD_wfdbquiet). Before any message it is the library's version line,
%   "WFDB library version <version> (<build date>).". Messages are never
%   cleared, not even by VORD_wfdbquit.
%
%   Inputs given are ignored. Nothing is raised.
%
%   See also VORD_wfdbquiet, VORD_wfdbverbose.

%!test
%! msg = VORD_wfdberror();
%! assert(ischar(msg));
%! assert(msg(end), sprintf("\n"));

%!test
%! VORD_wfdbquiet();
%! try
%!   VORD_isigopen('vord_error_no_such_record');
%! catch
%! end
%! VORD_wfdbverbose();
%! assert(VORD_wfdberror(1, 'x'), sprintf("init: can't open header for record vord_error_no_such_record\n"));
