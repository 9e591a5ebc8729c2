% hl_error(FNAME, KIND, FORMAT, ...): raises the message "FNAME: ..." (FORMAT
% and its values as for sprintf) with the identifier vord:NAME:KIND, NAME
% being FNAME without its 'vord_' (vord_read gives vord:read:KIND), so that a
% caller tells the kinds of failure apart by err.identifier.
function hl_error(fname, kind, format, varargin)
  error(hl_error_id(fname, kind), '%s', [fname ': ' sprintf(format, varargin{:})]);
end
