% Two processes, one record: this Octave writes a record and its annotations
% and flushes them, a second Octave (a child) reads them meanwhile. The
% reader gets exactly the vectors and annotations flushed, each as written:
% what is still in the writer's buffers is not there, the last flushed
% annotation waits for the file's end marker, and the missing end is raised,
% never taken for the end of the file.

%!function X = written(n)
%!  i = (0:n-1)';
%!  X = [mod(i, 2000) - 1000, mod(7 * i, 1500)];
%!endfunction

%!function out = read_in_child()
%!  out = fixtures('child', [ ...
%!    'X = VORD_getvec(numel(VORD_isigopen(''tp'')));' ...
%!    'i = (0:rows(X)-1)'';' ...
%!    'printf(''rows %d right %d\n'', rows(X), isequal(X, [mod(i, 2000) - 1000, mod(7 * i, 1500)]));' ...
%!    'VORD_annopen(''tp'', struct(''name'', ''atr'', ''stat'', ''WFDB_READ''));' ...
%!    'VORD_wfdbquiet();' ...
%!    'try, A = VORD_getann(0, 1e6); printf(''annotations %s\n'', num2str([A.time]));' ...
%!    'catch err, printf(''annotations raised %s\n'', err.message); end;' ...
%!    'try, VORD_getann(0); catch err, printf(''then %s\n'', err.message); end']);
%!endfunction

%!test
%! s = struct('fname', 'tp.dat', 'desc', {'a', 'b'}, 'units', 'mV', 'gain', 200, ...
%!            'initval', 0, 'group', 0, 'fmt', 16, 'spf', 1, 'bsize', 0, ...
%!            'adcres', 16, 'adczero', 0, 'baseline', 0);
%! X = written(1500);
%! unwind_protect
%!   VORD_setsampfreq(250);
%!   VORD_osigfopen(s);
%!   VORD_annopen('tp', struct('name', 'atr', 'stat', 'WFDB_WRITE'));
%!   VORD_putvec(X(1:1000, :));
%!   VORD_newheader('tp');
%!   VORD_putann(0, struct('time', {10, 20, 30, 40}, 'anntyp', 1, 'subtyp', 0, 'chan', 0, 'num', 0, 'aux', ''));
%!   VORD_wfdbflush();
%!   VORD_putvec(X(1001:1500, :));   % still in the writer's buffer
%!   out = read_in_child();
%!   assert(! isempty(strfind(out, 'rows 1000 right 1')), out);
%!   assert(! isempty(strfind(out, 'annotations 10  20  30')), out);
%!   assert(! isempty(strfind(out, 'then VORD_getann: Failure: unexpected physical end of file')), out);
%!   VORD_wfdbquit();
%!   out = read_in_child();
%!   assert(! isempty(strfind(out, 'rows 1500 right 1')), out);
%!   assert(! isempty(strfind(out, 'annotations 10  20  30  40')), out);
%!   assert(! isempty(strfind(out, 'then VORD_getann: End of file')), out);
%! unwind_protect_cleanup
%!   VORD_wfdbquit();
%!   delete('tp.hea', 'tp.dat', 'tp.atr');
%! end_unwind_protect
