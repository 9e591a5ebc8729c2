% Cross-module tests: every module works on the one library instance, so what
% one module leaves there (open signals, positions, open annotators, output
% files) is what the next one finds. Records are written byte by byte by
% fixtures.m, or by the writing modules and then checked byte by byte.

%!test
%! % Signals opened by VORD_isigopen are read by VORD_getvec.
%! X = fixtures('fmt16', 'xc16');
%! S = VORD_isigopen('xc16');
%! assert(size(S), [2 1]);
%! assert({S.fname}, {'xc16.dat', 'xc16.dat'});
%! assert({S.desc}, {'lead I', 'lead II'});
%! assert({S.units}, {'mV', 'uV'});
%! assert([S.gain], [200 100]);
%! assert([S.baseline], [0 -10]);
%! assert([S.nsamp], [6 6]);
%! assert([S.cksum], fixtures('checksums', X));
%! assert(VORD_getvec(2), X);

%!test
%! % The position left by one read is where the next module call goes on.
%! X = fixtures('fmt16', 'xc16');
%! VORD_isigopen('xc16');
%! assert(VORD_getvec(2, 2), X(1:2, :));
%! assert(VORD_getvec(2, 3), X(3:5, :));
%! assert(VORD_getvec(2, 2, 1), X(2:3, :));

%!test
%! % VORD_aduphys converts with the gain and baseline of the record open.
%! X = fixtures('fmt16', 'xc16');
%! VORD_isigopen('xc16');
%! assert(VORD_aduphys(0, X(:, 1)), X(:, 1) / 200, 1e-12);
%! assert(VORD_aduphys(1, X(:, 2)), (X(:, 2) + 10) / 100, 1e-12);

%!test
%! % Annotators opened by VORD_annopen are read by VORD_getann; their codes
%! % become labels through VORD_annstr.
%! fixtures('fmt16', 'xc16');
%! T = fixtures('atr', 'xc16');
%! VORD_annopen('xc16', struct('name', 'atr', 'stat', 'WFDB_READ'));
%! A = VORD_getann(0);
%! assert(size(A), [3 1]);
%! assert([A.time], T);
%! assert([A.anntyp], [1 5 1]);
%! assert(VORD_annstr([A.anntyp]), {'N'; 'V'; 'N'});

%!test
%! % Output opened by VORD_osigfopen, written by VORD_putvec, described by
%! % VORD_newheader (at the frequency VORD_setsampfreq set) and closed by VORD_wfdbquit: exact format 16 bytes, and
%! % VORD_isigopen and VORD_getvec read the same samples back.
%! X = [5 -5; 1000 -1000; 32767 -32767; 0 1];
%! s = struct('fname', 'xw16.dat', 'desc', {'a', 'b'}, 'units', 'mV', 'gain', 200, ...
%!            'initval', 0, 'group', 0, 'fmt', 16, 'spf', 1, 'bsize', 0, ...
%!            'adcres', 16, 'adczero', 0, 'baseline', 0);
%! VORD_setsampfreq(100);
%! VORD_osigfopen(s);
%! VORD_putvec(X);
%! VORD_newheader('xw16');
%! VORD_wfdbquit();
%! assert(fixtures('read', 'xw16.dat'), fixtures('int16le', X));
%! S = VORD_isigopen('xw16');
%! assert({S.desc}, {'a', 'b'});
%! assert([S.nsamp], [4 4]);
%! assert([S.initval], X(1, :));
%! assert([S.cksum], fixtures('checksums', X));
%! assert(VORD_getvec(2), X);

