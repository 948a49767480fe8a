// A batch of uploads and its items as the upload surfaces show them, and the
// words they use: the outcome line, the upload button's label, the arrivals
// card's header and its folded rows.
import type { FileKind } from './picks';

export type BatchPhase = 'idle' | 'busy' | 'done' | 'error' | 'empty';

export interface Batch {
  readonly phase: BatchPhase;
  readonly total: number;
  readonly done: number;
  readonly failed: number;
}

export const IDLE_BATCH: Batch = { phase: 'idle', total: 0, done: 0, failed: 0 };

export type ArrivalStatus = 'queued' | 'uploading' | 'arrived' | 'failed';

export interface ArrivalItem {
  readonly id: string;
  readonly name: string;
  readonly size: number;
  readonly kind: FileKind;
  readonly status: ArrivalStatus;
  /** 0..1. */
  readonly progress: number;
  /** The folders joined with " / ", when the file goes into one. */
  readonly folder?: string;
}

export interface Outcome {
  readonly tone: 'ok' | 'warn';
  readonly retry: boolean;
  readonly text: string;
}

export function uploadOutcome(batch: Batch): Outcome | null {
  const { phase, total, done, failed } = batch;
  if (phase === 'done' && failed === 0) {
    const text = total === 1 ? 'She has it — watch it arrive.' : `She has all ${total} — watch them arrive.`;
    return { tone: 'ok', retry: false, text };
  }
  if (phase === 'done') return { tone: 'warn', retry: true, text: `${done} of ${total} arrived — ${failed} didn't.` };
  if (phase === 'error') {
    return { tone: 'warn', retry: true, text: total === 1 ? "That didn't upload." : `None of the ${total} uploaded.` };
  }
  if (phase === 'empty') return { tone: 'warn', retry: false, text: 'Nothing in there she could read.' };
  return null;
}

/** The file being read now, counted from 1. */
const current = (batch: Batch) => Math.min(batch.done + batch.failed + 1, batch.total);

export function uploadButtonLabel(batch: Batch): string {
  if (batch.phase !== 'busy') return 'Upload files & folders';
  return batch.total === 1 ? 'Reading it' : `Reading ${current(batch)} of ${batch.total}`;
}

export type EyebrowTone = 'brain' | 'violet' | 'red';

export function arrivalsEyebrow(batch: Batch): { readonly text: string; readonly tone: EyebrowTone } | null {
  if (batch.phase === 'busy') return { text: 'Arriving', tone: 'brain' };
  if (batch.phase === 'done') {
    return batch.failed === 0 ? { text: 'Arrived', tone: 'violet' } : { text: "Some didn't arrive", tone: 'red' };
  }
  if (batch.phase === 'error') return { text: "Didn't arrive", tone: 'red' };
  return null;
}

export const arrivalsCount = (batch: Batch): string =>
  batch.phase === 'busy' ? `${current(batch)} / ${batch.total}` : `${batch.done} / ${batch.total}`;

export const ARRIVALS_ROW_CAP = 6;

export interface FoldedCounts {
  readonly failed: number;
  readonly waiting: number;
  readonly arrived: number;
}

export interface FoldedArrivals {
  readonly rows: readonly ArrivalItem[];
  readonly folded: FoldedCounts;
}

/**
 * The rows the card shows: every item up to the cap; past it the failed ones
 * first, then the one uploading, then the next queued, then the latest
 * arrived, shown in list order. The rest are only counted.
 */
export function foldArrivals(items: readonly ArrivalItem[], cap = ARRIVALS_ROW_CAP): FoldedArrivals {
  if (items.length <= cap) return { rows: items, folded: { failed: 0, waiting: 0, arrived: 0 } };
  const indexed = items.map((item, index) => ({ item, index }));
  const having = (status: ArrivalStatus) => indexed.filter((entry) => entry.item.status === status);
  const ranked = [...having('failed'), ...having('uploading'), ...having('queued'), ...having('arrived').reverse()];
  const shown = ranked.slice(0, cap).sort((a, b) => a.index - b.index);
  const hidden = ranked.slice(cap).map((entry) => entry.item);
  const count = (test: (item: ArrivalItem) => boolean) => hidden.filter(test).length;
  return {
    rows: shown.map((entry) => entry.item),
    folded: {
      failed: count((item) => item.status === 'failed'),
      waiting: count((item) => item.status === 'queued' || item.status === 'uploading'),
      arrived: count((item) => item.status === 'arrived'),
    },
  };
}

export function foldedLine(folded: FoldedCounts): string {
  const parts = [
    folded.failed > 0 ? `${folded.failed} more didn't arrive` : '',
    folded.waiting > 0 ? `${folded.waiting} waiting` : '',
    folded.arrived > 0 ? `${folded.arrived} more arrived` : '',
  ];
  return parts.filter((part) => part !== '').join(' · ');
}
