% The library's messages as a caller hears them through the layer: once for
% each failing read, and not at all for a caller who asked for quiet. Each
% case runs in a fresh Octave, whose standard error is the only witness.

%!function out = layer_child(code)
%!  layer = fileparts(which('vord_read'));
%!  out = fixtures('child', sprintf('addpath(''%s'');\n%s', layer, code));
%!endfunction

%!test
%! % A record whose file ends before its stated length: vord_read refuses it,
%! % and each message of the library about the failure is printed once (the
%! % layer's own first attempt keeps them to itself).
%! X = [1 2; 3 4; 5 6];
%! f = fopen('mo_short.hea', 'w');
%! fputs(f, sprintf('mo_short 2 100 6\nmo_short.dat 16 200 16 0 1 0 0 a\nmo_short.dat 16 200 16 0 2 0 0 b\n'));
%! fclose(f);
%! f = fopen('mo_short.dat', 'w'); fwrite(f, fixtures('int16le', X), 'uint8'); fclose(f);
%! out = layer_child(['try, vord_read(''mo_short''); disp(''read''); catch err, disp(err.identifier); end' ...
%!                    char(10) 'printf(''last: %s\n'', VORD_wfdberror());']);
%! assert(! isempty(strfind(out, 'vord:read:damaged')), out);
%! % VORD_wfdberror still tells the read's failure, not the layer's own
%! % quiet work after it.
%! assert(! isempty(regexp(out, 'last: getvec: ', 'once')), out);
%! lines = strsplit(out, "\n");
%! said = lines(strncmp(lines, 'getvec: ', 8));
%! assert(! isempty(said), out);
%! assert(numel(unique(said)), numel(said), out);

%!test
%! % A quiet caller stays quiet after every layer call that silences the
%! % library on its way: the base time cleared by a write of a record without
%! % one, the settings given back, the everyday read. A failing isigopen
%! % afterwards prints nothing.
%! X = fixtures('fmt16', 'mo_good');
%! calls = {
%!   'VORD_setbasetime(''10:00:00 01/01/2000''); vord_write(''mo_new'', [1 2; 3 4], 100);'
%!   'VORD_setbasetime(''10:00:00 01/01/2000''); s = vord_libstate(); s{2} = ''''; vord_libstate(s);'
%!   'VORD_setbasetime(''10:00:00 01/01/2000''); vord_clear_basetime();'
%!   'r = vord_read(''mo_good''); assert(size(r.signals), [6 2]);'
%! };
%! for k = 1:numel(calls)
%!   out = layer_child(['VORD_wfdbquiet(); ' calls{k} char(10) ...
%!                      'try, VORD_isigopen(''mo_nosuchrecord''); catch, end' char(10) 'disp(''done'');']);
%!   assert(strtrim(out), 'done', sprintf('%s\n%s', calls{k}, out));
%! end
