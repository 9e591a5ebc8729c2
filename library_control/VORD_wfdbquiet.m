% VORD_WFDBQUIET  Stop the library from printing its messages.
%
%   VORD_wfdbquiet()
%
%   Messages are no longer printed to standard error; the last one is still
%   kept and VORD_wfdberror returns it. VORD_wfdbquit does not undo this;
%   VORD_wfdbverbose does.
%
%   Inputs given are ignored; nothing is returned and nothing is raised.
%
%   See also VORD_wfdbverbose, VORD_wfdberror.

%!test
%! VORD_wfdbquiet();
%! VORD_wfdbquit();
%! try
%!   VORD_isigopen('vord_quiet_no_such_record');
%! catch
%! end
%! % Not printed, still kept.
%! assert(VORD_wfdberror(), sprintf("init: can't open header for record vord_quiet_no_such_record\n"));
%! VORD_wfdbverbose();

%!test
%! VORD_wfdbquiet(1, 2, 3);
%! VORD_wfdbverbose();
