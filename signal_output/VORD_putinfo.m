% VORD_PUTINFO  Add info strings to the open output header.
%
%   VORD_putinfo(INFO)
%
%   Appends each text as a line '#<text>' to the header opened by the last
%   VORD_newheader or VORD_setheader (or to the info file of the record set
%   by the library's setinfo). INFO is one text or a cell array of texts,
%   taken in element order. A numeric INFO gives one empty info string.
%   Whether the library could write is not reported: with no open header
%   the texts are dropped (VORD_wfdberror tells).
%
%   Errors:
%     "VORD_putinfo needs an info text or a cell array of texts."  no input.
%
%   See also VORD_newheader, VORD_setheader, VORD_getinfo.

%!error <needs an info text> VORD_putinfo()

%!test
%! unwind_protect
%!   VORD_wfdbquit();
%!   VORD_setcfreq(0);  % left by earlier header reads
%!   VORD_setsampfreq(100);
%!   VORD_setheader('vpi', struct([]), 0);
%!   VORD_putinfo('first');
%!   VORD_putinfo({'a', 'c'; 'b', 'd'});
%!   VORD_putinfo({});
%!   VORD_putinfo(7);
%!   VORD_wfdbquit();
%!   VORD_setcfreq(0);  % left by earlier header reads
%!   VORD_putinfo('dropped');
%!   assert(fileread('vpi.hea'), "vpi 0 100 0\r\n#first\r\n#a\r\n#b\r\n#c\r\n#d\r\n#\r\n");
%! unwind_protect_cleanup
%!   VORD_wfdbquit();
%!   VORD_setcfreq(0);  % left by earlier header reads
%!   delete('vpi.hea');
%! end_unwind_protect
