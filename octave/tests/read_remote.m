% read_remote: records read over HTTP from a server on the loopback
% interface that the test starts (python3's http.server, bound to
% 127.0.0.1, ended by the test and by a timeout of its own): a remote
% record is whole or refused as a local one is.
1;

%!function write_bytes(file, b)
%!  f = fopen(file, 'w');
%!  fwrite(f, b, 'uint8');
%!  fclose(f);
%!endfunction

%!function [pid, base] = start_server(folder)
%!  % Port 0: the system picks a free one, which the server prints.
%!  log = fullfile(folder, 'server.log');
%!  [~, out] = system(sprintf(['timeout 120 python3 -u -m http.server 0 --bind 127.0.0.1 ' ...
%!                             '--directory "%s" > "%s" 2>&1 & echo $!'], folder, log));
%!  pid = str2double(out);
%!  base = '';
%!  for i = 1:100
%!    text = fileread(log);
%!    port = sscanf(text(strfind(text, ' port ') + 6:end), '%d', 1);
%!    if ~isempty(port)
%!      base = sprintf('http://127.0.0.1:%d', port);
%!      return;
%!    end
%!    pause(0.05);
%!  end
%!endfunction

%!testif ; system('command -v python3 >/dev/null') == 0
%! mkdir('srv');
%! X = [(1:300)', (301:600)'];
%! c = mod(sum(X), 65536);
%! c = c - 65536 * (c >= 32768);
%! b = typecast(int16(reshape(X.', [], 1)), 'uint8');
%! line = @(name, file, k) sprintf('%s 2 100 300\n%s 16 200 16 0 %d %d 0 a\n%s 16 200 16 0 %d %d 0 b\n', ...
%!                                 name, file, X(1, 1), c(1), file, X(1, 2), c(2));
%! write_bytes('srv/rm.dat', b);
%! write_bytes('srv/rm.hea', double(line('rm', 'rm.dat')));
%! write_bytes('srv/rmshort.dat', b(1:802));   % 200.5 frames of 300
%! write_bytes('srv/rmshort.hea', double(line('rmshort', 'rmshort.dat')));
%! write_bytes('srv/rmgone.hea', double(line('rmgone', 'nosuchfile.dat')));
%! w = @(code, step) [mod(step, 256), code * 4 + floor(step / 256)];
%! write_bytes('srv/rm.q', [w(1, 10), w(5, 15), w(62, 200), 0 0]);
%! [pid, base] = start_server(fullfile(pwd, 'srv'));
%! old = VORD_getwfdb();
%! unwind_protect
%!   assert(! isempty(base), 'the server did not start');
%!   vord_setwfdb(base);
%!   rec = vord_read('rm', 'physical', false);
%!   assert(rec.complete && isequal(rec.signals, X));
%!   ann = vord_read_annotations('rm', 'q');
%!   assert([ann.sample ann.time ann.chan], [10 0.1 0; 25 0.25 200]);
%!   cases = {
%!     'rmshort', 200, 'unexpected EOF'
%!     'rmgone',  0,   'none of the signal files'
%!   };
%!   for i = 1:rows(cases)
%!     [r, n, says] = cases{i, :};
%!     try
%!       vord_read(r);
%!       error('%s: no error', r);
%!     catch err
%!       assert(err.identifier, 'vord:read:damaged');
%!       assert(! isempty(strfind(err.message, says)), err.message);
%!     end
%!   end
%!   rec = vord_read('rmshort', 'partial', true, 'physical', false);
%!   assert(! rec.complete && isequal(rec.signals, X(1:200, :)));
%!   try
%!     vord_read_annotations('rm', 'atr_x');
%!     error('no error');
%!   catch err
%!     assert(err.identifier, 'vord:read_annotations:noAnnotator');
%!   end
%! unwind_protect_cleanup
%!   vord_setwfdb(old);
%!   if isfinite(pid)
%!     system(sprintf('kill %d 2>/dev/null', pid));
%!   end
%! end_unwind_protect
