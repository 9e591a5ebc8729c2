% VORD_ISIGSETTIME  Position every input signal at a sample number.
%
%   VORD_isigsettime(TIME)
%
%   Makes the next VORD_getvec or VORD_getframe read start at sample TIME
%   (truncated toward zero) for every open input signal.
%
%   Errors:
%     'One input argument required'            not exactly one input
%     'Failure: EOF reached or improper seek'  TIME lies beyond the data
%     'Unknown error code'                     any other failure
%
%   See also VORD_isgsettime, VORD_getvec, VORD_isigopen.

%!error <One input argument required> VORD_isigsettime()
%!error <One input argument required> VORD_isigsettime(1, 2)
%!test
%! S = VORD_isigopen('100s');
%! VORD_isigsettime(100.9);
%! A = VORD_getvec(2, 1);
%! assert(A, VORD_getvec(2, 1, 100));
%! VORD_wfdbquit();
