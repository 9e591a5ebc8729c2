% VORD_SETBASECOUNT  Set the counter value at sample 0.
%
%   VORD_setbasecount(COUNT)
%
%   Sets the base counter value used by counter times and written into
%   headers. VORD_wfdbquit keeps it; the next header read replaces it.
%
%   COUNT is a double, passed unchanged; only its first element counts.
%
%   Errors:
%     "One input argument required"  unless exactly one input is given.
%     "COUNT must be numeric."  when COUNT is a cell or struct array.
%     "COUNT must not be empty."  when COUNT is empty.
%
%   See also VORD_getbasecount, VORD_setcfreq.

%!error <One input argument required> VORD_setbasecount()
%!error <One input argument required> VORD_setbasecount(1, 2)
%!error <COUNT must not be empty.> VORD_setbasecount(zeros(0, 3))

%!test
%! VORD_setbasecount(0.25);
%! assert(VORD_getbasecount(), 0.25);
%! VORD_setbasecount(0);
