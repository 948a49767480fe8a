// @vitest-environment node
// The words of a batch: the outcome line, the button, the card's header, and
// which rows the card folds away.
import { describe, expect, it } from 'vitest';
import {
  arrivalsCount,
  arrivalsEyebrow,
  foldArrivals,
  foldedLine,
  uploadButtonLabel,
  uploadOutcome,
  type ArrivalItem,
  type ArrivalStatus,
  type Batch,
} from './batch';

const batch = (phase: Batch['phase'], total: number, done: number, failed: number): Batch => ({
  phase,
  total,
  done,
  failed,
});

describe('the outcome of a batch', () => {
  it.each<[Batch, ReturnType<typeof uploadOutcome>]>([
    [batch('done', 1, 1, 0), { tone: 'ok', retry: false, text: 'She has it — watch it arrive.' }],
    [batch('done', 3, 3, 0), { tone: 'ok', retry: false, text: 'She has all 3 — watch them arrive.' }],
    [batch('done', 3, 2, 1), { tone: 'warn', retry: true, text: "2 of 3 arrived — 1 didn't." }],
    [batch('error', 1, 0, 1), { tone: 'warn', retry: true, text: "That didn't upload." }],
    [batch('error', 4, 0, 4), { tone: 'warn', retry: true, text: 'None of the 4 uploaded.' }],
    [batch('empty', 0, 0, 0), { tone: 'warn', retry: false, text: 'Nothing in there she could read.' }],
    [batch('busy', 3, 1, 0), null],
    [batch('idle', 0, 0, 0), null],
  ])('%j', (value, outcome) => {
    expect(uploadOutcome(value)).toEqual(outcome);
  });
});

describe('the button and the card header', () => {
  it.each<[Batch, string, ReturnType<typeof arrivalsEyebrow>, string]>([
    [batch('idle', 0, 0, 0), 'Upload files & folders', null, '0 / 0'],
    [batch('busy', 1, 0, 0), 'Reading it', { text: 'Arriving', tone: 'brain' }, '1 / 1'],
    [batch('busy', 5, 1, 1), 'Reading 3 of 5', { text: 'Arriving', tone: 'brain' }, '3 / 5'],
    // The last file read leaves the count at the total, never past it.
    [batch('busy', 5, 4, 1), 'Reading 5 of 5', { text: 'Arriving', tone: 'brain' }, '5 / 5'],
    [batch('done', 5, 5, 0), 'Upload files & folders', { text: 'Arrived', tone: 'violet' }, '5 / 5'],
    [batch('done', 5, 3, 2), 'Upload files & folders', { text: "Some didn't arrive", tone: 'red' }, '3 / 5'],
    [batch('error', 2, 0, 2), 'Upload files & folders', { text: "Didn't arrive", tone: 'red' }, '0 / 2'],
  ])('%j', (value, label, eyebrow, count) => {
    expect([uploadButtonLabel(value), arrivalsEyebrow(value), arrivalsCount(value)]).toEqual([label, eyebrow, count]);
  });
});

describe('folding the rows', () => {
  const items = (...statuses: ArrivalStatus[]): ArrivalItem[] =>
    statuses.map((status, index) => ({
      id: `u${index + 1}`,
      name: `f${index + 1}`,
      size: 1,
      kind: 'file',
      status,
      progress: 0,
    }));
  const ids = (value: readonly ArrivalItem[]) => value.map((item) => item.id);

  it('shows up to six items as they are', () => {
    const six = items('arrived', 'failed', 'uploading', 'queued', 'queued', 'queued');
    expect(foldArrivals(six)).toEqual({ rows: six, folded: { failed: 0, waiting: 0, arrived: 0 } });
  });

  it.each<[string, ArrivalStatus[], string[], string]>([
    [
      'ten starting: the one uploading and the next five, 4 waiting',
      ['uploading', ...Array<ArrivalStatus>(9).fill('queued')],
      ['u1', 'u2', 'u3', 'u4', 'u5', 'u6'],
      '4 waiting',
    ],
    [
      'failures first, then the upload, the queue and the latest arrivals, in list order',
      ['arrived', 'arrived', 'failed', 'arrived', 'uploading', 'queued', 'queued', 'queued', 'queued', 'failed'],
      ['u3', 'u5', 'u6', 'u7', 'u8', 'u10'],
      '1 waiting · 3 more arrived',
    ],
    [
      'a finished batch keeps the latest arrivals',
      ['failed', 'arrived', 'arrived', 'arrived', 'arrived', 'arrived', 'arrived', 'failed'],
      ['u1', 'u4', 'u5', 'u6', 'u7', 'u8'],
      '2 more arrived',
    ],
    [
      'more failures than rows',
      Array<ArrivalStatus>(8).fill('failed').concat(['queued', 'arrived']),
      ['u1', 'u2', 'u3', 'u4', 'u5', 'u6'],
      "2 more didn't arrive · 1 waiting · 1 more arrived",
    ],
  ])('%s', (_label, statuses, shown, line) => {
    const folded = foldArrivals(items(...statuses));
    expect(ids(folded.rows)).toEqual(shown);
    expect(foldedLine(folded.folded)).toBe(line);
  });
});
