% hl_write_error(FNAME, ID, FORMAT, ...): raises the writing layer's error
% 'FNAME: <message>' with the identifier vord:<FNAME without 'vord_'>:ID
% (vord:write:badArgument, vord:write_annotations:failed, vord:plot:...).
function hl_write_error(fname, id, varargin)
  hl_error(fname, id, varargin{:});
end
