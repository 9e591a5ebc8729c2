% VORD_SETCFREQ  Set the counter frequency.
%
%   VORD_setcfreq(FREQ)
%
%   Sets the counter frequency (counter ticks per second) used by counter
%   times ("c..." texts of VORD_strtim) and written by VORD_newheader and
%   VORD_setheader. Any value is taken; 0 or less means "the frame
%   frequency". The next header read replaces it; VORD_wfdbquit resets it
%   (so a record written after VORD_wfdbquit carries no counter frequency of
%   a record read before).
%
%   FREQ is a double; only its first element counts.
%
%   Errors:
%     "One input argument required"  unless exactly one input is given.
%     "FREQ must be numeric."  when FREQ is a cell or struct array.
%     "FREQ must not be empty."  when FREQ is empty.
%
%   See also VORD_getcfreq, VORD_setbasecount.

%!error <One input argument required> VORD_setcfreq()
%!error <One input argument required> VORD_setcfreq(1, 2)
%!error <FREQ must be numeric.> VORD_setcfreq({})

%!test
%! VORD_setcfreq([250 7; 3 4]);
%! assert(VORD_getcfreq(), 250);
%! VORD_wfdbquit();
%! VORD_setsampfreq(100);
%! assert(VORD_getcfreq(), 100);   % reset: the frame frequency again
%! VORD_wfdbquit();
