% VORD_SETGVMODE  Select low- or high-resolution sample reading.
%
%   VORD_setgvmode(MODE)
%
%   MODE is 'WFDB_LOWRES' (one value per signal per frame, the mean of a
%   signal's samples in the frame) or 'WFDB_HIGHRES' (one vector per sample of
%   the fastest signal, slower signals held). Exact text: case and length
%   count. Select it before VORD_isigopen; it also decides the unit of times.
%
%   Errors:
%     'One input required'                not exactly one input
%     'MODE must be a string'             MODE is not a char array
%     'Use WFDB_LOWRES or WFDB_HIGHRES'   any other text (printed first as
%                                         "MODE: <text> unknown.")
%
%   See also VORD_getvec, VORD_getspf, VORD_sampfreq.

%!error <One input required> VORD_setgvmode()
%!error <MODE must be a string> VORD_setgvmode(1)
%!error <Use WFDB_LOWRES or WFDB_HIGHRES> VORD_setgvmode('wfdb_lowres')
%!error <Use WFDB_LOWRES or WFDB_HIGHRES> VORD_setgvmode('WFDB_LOWRES ')
%!test
%! VORD_setgvmode('WFDB_HIGHRES');
%! VORD_setgvmode('WFDB_LOWRES');
