% VORD_WFDBFLUSH  Write out everything the library holds in its output buffers.
%
%   VORD_wfdbflush()
%
%   Writes buffered output samples and annotations to their files without
%   closing them; writing can continue afterwards.
%
%   Inputs given are ignored; nothing is returned and nothing is raised.
%
%   Another process reading the record (see "Two processes, one record" in
%   the README): once VORD_wfdbflush returns, every sample vector and
%   annotation written before it is in its file, and a reader that opens the
%   record gets them: whole sample vectors only, exactly as written, and every
%   one in the file (a header's length is no limit). A header is written by
%   VORD_newheader (after a flush it states no more vectors than the file
%   holds); while the writer rewrites it a reader's VORD_isigopen can fail,
%   never succeed with a mixed header. An annotation file has no end marker
%   until VORD_oannclose or VORD_wfdbquit: the reader gets all but its last
%   annotation, then "Failure: unexpected physical end of file".
%
%   See also VORD_wfdbquit, VORD_putvec, VORD_putann.

%!test
%! VORD_wfdbflush();
%! VORD_wfdbflush(1, 'x');
