% A raise ends the call: no output reaches the caller, also where the module
% had already stored one, and what the library did before the raise stays
% done while a raise before the library call leaves the library untouched.

%!test
%! % VORD_getvec stores its matrix before reading; a failing read raises and
%! % the caller's variable keeps its old value.
%! fixtures('fmt16', 'xr16');
%! VORD_isigopen('xr16');
%! A = 'untouched';
%! err = [];
%! printed = evalc('try A = VORD_getvec(2, 10); catch err; end');
%! assert(A, 'untouched');
%! assert(err.message, 'VORD_getvec: Unexpected Failure');
%! assert(printed, sprintf('Error code: -1\n'));

%!test
%! % A wrong argument is refused before the library is called: the open
%! % record and its position are as they were.
%! X = fixtures('fmt16', 'xr16');
%! VORD_isigopen('xr16');
%! VORD_getvec(2, 2);
%! S = 'untouched';
%! try
%!   S = VORD_isigopen(1);
%! catch err
%! end
%! assert(S, 'untouched');
%! assert(err.message, 'VORD_isigopen: RECORD must be a string.');
%! assert(VORD_getvec(2, 1), X(3, :));

%!test
%! % The reads before a failing one stay done: the position is after them.
%! X = fixtures('fmt16', 'xr16');
%! VORD_isigopen('xr16');
%! VORD_getvec(2, 4);
%! try
%!   VORD_getvec(2, 5);
%! catch
%! end
%! assert(VORD_getvec(2, 2, 0), X(1:2, :));

%!test
%! % VORD_getann raises at the end of the annotations: no struct comes back.
%! fixtures('fmt16', 'xr16');
%! fixtures('atr', 'xr16');
%! VORD_annopen('xr16', struct('name', 'atr', 'stat', 'WFDB_READ'));
%! VORD_getann(0);
%! A = 'untouched';
%! try
%!   A = VORD_getann(0);
%! catch err
%! end
%! assert(A, 'untouched');
%! assert(err.message, 'VORD_getann: End of file');

%!error <VORD_isigopen: Failure: unable to read header file> VORD_isigopen('no_such_record')
%!error <VORD_annopen: Unknown stat> VORD_annopen('xr16', struct('name', 'atr', 'stat', 'WFDB_read'))
