% The demo (scripts/demo.sh): writes its record, reads it back identical,
% and saves a PNG plot; also for a record given by name.

%!test
%! addpath(fileparts(fileparts(which('fixtures'))));   % octave/, where vord_demo is
%! out = evalc('png = vord_demo();');
%! assert(png, fullfile(pwd, 'vord_demo.png'));
%! assert(! isempty(strfind(out, 'identical to those written')));
%! b = fixtures('read', png);
%! assert(b(1:8), uint8([137 80 78 71 13 10 26 10]));   % PNG signature
%! assert(numel(b) > 10000);
%! S = VORD_isigopen('vord_demo');
%! assert({S.desc}, {'MLII', 'V1'});
%! assert([S.nsamp], [21600 21600]);
%! VORD_annopen('vord_demo', struct('name', 'atr', 'stat', 'WFDB_READ'));
%! A = VORD_getann(0);
%! assert(unique([A.anntyp]), [1 5 8 28]);
%! VORD_wfdbquit();

%!test
%! addpath(fileparts(fileparts(which('fixtures'))));
%! fixtures('fmt16', 'xd16');
%! out = evalc('png = vord_demo(''xd16'', 1);');
%! assert(png, fullfile(pwd, 'xd16.png'));
%! assert(! isempty(strfind(out, '0 annotations')));
%! b = fixtures('read', png);
%! assert(b(1:8), uint8([137 80 78 71 13 10 26 10]));
