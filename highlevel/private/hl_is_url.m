% tf = hl_is_url(NAME): whether the file name NAME is a URL (scheme://...),
% which the library reads through the network.
function tf = hl_is_url(name)
  k = strfind(name, '://');
  tf = ~isempty(k) && k(1) > 1 && all(isletter(name(1:k(1) - 1)));
end
