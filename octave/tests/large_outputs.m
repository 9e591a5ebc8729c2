% Large results: whole-record matrices and annotation structs big enough that
% the modules build them the fast way in Octave (a matrix from Octave's own
% zeros, a struct from whole columns) hold exactly what was written, also
% when the user has functions of those names on the path.

%!test
%! % 50000 vectors of two format 16 signals, written and read back whole and
%! % as a window.
%! n = 50000;
%! X = [round(3000 * sin((1:n)' / 40)), mod((1:n)', 2001) - 1000];
%! s = struct('fname', 'lo16.dat', 'desc', {'a', 'b'}, 'units', 'mV', 'gain', 200, ...
%!            'initval', 0, 'group', 0, 'fmt', 16, 'spf', 1, 'bsize', 0, ...
%!            'adcres', 16, 'adczero', 0, 'baseline', 0);
%! VORD_setsampfreq(360);
%! VORD_osigfopen(s);
%! VORD_putvec(X);
%! VORD_newheader('lo16');
%! VORD_wfdbquit();
%! assert(fixtures('read', 'lo16.dat'), fixtures('int16le', X));
%! VORD_isigopen('lo16');
%! assert(VORD_getvec(2), X);
%! assert(VORD_getvec(2, 40000, 5000), X(5001:45000, :));
%! VORD_wfdbquit();

%!test
%! % 3000 annotations with every field varied and a text on every seventh.
%! n = 3000;
%! i = (1:n)';
%! aux = repmat({''}, n, 1);
%! aux(7:7:n) = arrayfun(@(k) sprintf('t%d', k), 7:7:n, 'UniformOutput', false);
%! A = struct('time', num2cell(10 * i), 'anntyp', num2cell(mod(i, 12) + 1), ...
%!            'subtyp', num2cell(mod(i, 5) - 2), 'chan', num2cell(mod(i, 3)), ...
%!            'num', num2cell(mod(i, 7) - 3), 'aux', aux);
%! VORD_setsampfreq(360);
%! VORD_annopen('lo16', struct('name', 'big', 'stat', 'WFDB_WRITE'));
%! VORD_putann(0, A);
%! VORD_wfdbquit();
%! VORD_annopen('lo16', struct('name', 'big', 'stat', 'WFDB_READ'));
%! B = VORD_getann(0);
%! assert(size(B), [n 1]);
%! assert(fieldnames(B), {'time'; 'anntyp'; 'subtyp'; 'chan'; 'num'; 'aux'});
%! assert(isequal(B, A));
%! VORD_iannsettime(0);
%! C = VORD_getann(0, 1);
%! assert(C, A(1));
%! VORD_wfdbquit();

%!test
%! % A user's zeros, struct, num2cell and cellstr on the path change nothing.
%! % Only module calls run while they shadow Octave's: the checks come after.
%! ai = struct('name', 'big', 'stat', 'WFDB_READ');
%! names = {'zeros', 'struct', 'num2cell', 'cellstr'};
%! for f = names
%!   fid = fopen([f{1} '.m'], 'w');
%!   fprintf(fid, 'function r = %s(varargin)\n  r = ''shadowed'';\nend\n', f{1});
%!   fclose(fid);
%! end
%! rehash();
%! unwind_protect
%!   shadowed = zeros(2);
%!   VORD_isigopen('lo16');
%!   X = VORD_getvec(2);
%!   VORD_annopen('lo16', ai);
%!   B = VORD_getann(0);
%! unwind_protect_cleanup
%!   for f = names
%!     delete([f{1} '.m']);
%!   end
%!   rehash();
%!   VORD_wfdbquit();
%! end_unwind_protect
%! assert(shadowed, 'shadowed');
%! assert(size(X), [50000 2]);
%! assert(X(1:3, 2), [-999; -998; -997]);
%! assert(isstruct(B));
%! assert(size(B), [3000 1]);
%! assert(B(7).aux, 't7');
%! assert(B(3000).time, 30000);
