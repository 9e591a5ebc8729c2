% VORD_ISGSETTIME  Position the signals of one signal group.
%
%   VORD_isgsettime(GROUP, TIME)
%
%   Makes the next read of signal group GROUP (counted from 1: the group
%   field of the VORD_isigopen struct plus 1) start at sample TIME.
%
%   Errors:
%     'Two inputs required'                                not exactly two inputs
%     'Failure: incorrect signal group number specified'   no such open group
%     'Failure: EOF reached or improper seek'              TIME lies beyond the data
%     'Unknown error'                                      any other failure
%
%   See also VORD_isigsettime, VORD_getvec, VORD_isigopen.

%!error <Two inputs required> VORD_isgsettime(1)
%!error <Two inputs required> VORD_isgsettime(1, 2, 3)
%!test
%! S = VORD_isigopen('100s');
%! VORD_isgsettime(1, 5);
%! assert(VORD_getvec(2, 1), VORD_getvec(2, 1, 5));
%! VORD_wfdbquit();
%!error <Failure: incorrect signal group number specified> VORD_isgsettime(7, 0)
