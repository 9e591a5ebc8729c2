% Limits of the read side in the real host, each in a child Octave started by
% a shell that sets its conditions: a descriptor limit below a record's
% signal files, and a standard input that never ends. The host must keep
% working in both: it can still open files, and nothing waits for ever.

%!function out = child(shell, code)
%!  % SHELL is a shell command in which %s stands for the child Octave.
%!  mexdir = fileparts(which('VORD_isigopen'));
%!  script = [tempname() '.m'];
%!  f = fopen(script, 'w');
%!  fputs(f, code);
%!  fclose(f);
%!  cli = fullfile(OCTAVE_HOME(), 'bin', 'octave-cli');
%!  octave = sprintf('timeout -k 5 60 "%s" --no-history --norc --path "%s" "%s" 2>&1', cli, mexdir, script);
%!  [status, out] = system(strrep(shell, '%s', octave));
%!  delete(script);
%!  assert(status, 0, out);
%!endfunction

%!test
%! % 300 signal files under a limit of 256 descriptors: refused before any is
%! % opened, and the host still opens files of its own.
%! hea = sprintf('rl 300 100 1\r\n');
%! for i = 1:300
%!   name = sprintf('rl_%d.dat', i);
%!   f = fopen(name, 'w');
%!   fwrite(f, i, 'int16', 0, 'ieee-le');
%!   fclose(f);
%!   hea = [hea sprintf('%s 16\r\n', name)];
%! end
%! f = fopen('rl.hea', 'w');
%! fputs(f, hea);
%! fclose(f);
%! out = child('ulimit -n 256; %s', [ ...
%!   'VORD_wfdbquiet();' ...
%!   'try, VORD_isigopen(''rl''); disp(''opened''); catch err, disp(err.message); end;' ...
%!   'disp(VORD_wfdberror());' ...
%!   'n = 0; fids = [];' ...
%!   'for i = 1:20, fid = fopen(sprintf(''rl_%d.dat'', i)); if fid >= 0, n++; fids(end+1) = fid; end, end;' ...
%!   'arrayfun(@fclose, fids); printf(''host opened %d\n'', n);' ...
%!   'S = VORD_isigopen(''rl_1.dat'');']);
%! assert(! isempty(strfind(out, 'VORD_isigopen: Unknown error')), out);
%! assert(! isempty(strfind(out, 'isigopen: record rl has 300 signal files, more than the ')), out);
%! assert(! isempty(strfind(out, 'host opened 20')), out);
%! delete('rl.hea');
%! for i = 1:300
%!   delete(sprintf('rl_%d.dat', i));
%! end

%!test
%! % A header naming standard input ('-') as a signal file, in a host whose
%! % standard input stays open and silent: the group is refused at once.
%! f = fopen('rd.hea', 'w');
%! fputs(f, sprintf('rd 2 100 2\r\n- 16\r\nrd.dat 16\r\n'));
%! fclose(f);
%! f = fopen('rd.dat', 'w');
%! fwrite(f, [5 6], 'int16', 0, 'ieee-le');
%! fclose(f);
%! out = child(['mkfifo rd.in; sleep 60 > rd.in & w=$!; %s < rd.in; s=$?; ' ...
%!              'kill $w; rm -f rd.in; exit $s'], [ ...
%!   'VORD_wfdbquiet();' ...
%!   'S = VORD_isigopen(''rd''); printf(''signals %d, %s\n'', numel(S), S(1).fname);' ...
%!   'printf(''%s'', VORD_wfdberror());' ...
%!   'X = VORD_getvec(1); printf(''samples %s\n'', num2str(X''));']);
%! assert(! isempty(strfind(out, 'signals 1, rd.dat')), out);
%! assert(! isempty(strfind(out, 'samples 5  6')), out);
%! delete('rd.hea', 'rd.dat');
