% VORD_STRECG  Annotation codes of mnemonics (ecgstr table).
%
%   CODE = VORD_strecg(TXT)
%   CODES = VORD_strecg(C)
%
%   TXT is a text, or a cell array of texts (taken column by column; a
%   cell that holds no text counts as the empty text). For a text the
%   result is one double; for a cell array a column of doubles, one per
%   cell. A text that names no code gives 0.
%   The code is the first of 1..49 whose mnemonic in the library's ecgstr
%   table equals the text exactly.
%
%   Errors: 'One input argument required.' unless exactly one input is
%   given.
%
%   See also VORD_ecgstr, VORD_strann.

%!assert (VORD_strecg('V'), 5)
%!assert (VORD_strecg({'r', '!', 'nothing'}), [41; 31; 0])
%!assert (VORD_strecg(''), 0)
%!error <One input argument required.> VORD_strecg()
