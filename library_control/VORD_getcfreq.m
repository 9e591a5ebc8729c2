% VORD_GETCFREQ  Counter frequency.
%
%   F = VORD_getcfreq()
%
%   F is the counter frequency of the record (from its header or set by
%   VORD_setcfreq); when none is set (0 or less) it is the frame frequency.
%
%   Inputs given are ignored. Nothing is raised.
%
%   See also VORD_setcfreq, VORD_getbasecount.

%!test
%! VORD_setcfreq(1000);
%! assert(VORD_getcfreq(), 1000);
%! assert(VORD_getcfreq(1, 2, 3), 1000);
%! VORD_setcfreq(0);
