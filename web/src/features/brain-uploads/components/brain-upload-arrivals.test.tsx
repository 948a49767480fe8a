// The arrivals card as the user sees it: when it shows, its header, its rows
// and their marks, the folded rest, and its two buttons.
import { fireEvent, render, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { ArrivalItem, ArrivalStatus, Batch } from '../../../lib/memory/uploads/batch';
import { useBrainUploadStore } from '../../../stores/brain-upload-store';
import { BrainUploadArrivals } from './brain-upload-arrivals';

const item = (n: number, status: ArrivalStatus, extra: Partial<ArrivalItem> = {}): ArrivalItem => ({
  id: `u${n}`,
  name: `file-${n}.pdf`,
  size: 10,
  kind: 'document',
  status,
  progress: 0,
  ...extra,
});

const show = (batch: Batch, items: ArrivalItem[], visible = true) =>
  useBrainUploadStore.setState({ batch, items, visible });
const card = () => screen.getByRole('region', { name: 'Files arriving in the brain' });
const rows = () => within(card()).getAllByRole('listitem');

beforeEach(() => show({ phase: 'busy', total: 2, done: 1, failed: 0 }, [item(1, 'arrived'), item(2, 'uploading')]));

describe('when the card shows', () => {
  it.each<[string, () => void, boolean, boolean]>([
    ['visible with items', () => {}, false, true],
    ['hidden by the store', () => useBrainUploadStore.setState({ visible: false }), false, false],
    ['without items', () => useBrainUploadStore.setState({ items: [] }), false, false],
    ['covered by another surface', () => {}, true, false],
  ])('%s', (_label, arrange, hidden, shown) => {
    arrange();
    render(<BrainUploadArrivals hidden={hidden} />);
    expect(screen.queryByRole('region', { name: 'Files arriving in the brain' }) !== null).toBe(shown);
  });
});

describe('the card', () => {
  it('heads a running batch with its count and marks each row by its status', () => {
    show({ phase: 'busy', total: 4, done: 1, failed: 1 }, [
      item(1, 'arrived'),
      item(2, 'failed'),
      item(3, 'uploading', { progress: 0.42, folder: 'Trip / days' }),
      item(4, 'queued'),
    ]);
    render(<BrainUploadArrivals />);
    expect(within(card()).getByText('Arriving')).toBeInTheDocument();
    expect(within(card()).getByText('3 / 4')).toBeInTheDocument();
    expect(within(card()).queryByRole('button', { name: 'Try again' })).toBeNull();
    const [arrived, failed, uploading, queued] = rows();
    expect(within(arrived as HTMLElement).getByRole('img', { name: 'Arrived' })).toBeInTheDocument();
    expect(within(failed as HTMLElement).getByRole('img', { name: "Didn't arrive" })).toBeInTheDocument();
    expect(uploading).toHaveTextContent('42%');
    expect(within(uploading as HTMLElement).getByText('file-3.pdf')).toHaveAttribute(
      'title',
      'Trip / days / file-3.pdf',
    );
    expect(within(uploading as HTMLElement).getByText('days')).toBeInTheDocument();
    expect(queued).toHaveTextContent('—');
  });

  it('shows six of ten rows and folds the rest into one line', () => {
    show(
      { phase: 'busy', total: 10, done: 0, failed: 0 },
      Array.from({ length: 10 }, (_, i) => item(i + 1, i === 0 ? 'uploading' : 'queued')),
    );
    render(<BrainUploadArrivals />);
    expect(rows()).toHaveLength(6);
    expect(within(card()).getByText('4 waiting')).toBeInTheDocument();
  });

  it('offers a retry after failures and hides on request', () => {
    const retryFailed = vi.fn(async () => {});
    const dismiss = vi.fn();
    show({ phase: 'done', total: 3, done: 2, failed: 1 }, [item(1, 'arrived'), item(2, 'failed'), item(3, 'arrived')]);
    useBrainUploadStore.setState({ retryFailed, dismiss });
    render(<BrainUploadArrivals />);
    expect(within(card()).getByText("Some didn't arrive")).toBeInTheDocument();
    expect(within(card()).getByText('2 / 3')).toBeInTheDocument();
    fireEvent.click(within(card()).getByRole('button', { name: 'Try again' }));
    fireEvent.click(within(card()).getByRole('button', { name: 'Hide' }));
    expect([retryFailed.mock.calls.length, dismiss.mock.calls.length]).toEqual([1, 1]);
  });

  it.each<[Batch, string]>([
    [{ phase: 'done', total: 1, done: 1, failed: 0 }, 'Arrived1 / 1Hide'],
    [{ phase: 'error', total: 1, done: 0, failed: 1 }, "Didn't arrive0 / 1Try againHide"],
  ])('names the end of a batch: %j', (batch, header) => {
    show(batch, [item(1, batch.failed > 0 ? 'failed' : 'arrived')]);
    render(<BrainUploadArrivals />);
    expect(card().querySelector('header')?.textContent).toBe(header);
  });
});
