% VORD_SIGNAL_COUNT  The number of signals a record's header lists.
%
%   N = vord_signal_count(RECORD)
%
%   Reads the header of RECORD (along the WFDB path, remote ones too) and
%   returns the number of signals it lists, whether or not their files can
%   be read; -1 when the header cannot be read. No signal file is opened;
%   like VORD_isigopen it closes the input signals that were open.
%   vord_read uses it to tell a record without signals from one none of
%   whose signal files can be read, where it cannot read the header itself.
%
%   See also vord_read, VORD_isigopen.

%!test
%! f = fopen('sc.hea', 'w'); fputs(f, sprintf('sc 2 100 5\nnone.dat 16 1 16 0\nnone.dat 16 1 16 0\n')); fclose(f);
%! f = fopen('sc0.hea', 'w'); fputs(f, sprintf('sc0 0 100 5\n')); fclose(f);
%! assert([vord_signal_count('sc') vord_signal_count('sc0') vord_signal_count('nosuchrecord')], [2 0 -1]);
%! assert(isempty(VORD_isigopen('sc')));   % none of its files is there

%!error <RECORD must be a record name>
%! vord_signal_count(1);
