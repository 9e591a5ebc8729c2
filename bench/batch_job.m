% batch_job(RECORD): batch_bench's job of one record, on each of its two
% signals: [beats found, matched with the labels, labels].
function out = batch_job(record)
  rec = vord_read(record);
  ann = vord_read_annotations(record, 'atr');
  out = zeros(2, 3);
  for s = 1:2
    x = rec.signals(:, s);
    % Band-pass 5-15 Hz as two moving averages (a difference of smoothings).
    short = round(rec.fs / 30);
    long = round(rec.fs / 8);
    y = filter(ones(1, short) / short, 1, x) - filter(ones(1, long) / long, 1, x);
    e = filter(ones(1, short) / short, 1, y .^ 2);
    above = e > 0.3 * max(e);
    onsets = find(above & ~[false; above(1:end - 1)]);
    beats = onsets([true; diff(onsets) > 0.25 * rec.fs]);
    nearest = interp1(beats, beats, ann.sample, 'nearest', 'extrap');
    out(s, :) = [numel(beats), sum(abs(nearest - ann.sample) <= 0.15 * rec.fs), numel(ann.sample)];
  end
end
