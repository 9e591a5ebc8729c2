% opts = hl_options(FNAME, ARGS, DEFAULTS): the name, value pairs of ARGS
% over the fields of DEFAULTS. Names are case-insensitive; an unknown name
% or a name without value is an error that names the function (identifier
% vord:NAME:badOption, see hl_error).
function opts = hl_options(fname, args, defaults)
  opts = defaults;
  if isempty(args)
    return;
  end
  if mod(numel(args), 2) ~= 0
    hl_error(fname, 'badOption', 'options must come as name, value pairs');
  end
  names = fieldnames(defaults);
  for i = 1:2:numel(args)
    name = args{i};
    if ~ischar(name) || isempty(name)
      hl_error(fname, 'badOption', 'option names must be texts');
    end
    k = find(strcmpi(name, names), 1);
    if isempty(k)
      hl_error(fname, 'badOption', 'unknown option ''%s''', name);
    end
    opts.(names{k}) = args{i + 1};
  end
end
