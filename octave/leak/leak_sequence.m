function leak_sequence(n)
% LEAK_SEQUENCE  N rounds of calls over every module, for leak checks.
%
%   leak_sequence(N) runs N rounds in the current folder (which must be
%   writable and first in the WFDB path). Each round writes a record and an
%   annotation file through the writing modules, reads them back through the
%   reading modules, converts, changes and reads back the library settings,
%   and makes every module raise at least once (caught here). A leak that
%   grows with N shows as definitely-lost bytes growing with N under valgrind
%   (scripts/leak_check.sh runs it for N and 2N).
  if nargin < 1
    n = 10;
  end
  for k = 1:n
    one_round(k);
  end
end

function one_round(k)
  VORD_wfdbquiet();
  % ---- writing ----
  VORD_setsampfreq(360);
  VORD_setbasetime('10:00:00 1/1/2000');
  S = struct('fname', {'lk.dat'; 'lk.dat'}, 'desc', {'a'; 'b'}, 'units', {'mV'; 'mV'}, ...
             'gain', {200; 100}, 'initval', {0; 0}, 'group', {0; 0}, 'fmt', {212; 212}, ...
             'spf', {1; 1}, 'bsize', {0; 0}, 'adcres', {12; 12}, 'adczero', {0; 0}, ...
             'baseline', {0; 0}, 'nsamp', {0; 0}, 'cksum', {0; 0});
  VORD_osigfopen(S);
  X = [(1:100)' mod((1:100)' * 7, 500)];
  VORD_putvec(X);
  VORD_newheader('lk');
  VORD_putinfo({'leak check', sprintf('round %d', k)});
  VORD_annopen('lk', struct('name', 'atr', 'stat', 'WFDB_WRITE'));
  A = struct('time', {5; 50; 90}, 'anntyp', {1; 5; 1}, 'subtyp', {0; 0; 0}, ...
             'chan', {0; 0; 0}, 'num', {0; 0; 0}, 'aux', {''; 'ab'; ''});
  VORD_putann(0, A);
  VORD_wfdbflush();
  VORD_oannclose(0);
  VORD_wfdbquit();
  % A second record, then written again by VORD_osigopen from its own header.
  VORD_setsampfreq(360);  % wfdbquit forgot it
  S(1).fname = 'lk2.dat';
  S(2).fname = 'lk2.dat';
  VORD_osigfopen(S);
  VORD_putvec(X(1:20, :));
  VORD_newheader('lk2');
  VORD_wfdbquit();
  S2 = VORD_osigopen('lk2', 2);
  VORD_putvec(X(1:10, :));
  VORD_setheader('lk2', S2, 2);
  VORD_wfdbquit();

  % ---- reading ----
  S = VORD_isigopen('lk');
  assert(numel(S) == 2);
  Y = VORD_getvec(2, 100, 0);
  assert(isequal(Y, X));
  VORD_isigsettime(10);
  VORD_isgsettime(1, 20);
  VORD_getframe(2, 5);
  VORD_setgvmode('WFDB_HIGHRES');
  VORD_getvec(2);
  VORD_setgvmode('WFDB_LOWRES');
  VORD_sampfreq('lk');
  VORD_getinfo('lk');
  VORD_getspf();
  VORD_setifreq(180);
  VORD_isigsettime(0);
  VORD_getifreq();
  VORD_getvec(2, 10);
  VORD_setifreq(360);
  VORD_wfdbgetskew(0);
  VORD_wfdbsetskew(0, 0);
  VORD_wfdbgetstart(0);
  VORD_wfdbsetstart(0, 0);
  VORD_aduphys(0, [1 2; 3 4]);
  VORD_physadu(0, [0.5 1]);
  VORD_adumuv(0, 1:5);  % ranges too: Octave wraps them apart from matrices
  VORD_aduphys(0, (1:4)');
  VORD_muvadu(0, 1:5);
  VORD_annopen('lk', struct('name', 'atr', 'stat', 'WFDB_READ'));
  B = VORD_getann(0);
  assert(numel(B) == 3);
  VORD_iannsettime(0);
  VORD_getann(0, 2);
  VORD_iannclose(0);
  VORD_wfdbfile('hea', 'lk');
  VORD_getwfdb();

  % ---- conversions and settings ----
  t = VORD_strtim('0:10');
  VORD_timstr(t);
  VORD_mstimstr(t);
  d = VORD_strdat('1/1/2000');
  VORD_datstr(d);
  VORD_annstr(1:5);
  VORD_anndesc(1:5);
  VORD_ecgstr(1:5);
  VORD_strann({'N', 'V'});
  VORD_strecg('N');
  VORD_setcfreq(1000);
  VORD_getcfreq();
  VORD_setbasecount(5);
  VORD_getbasecount();
  VORD_setcfreq(0);
  VORD_setbasecount(0);
  VORD_wfdberror();
  VORD_wfdbverbose();
  VORD_wfdbquiet();

  % ---- the layer's own modules ----
  state = vord_libstate();
  VORD_setbasetime('10:00:00 01/01/2000');
  vord_clear_basetime();
  vord_setwfdb('.');
  assert(vord_signal_count('lk') == 2);
  vord_signal_count('lk_none');
  VORD_isigopen('lk');
  VORD_getvec(2, 7);
  input = vord_input_state();
  [Z, done, failure] = vord_readsignals([1 0 1], 0, -1, true);
  assert(done == 1 && isempty(failure) && size(Z, 1) == 100);
  [Z, done, failure] = vord_readsignals(0, 10, 30, false, 100);
  assert(isequal(Z, X(11:30, 1)));
  vord_readsignals([], 5, 500, true);
  vord_isigclose();
  vord_input_state(input);
  assert(isequal(VORD_getvec(2, 1), X(8, :)));
  [ann, failure, count] = vord_readannotations('lk', 'atr', 360, 0, 1e9, 1:49);
  assert(count == 3 && numel(ann.sample) == 3 && isempty(failure));
  [ann, failure, count] = vord_readannotations('lk', 'none', 360, 0, 1e9, 1:49);
  assert(count == -1 && ~isempty(failure));
  VORD_annopen('lk', struct('name', 'atr', 'stat', 'WFDB_READ'));
  vord_annotators();
  vord_annotation_resolution(0);
  vord_annotation_resolution(7);
  VORD_iannclose(0);
  VORD_wfdbquit();
  [rec, done] = vord_readrecord('lk', 'from', 10, 'to', 30, 'signals', 2, 'time', true);
  assert(done && isequal(size(rec.signals), [20 1]));
  [rec, done] = vord_readrecord('lk', 'frequency', 180);  % not its path: the full one's
  assert(~done);
  vord_libstate(state);
  VORD_wfdbquit();

  % ---- every module raising ----
  raising = {@() VORD_isigopen(5), @() VORD_isigopen('lk_none'), @() VORD_getvec({1}), ...
             @() VORD_getvec(2, -1), @() VORD_getframe({1}), @() VORD_isigsettime({1}), ...
             @() VORD_isgsettime(99, 0), @() VORD_setgvmode({1}), @() VORD_sampfreq(5), ...
             @() VORD_getinfo(5), @() VORD_osigopen('lk_none', 2), @() VORD_osigfopen(5), ...
             @() VORD_putvec('x'), @() VORD_putvec(1:2), @() VORD_newheader(5), @() VORD_setheader('x', 5, 1), ...
             @() VORD_putinfo(), @() VORD_setsampfreq(-1), @() VORD_setbasetime('nonsense'), ...
             @() VORD_annopen('lk', struct('name', 'atr', 'stat', 'bad')), @() VORD_iannclose({1}), ...
             @() VORD_oannclose({1}), @() VORD_getann(7), @() VORD_iannsettime({1}), ...
             @() VORD_putann(0, 5), @() VORD_aduphys(0, 'x'), @() VORD_physadu(0, sparse(1)), ...
             @() VORD_adumuv({1}, 1), @() VORD_muvadu(0, {1}), @() VORD_timstr({1}), ...
             @() VORD_mstimstr({1}), @() VORD_strtim(5), @() VORD_datstr({1}), @() VORD_strdat(5), ...
             @() VORD_annstr({1}), @() VORD_anndesc({1}), @() VORD_strann(), @() VORD_ecgstr({1}), ...
             @() VORD_strecg(), @() VORD_wfdbfile(), @() VORD_setifreq(), ...
             @() VORD_setcfreq({1}), @() VORD_setbasecount({1}), @() VORD_wfdbgetskew({1}), ...
             @() VORD_wfdbsetskew({1}, 1), @() VORD_wfdbgetstart({1}), @() VORD_wfdbsetstart({1}, 1), ...
             @() vord_libstate({1, 2}), @() vord_libstate({[0 0 0 NaN 0], ''}), @() vord_setwfdb(5), ...
             @() vord_signal_count({1}), @() vord_annotation_resolution({1}), @() vord_clear_basetime(1), ...
             @() vord_input_state({'lk', Inf, 0, 0}), @() vord_input_state({1}), ...
             @() vord_readannotations('lk', 'atr', 360, 0, 1e9), ...
             @() vord_readannotations('lk', 'atr', 360, 0, 1e9, {1}), @() vord_readsignals(0, 0, 1, 1), ...
             @() vord_open_then_raise(@() vord_readsignals(9, 0, 1, 1)), ...
             @() vord_open_then_raise(@() vord_readsignals(0, 0.5, 1, 1))};
  for i = 1:numel(raising)
    raised = false;
    try
      raising{i}();
    catch
      raised = true;
    end
    if ~raised
      error('leak_sequence: %s did not raise', func2str(raising{i}));
    end
  end
  VORD_wfdbquit();
end

% Opens lk for input, then calls f, which raises with the signals open.
function vord_open_then_raise(f)
  VORD_isigopen('lk');
  f();
end
