% VORD_ANNOTATION_RESOLUTION  The time resolution an annotation file states.
%
%   R = vord_annotation_resolution(AN)
%
%   R is the time resolution, in ticks per second, that the file of input
%   annotator AN states in its opening note ("## time resolution: R", as
%   the library writes it after VORD_setifreq or for EDF records); 0 when
%   the file states none (its times are in the record's samples); -1 when
%   AN is not an open input annotator, or over a WFDB library that cannot
%   tell.
%
%   See also vord_read_annotations, VORD_annopen.

%!test
%! w = @(code, step) [mod(step, 256), code * 4 + floor(step / 256)];
%! note = double('## time resolution: 1000');
%! f = fopen('rz.own', 'w');
%! fwrite(f, [w(22, 0), w(63, numel(note)), note, 0 236 255 255 255 255 1 0, w(1, 7), 0 0], 'uint8');
%! fclose(f);
%! f = fopen('rz.plain', 'w'); fwrite(f, [w(1, 7), 0 0], 'uint8'); fclose(f);
%! VORD_wfdbquit();
%! VORD_annopen('rz', struct('name', {'plain', 'own'}, 'stat', 'WFDB_READ'));
%! assert([vord_annotation_resolution(0), vord_annotation_resolution(1), vord_annotation_resolution(2)], [0 1000 -1]);
%! VORD_wfdbquit();

%!error <AN must be>
%! vord_annotation_resolution({});
