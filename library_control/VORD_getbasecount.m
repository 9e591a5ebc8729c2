% VORD_GETBASECOUNT  Counter value at sample 0.
%
%   C = VORD_getbasecount()
%
%   C is the base counter value of the record (from its header or set by
%   VORD_setbasecount).
%
%   Inputs given are ignored. Nothing is raised.
%
%   See also VORD_setbasecount, VORD_getcfreq.

%!test
%! VORD_setbasecount(-3.5);
%! assert(VORD_getbasecount(), -3.5);
%! assert(VORD_getbasecount('x'), -3.5);
%! VORD_setbasecount(0);
