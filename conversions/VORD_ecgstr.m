% VORD_ECGSTR  Mnemonics of annotation codes (ecgstr table).
%
%   TXT = VORD_ecgstr(CODE)
%   C = VORD_ecgstr(CODES)
%
%   CODES is a double array of annotation codes, each truncated toward zero
%   to a signed 32-bit integer. With one element the result is one string;
%   otherwise (no elements included) it is a column cell array with the
%   string of every element, taken column by column.
%   The mnemonics are those of the library's ecgstr table, which starts as
%   the annotation table but is not changed by annotation files; codes
%   outside 0..49 give '[<code>]'.
%
%   Errors: 'One input argument required.' unless exactly one input is
%   given; codes that are not a double array are refused (an empty array
%   of any class gives the empty cell column).
%
%   See also VORD_strecg, VORD_annstr.

%!assert (VORD_ecgstr(1), 'N')
%!assert (VORD_ecgstr([12 41 100]), {'/'; 'r'; '[100]'})
%!assert (VORD_ecgstr([]), cell(0, 1))
%!error <One input argument required.> VORD_ecgstr()
