% Real records (../shared/records, when present): what the modules read
% equals what an independent decoding of the files' bytes here gives.

%!function X = decode_212(file, nsig)
%!  % Format 212: each 3 bytes hold two 12-bit two's complement samples.
%!  f = fopen(file, 'r');
%!  b = double(fread(f, Inf, 'uint8=>uint8'));
%!  fclose(f);
%!  b = reshape(b(1:3 * floor(numel(b) / 3)), 3, []);
%!  s = [b(1, :) + 256 * mod(b(2, :), 16); b(3, :) + 256 * floor(b(2, :) / 16)];
%!  s(s >= 2048) -= 4096;
%!  X = reshape(s, nsig, []).';
%!endfunction

%!function [t, code] = decode_mit(file)
%!  % MIT annotation words: code (6 bits) and time step (10 bits); SKIP
%!  % (59) carries a 32-bit step, AUX (63) a text; NUM, SUB, CHN (60-62)
%!  % change no time or code.
%!  f = fopen(file, 'r');
%!  b = double(fread(f, Inf, 'uint8=>uint8')).';
%!  fclose(f);
%!  t = [];
%!  code = [];
%!  now = 0;
%!  i = 1;
%!  while i + 1 <= numel(b)
%!    w = b(i) + 256 * b(i + 1);
%!    a = floor(w / 1024);
%!    d = mod(w, 1024);
%!    i += 2;
%!    if a == 0 && d == 0
%!      break;
%!    elseif a == 59
%!      step = (b(i) + 256 * b(i + 1)) * 65536 + b(i + 2) + 256 * b(i + 3);
%!      if step >= 2^31
%!        step -= 2^32;
%!      end
%!      now += step;
%!      i += 4;
%!    elseif a == 63
%!      i += d + mod(d, 2);
%!    elseif a < 59
%!      now += d;
%!      t(end + 1) = now;
%!      code(end + 1) = a;
%!    end
%!  end
%!endfunction

%!testif ; ! isempty (getenv ('VORD_SHARED_RECORDS'))
%! VORD_wfdbquit();
%! records = getenv('VORD_SHARED_RECORDS');
%! S = VORD_isigopen('100s');
%! assert(size(S), [2 1]);
%! assert({S.fname}, {'100s.dat', '100s.dat'});
%! assert({S.desc}, {'MLII', 'V5'});
%! assert([S.gain; S.initval; S.fmt; S.adcres; S.adczero; S.nsamp; S.cksum], ...
%!        [200 200; 995 1011; 212 212; 11 11; 1024 1024; 21600 21600; 21537 -3962]);
%! X = VORD_getvec(2);
%! assert(X, decode_212(fullfile(records, '100s.dat'), 2));
%! assert(VORD_aduphys(0, X(1:5, 1)), (X(1:5, 1) - 1024) / 200, 1e-12);

%!testif ; ! isempty (getenv ('VORD_SHARED_RECORDS'))
%! VORD_wfdbquit();
%! records = getenv('VORD_SHARED_RECORDS');
%! [t, code] = decode_mit(fullfile(records, '100s.atr'));
%! VORD_isigopen('100s');
%! VORD_annopen('100s', struct('name', 'atr', 'stat', 'WFDB_READ'));
%! A = VORD_getann(0);
%! assert([A.time], t);
%! assert([A.anntyp], code);
%! labels = VORD_annstr([A.anntyp]);
%! assert(labels(code == 1), repmat({'N'}, sum(code == 1), 1));

%!testif ; ! isempty (getenv ('VORD_SHARED_RECORDS'))
%! % Multi-segment record multi: 100s, a null segment of 1800 samples (no
%! % data: every sample invalid), 100s again; read straight through and
%! % positioned into the third segment.
%! VORD_wfdbquit();
%! X = decode_212(fullfile(getenv('VORD_SHARED_RECORDS'), '100s.dat'), 2);
%! S = VORD_isigopen('multi');
%! assert(numel(S), 2);
%! A = VORD_getvec(2, 45000);
%! assert(A(1:21600, :), X);
%! assert(all(A(21601:23400, :)(:) == -32768));
%! assert(A(23401:45000, :), X);
%! VORD_isigsettime(23400 + 5);
%! assert(VORD_getvec(2, 3), X(6:8, :));
%! VORD_wfdbquit();

%!testif ; ! isempty (getenv ('VORD_SHARED_RECORDS'))
%! % Annotation counts as the reference library gives them (records'
%! % SOURCES.md): 100.atr 2274 with one aux text; 12726.anI 22, all with
%! % aux, on channel 255 (-1 as a signed byte).
%! VORD_wfdbquit();
%! VORD_annopen('100', struct('name', 'atr', 'stat', 'WFDB_READ'));
%! A = VORD_getann(0);
%! assert(numel(A), 2274);
%! assert(sum(! cellfun(@isempty, {A.aux})), 1);
%! assert(A(1).aux, '(N');
%! VORD_annopen('12726', struct('name', 'anI', 'stat', 'WFDB_READ'));
%! B = VORD_getann(0);
%! assert(numel(B), 22);
%! assert(all(! cellfun(@isempty, {B.aux})));
%! assert(unique([B.chan]), -1);
%! VORD_wfdbquit();
