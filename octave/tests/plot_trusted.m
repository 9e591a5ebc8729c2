% vord_plot refuses what it cannot plot with a message naming the argument
% (vord:plot:badArgument), and leaves no figure of its own open when it
% saves a PNG that no one holds, or fails.

%!function write_pl ()
%!  % pl: 2 signals at 100 Hz for 3 s, format 16, gain 200.
%!  t = (0:299)' / 100;
%!  X = round ([sin(2 * pi * t), cos(2 * pi * t)] * 200);
%!  f = fopen ('pl.dat', 'w'); fwrite (f, X.', 'int16', 0, 'ieee-le'); fclose (f);
%!  f = fopen ('pl.hea', 'w');
%!  fprintf (f, 'pl 2 100 300\npl.dat 16 200/mV 16 0 %d 0 0 I\npl.dat 16 200/mV 16 0 %d 0 0 II\n', X(1, 1), X(1, 2));
%!  fclose (f);
%!endfunction

%!function n = figures ()
%!  n = numel (findall (0, 'type', 'figure'));
%!endfunction

%!test
%! write_pl ();
%! rec = vord_read ('pl');
%! short = rec;
%! short.desc = {'I'};
%! nounits = rec;
%! nounits.units = {'mV', 3};
%! cases = {
%!   {'pl', 'from', 300},                          'no rows to plot: ''from'' (300) to ''to'' (the end) holds no samples of record ''pl'''
%!   {'pl', 'from', 100, 'to', 100},               'no rows to plot: ''from'' (100) to ''to'' (100) holds no samples'
%!   {short},                                      'REC.desc must be a cell of 2 texts, one per signal'
%!   {nounits},                                    'REC.units must be a cell of 2 texts, one per signal'
%!   {setfield(rec, 'fs', 0)},                     'REC.fs must be a positive number of samples per second'
%!   {setfield(rec, 'fs', NaN)},                   'REC.fs must be a positive number of samples per second'
%!   {setfield(rec, 'signals', {1})},              'REC.signals must be a real matrix'
%!   {setfield(rec, 'signals', zeros(0, 2))},      'REC.signals has no rows to plot'
%!   {setfield(rec, 'time', (1:5)')},              'REC.time must hold the time of each of the 300 rows'
%!   {setfield(rec, 'name', 5)},                   'REC.name must be a record name'
%!   {'pl', 'png', 5},                             '''png'' must be a file name'
%!   {'pl', 'title', 5},                           '''title'' must be a text'
%!   {'pl', 'visible', 'maybe'},                   '''visible'' must be true or false'
%!   {'pl', 'colour', 'red'},                      'unknown option ''colour'''
%! };
%! before = figures ();
%! for i = 1:rows (cases)
%!   try
%!     vord_plot (cases{i, 1}{:});
%!     error ('case %d: no error', i);
%!   catch err
%!     assert (strcmp (err.identifier, 'vord:plot:badArgument'), 'case %d: %s', i, err.message);
%!     assert (! isempty (strfind (err.message, ['vord_plot: ' cases{i, 2}])), 'case %d: %s', i, err.message);
%!   end
%!   assert (figures (), before, sprintf ('case %d', i));
%! end

%!test
%! % Saved and not held: closed. Held (H asked for): the caller's to close.
%! % A save that fails closes the figure too.
%! write_pl ();
%! before = figures ();
%! for k = 1:16
%!   vord_plot ('pl', 'png', sprintf ('p%d.png', k), 'to', '0:01');
%! end
%! assert (figures (), before);
%! assert (exist ('p16.png', 'file') == 2);
%! h = vord_plot ('pl', 'png', 'held.png', 'to', '0:01');
%! assert (figures (), before + 1);
%! assert (get (h.lines(1), 'xdata')(:), (0:99)' / 100, 1e-12);
%! close (h.figure);
%! try
%!   vord_plot ('pl', 'png', 'no/such/folder/x.png', 'to', '0:01');
%!   failed = false;
%! catch
%!   failed = true;
%! end
%! assert (failed);
%! assert (figures (), before);
