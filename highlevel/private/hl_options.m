% opts = hl_options(FNAME, ARGS, DEFAULTS): the name, value pairs of ARGS
% over the fields of DEFAULTS. Names are case-insensitive; an unknown name
% or a name without value is an error that names the function.
function opts = hl_options(fname, args, defaults)
  opts = defaults;
  if isempty(args)
    return;
  end
  if mod(numel(args), 2) ~= 0
    error('%s: options must come as name, value pairs', fname);
  end
  names = fieldnames(defaults);
  for i = 1:2:numel(args)
    name = args{i};
    if ~ischar(name) || isempty(name)
      error('%s: option names must be texts', fname);
    end
    k = find(strcmpi(name, names), 1);
    if isempty(k)
      error('%s: unknown option ''%s''', fname, name);
    end
    opts.(names{k}) = args{i + 1};
  end
end