%!test
%! % Annotations written by VORD_putann to an annotator of VORD_annopen are in
%! % the file, word by word, once VORD_wfdbquit closed it, and VORD_getann
%! % reads them back. Written in a fresh Octave: no annotation frequency set
%! % by an earlier test adds a prologue there.
%! out = fixtures('child', [ ...
%!   "A = struct('time', {0, 10, 2000}, 'anntyp', {1, 28, 5}, 'subtyp', 0, " ...
%!   "'chan', {0, 0, 1}, 'num', 0, 'aux', {'', '(AFIB', ''});\n" ...
%!   "VORD_annopen('xw16', struct('name', 'tst', 'stat', 'WFDB_WRITE'));\n" ...
%!   "VORD_putann(0, A);\n" ...
%!   "VORD_wfdbquit();\n"]);
%! assert(out, '');
%! % N@0; RHYTHM@10 with its aux (the module's length byte counts the NUL: 6);
%! % SKIP 1990, then PVC; CHN 1; end word.
%! expected = uint8([0 4,  10 112,  6 252 double('(AFIB') 0,  0 236 0 0 198 7,  0 20,  1 248,  0 0]);
%! assert(fixtures('read', 'xw16.tst'), expected);
%! VORD_annopen('xw16', struct('name', 'tst', 'stat', 'WFDB_READ'));
%! B = VORD_getann(0);
%! assert([B.time], [0 10 2000]);
%! assert([B.anntyp], [1 28 5]);
%! assert([B.chan], [0 0 1]);
%! assert({B.aux}, {'', '(AFIB', ''});

%!test
%! % VORD_wfdbquit closes what other modules opened.
%! fixtures('fmt16', 'xc16');
%! fixtures('atr', 'xc16');
%! VORD_annopen('xc16', struct('name', 'atr', 'stat', 'WFDB_READ'));
%! VORD_wfdbquit();
%! A = 0;
%! try
%!   A = VORD_getann(0);
%! catch err
%! end
%! assert(A, 0);
%! assert(err.message, 'VORD_getann: Failure: incorrect annotator number specified');

%!test
%! % A signal description struct from VORD_isigopen, edited in Octave, is a
%! % header for VORD_setheader: the new header describes the same signal file
%! % and reads back with the edit.
%! X = fixtures('fmt16', 'xc16');
%! S = VORD_isigopen('xc16');
%! S(1).desc = 'edited lead';
%! S(2).units = 'mV';
%! VORD_setheader('xc16e', S, 2);
%! VORD_wfdbquit();
%! ck = fixtures('checksums', X);
%! expected = sprintf(['xc16e 2 100 6\r\n' ...
%!                     'xc16.dat 16 200/mV 16 0 10 %d 0 edited lead\r\n' ...
%!                     'xc16.dat 16 100(-10)/mV 16 0 -1 %d 0 lead II\r\n'], ck(1), ck(2));
%! assert(char(fixtures('read', 'xc16e.hea')), expected);
%! T = VORD_isigopen('xc16e');
%! assert({T.desc}, {'edited lead', 'lead II'});
%! assert({T.units}, {'mV', 'mV'});
%! assert(VORD_getvec(2), X);

%!test
%! % An annotation struct from VORD_getann goes back out through VORD_putann
%! % unchanged: the copy has the bytes of the original file.
%! fixtures('fmt16', 'xc16');
%! fixtures('atr', 'xc16');
%! VORD_isigopen('xc16');
%! VORD_annopen('xc16', struct('name', 'atr', 'stat', 'WFDB_READ'));
%! A = VORD_getann(0);
%! VORD_annopen('xc16', struct('name', 'cpy', 'stat', 'WFDB_WRITE'));
%! VORD_putann(0, A);
%! VORD_wfdbquit();
%! assert(fixtures('read', 'xc16.cpy'), fixtures('read', 'xc16.atr'));

%!test
%! % VORD_wfdbquiet silences the library's messages for every module called
%! % after it, VORD_wfdbverbose lets them through again; VORD_wfdberror has
%! % the latest one either way. Run in a fresh Octave to see its stderr.
%! out = fixtures('child', [ ...
%!   "VORD_wfdbquiet();\n" ...
%!   "try, VORD_isigopen('xq_silent'); end\n" ...
%!   "printf('stored: %s', VORD_wfdberror());\n" ...
%!   "VORD_wfdbverbose();\n" ...
%!   "try, VORD_annopen('xq_loud', struct('name', 'atr', 'stat', 'WFDB_READ')); end\n"]);
%! assert(out, ["stored: init: can't open header for record xq_silent\n" ...
%!              "annopen: can't read annotator atr for record xq_loud\n"]);

%!test
%! % The base time of VORD_setbasetime and the frequency of VORD_setsampfreq
%! % are in the header VORD_newheader writes; VORD_putinfo adds info strings
%! % to it, and VORD_getinfo and VORD_sampfreq read them back.
%! X = [1 2; 3 4];
%! VORD_setcfreq(0);   % the counter frequency of a record read earlier survives wfdbquit
%! VORD_setsampfreq(250);
%! VORD_setbasetime('12:34:56 01/02/2003');
%! VORD_osigfopen(struct('fname', 'xi16.dat', 'desc', 'ecg', 'units', 'mV', 'gain', 200, ...
%!                       'initval', 0, 'group', 0, 'fmt', 16, 'spf', 1, 'bsize', 0, ...
%!                       'adcres', 16, 'adczero', 0, 'baseline', 0));
%! VORD_putvec(X(:, 1));
%! VORD_newheader('xi16');
%! VORD_putinfo({'first info', 'second info'});
%! VORD_wfdbquit();
%! assert(char(fixtures('read', 'xi16.hea')), sprintf([ ...
%!   'xi16 1 250 2 12:34:56 01/02/2003\r\n' ...
%!   'xi16.dat 16 200/mV 16 0 1 4 0 ecg\r\n' ...
%!   '#first info\r\n' ...
%!   '#second info\r\n']));
%! assert(VORD_getinfo('xi16'), {'first info'; 'second info'});
%! assert(VORD_sampfreq('xi16'), 250);
