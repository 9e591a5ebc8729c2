% The built module folder: each of the 54 modules exports only mexFunction,
% has its help file beside it (first line "% VORD_X  summary"), and
% Contents.m lists exactly these modules.

%!shared mexdir, names
%! mexdir = fileparts(which('VORD_isigopen'));
%! d = dir(fullfile(mexdir, 'VORD_*.mex'));
%! names = sort(regexprep({d.name}, '\.mex$', ''));

%!test
%! assert(numel(names), 54);

%!test
%! for i = 1:numel(names)
%!   [status, out] = system(sprintf('nm -D --defined-only "%s"', fullfile(mexdir, [names{i} '.mex'])));
%!   assert(status, 0);
%!   symbols = regexp(out, '\S+$', 'match', 'lineanchors');
%!   assert(isequal(symbols, {'mexFunction'}), '%s exports %s', names{i}, strjoin(symbols, ' '));
%! end

%!test
%! for i = 1:numel(names)
%!   file = fullfile(mexdir, [names{i} '.m']);
%!   assert(exist(file, 'file') == 2, 'no help file %s', file);
%!   first = strtok(fileread(file), "\n");
%!   assert(! isempty(regexp(first, ['^% ' upper(names{i}) '  \S'], 'once')), 'first line of %s: %s', file, first);
%!   assert(strtrim(strtok(help(names{i}), "\n")), strtrim(first(2:end)));
%! end

%!test
%! listed = regexp(fileread(fullfile(mexdir, 'Contents.m')), '^%   (VORD_\w+)', 'tokens', 'lineanchors');
%! listed = sort(cellfun(@(c) c{1}, listed, 'UniformOutput', false));
%! assert(listed, names);
