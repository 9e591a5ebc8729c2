% VORD_ISIGSETTIME  Position every input signal at a sample number.
%
%   VORD_isigsettime(TIME)
%
%   Makes the next VORD_getvec or VORD_getframe read start at sample TIME
%   (truncated toward zero; times have 64 bits, so samples at and beyond
%   2^31 are reached as given) for every open input signal. A TIME beyond the
%   length of a multi-segment record raises and moves nothing: the next
%   read gives the vector that would have come next.
%
%   Errors:
%     'One input argument required'            not exactly one input
%     'Failure: EOF reached or improper seek'  TIME lies beyond the data
%     'Unknown error code'                     any other failure
%     'TIME is out of range: ...'              NaN, Inf or 2^63 or more: no
%                                              sample number (before the library is called)
%     'TIME must be numeric.', 'TIME must not be empty.', 'TIME must not be
%     sparse.'                                 checked before the library is called
%
%   See also VORD_isgsettime, VORD_getvec, VORD_isigopen.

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
%!error <One input argument required> VORD_isigsettime()
%!error <One input argument required> VORD_isigsettime(1, 2)
%!error <TIME must not be empty.> VORD_isigsettime([])
%!error <TIME is out of range> VORD_isigsettime(NaN)
%!test
%! X = write_record('st');
%! S = VORD_isigopen('st');
%! VORD_isigsettime(4.9);
%! assert(VORD_getvec(2, 1), X(5, :));
%! VORD_wfdbquit();
%!error <Failure: EOF reached or improper seek>
%! write_record('st');
%! S = VORD_isigopen('st');
%! VORD_isigsettime(100000);
