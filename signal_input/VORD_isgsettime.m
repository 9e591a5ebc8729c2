% VORD_ISGSETTIME  Position the signals of one signal group.
%
%   VORD_isgsettime(GROUP, TIME)
%
%   Makes the next read of signal group GROUP (counted from 1: the group
%   field of the VORD_isigopen struct plus 1) start at sample TIME
%   (truncated toward zero; 64-bit, as in VORD_isigsettime).
%
%   Errors:
%     'Two inputs required'                                not exactly two inputs
%     'Failure: incorrect signal group number specified'   no such open group
%     'Failure: EOF reached or improper seek'              TIME lies beyond the data
%     'Unknown error'                                      any other failure
%     'TIME is out of range: ...'                          NaN, Inf or 2^63 or more
%     'GROUP must be numeric.', 'TIME must be numeric.' (and '... must not be
%     empty.', '... must not be sparse.')                  checked before the library is called
%
%   See also VORD_isigsettime, VORD_getvec, VORD_isigopen.

%!function X = write_record(name)
%!  % Two signals, six frames, format 16 at 100 Hz, written byte by byte.
%!  X = [10 -1; -20 0; 300 1; -4000 2; 32767 -32767; 7 1000];
%!  f = fopen([name '.dat'], 'w');
%!  fwrite(f, X.', 'int16', 0, 'ieee-le');
%!  fclose(f);
%!  f = fopen([name '.hea'], 'w');
%!  fprintf(f, '%s 2 100 6\r\n%s.dat 16 200 16 0 10\r\n%s.dat 16 200 16 0 -1\r\n', name, name, name);
%!  fclose(f);
%!endfunction
%!error <Two inputs required> VORD_isgsettime(1)
%!error <Two inputs required> VORD_isgsettime(1, 2, 3)
%!error <GROUP must be numeric.> VORD_isgsettime({1}, 2)
%!test
%! X = write_record('sg');
%! S = VORD_isigopen('sg');
%! VORD_isgsettime(S(1).group + 1, 3);
%! assert(VORD_getvec(2, 1), X(4, :));
%! VORD_wfdbquit();
%!error <Failure: incorrect signal group number specified> VORD_isgsettime(7, 0)
