% VORD_CLEAR_BASETIME  Set the library's base time and date to none.
%
%   vord_clear_basetime()
%
%   The library keeps the base time of the first record it read until
%   VORD_wfdbquit; a record without base time needs it cleared before its
%   time-of-day texts are read or its header is written. The library's
%   messages stay as the caller set them (VORD_wfdbquiet, VORD_wfdbverbose).
%   The writers and vord_read use it.
%
%   See also VORD_setbasetime, vord_libstate.

%!test
%! VORD_setbasetime('10:20:30 02/03/2004');
%! assert(! isempty(strfind(VORD_mstimstr(0), '[10:20:30')));
%! vord_clear_basetime();
%! assert(isempty(strfind(VORD_mstimstr(0), '[')), VORD_mstimstr(0));
%! vord_clear_basetime();   % nothing set: nothing happens
%! assert(isempty(strfind(VORD_mstimstr(0), '[')));

%!error <takes no arguments>
%! vord_clear_basetime(1);
