// The memory panel as the user meets it over the world: the search and what it
// says, the filters (kept open or shut for the session), the timeline and its
// sliders, the topics and their dialog, and giving her files.
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { ManualClock } from '../../../test/fakes';
import { presetRange } from '../../../lib/memory/filters';
import type { InventoryCluster } from '../../../lib/memory/model';
import { useBrainFocusStore } from '../../../stores/brain-focus-store';
import { useBrainUploadStore } from '../../../stores/brain-upload-store';
import { FILTERS_OPEN_KEY } from '../lib/filters-open';
import { BrainHud } from './brain-hud';
import { TopicsDialog } from './topics-dialog';

const HOUR = 3_600_000;
const START = Date.UTC(2026, 0, 1);

function mount(clock = new ManualClock()) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <QueryClientProvider client={client}>
      <BrainHud clock={clock} />
    </QueryClientProvider>,
  );
  return clock;
}

const panel = () => screen.getByRole('complementary', { name: 'Her memory — search, filters and the files' });
const clusters = (n: number): InventoryCluster[] =>
  Array.from({ length: n }, (_, i) => ({ id: `c${i}`, label: `Topic ${i}`, count: n - i, dominant: null }));

// Stamps over exactly 28 hours, so a bucket is an hour: bucket 10 holds four, the others two, one or none.
const stamps = [
  START,
  ...Array.from({ length: 28 }, (_, i) => START + i * HOUR + HOUR / 2).filter((_, i) => i % 3 !== 1),
  ...Array.from({ length: 4 }, () => START + 10 * HOUR + HOUR / 4),
  START + 28 * HOUR,
];

const uploadFiles = useBrainUploadStore.getState().uploadFiles;
afterEach(() => useBrainUploadStore.setState({ uploadFiles }));

describe('the search', () => {
  it('says when the search fails and asks again on "Try again"', async () => {
    let asked = 0;
    cloud.use(
      http.get(at('/search'), () => {
        asked += 1;
        return HttpResponse.json({ detail: 'down' }, { status: 500 });
      }),
    );
    const clock = mount();
    fireEvent.change(within(panel()).getByRole('searchbox', { name: 'Search memory' }), {
      target: { value: 'plan' },
    });
    expect(useBrainFocusStore.getState().query).toBe('plan');
    act(() => clock.advance(250));
    await screen.findByText("Search isn't reaching her memory right now.");
    expect(asked).toBe(1);
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    await waitFor(() => expect(asked).toBe(2));
  });

  it.each([
    [0, 'Nothing in her memory matches that yet'],
    [3, 'of these match'],
  ])('shows a match count of %i as %j', (count, text) => {
    useBrainFocusStore.setState({ matchedCount: count });
    mount();
    expect(within(panel()).getByRole('status')).toHaveTextContent(count === 0 ? text : `${count}${text}`);
  });

  it('clears the query with "Clear search"', () => {
    cloud.use(http.get(at('/search'), () => HttpResponse.json({ results: [] })));
    useBrainFocusStore.getState().setQuery('plan');
    mount();
    fireEvent.click(screen.getByRole('button', { name: 'Clear search' }));
    expect(useBrainFocusStore.getState().query).toBe('');
    expect(screen.queryByRole('button', { name: 'Clear search' })).toBeNull();
  });
});

describe('the filters', () => {
  it('start collapsed when the session says "0", sum up what is on, and remember a toggle', () => {
    sessionStorage.setItem(FILTERS_OPEN_KEY, '0');
    useBrainFocusStore.setState({
      activeChips: ['people', 'calls'],
      activeClusters: ['c0'],
      timeRange: presetRange('week', START),
      inventory: {
        stamps: [],
        clusters: [{ id: 'c0', label: '**Context summary: Taxes**', count: 2, dominant: null }],
      },
    });
    mount();
    const header = within(panel()).getByRole('button', { name: /Filters/ });
    expect(header).toHaveAttribute('aria-expanded', 'false');
    expect(header).toHaveTextContent('4');
    expect(screen.getByText('People · Calls · Last week · Taxes')).toBeInTheDocument();
    fireEvent.click(header);
    expect(sessionStorage.getItem(FILTERS_OPEN_KEY)).toBe('1');
    expect(header).toHaveAttribute('aria-expanded', 'true');
    fireEvent.click(screen.getByRole('button', { name: 'Clear' }));
    expect(useBrainFocusStore.getState()).toMatchObject({ activeChips: [], activeClusters: [] });
  });

  it('open by default, with a chip per stored category that toggles it', () => {
    useBrainFocusStore.setState({
      typeCounts: { memories: 4, people: 0, topics: 0, conversations: 2, calls: 0, knowledge: 0 },
    });
    mount();
    const chips = within(screen.getByRole('group', { name: 'Show only' })).getAllByRole('button');
    expect(chips.map((c) => c.textContent)).toEqual(['Memories4', 'Conversations2']);
    fireEvent.click(chips[1] as HTMLElement);
    expect(useBrainFocusStore.getState().activeChips).toEqual(['conversations']);
    expect(chips[1]).toHaveAttribute('aria-pressed', 'true');
  });

  it('show six topics and "See all" that opens the topics dialog', () => {
    useBrainFocusStore.setState({ inventory: { stamps: [], clusters: clusters(7) } });
    mount();
    const about = within(panel()).getAllByRole('button', { name: /^Topic \d/ });
    expect(about).toHaveLength(6);
    fireEvent.click(about[0] as HTMLElement);
    expect(useBrainFocusStore.getState().activeClusters).toEqual(['c0']);
    fireEvent.click(screen.getByRole('button', { name: 'See all 7 topics' }));
    const dialog = screen.getByRole('dialog', { name: 'What her memory is about' });
    expect(within(dialog).getAllByRole('button', { name: /^Topic \d/ })).toHaveLength(7);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(useBrainFocusStore.getState().libraryOpen).toBe(false);
  });
});

describe('the timeline', () => {
  it('narrows the window to exactly the bucket of a pressed bar', () => {
    useBrainFocusStore.setState({ inventory: { stamps, clusters: [] } });
    mount();
    const group = screen.getByRole('group', { name: 'Show memories from' });
    const bars = within(group).getAllByRole('button');
    expect(bars).toHaveLength(28);
    const tallest = bars.find((b) => b.getAttribute('aria-label')?.startsWith('4 landed around '));
    expect(tallest).toBe(bars[10]);
    fireEvent.click(tallest as HTMLElement);
    expect(useBrainFocusStore.getState().timeRange).toEqual({
      from: START + 10 * HOUR,
      to: START + 11 * HOUR,
    });
    expect(screen.getByRole('radio', { name: 'All time' })).toHaveAttribute('aria-checked', 'false');
  });

  it.each([
    ['Right on "To" at the end stays open-ended', 'To', 'ArrowRight', { from: null, to: null }],
    ['Left on "To" moves the end back one bucket', 'To', 'ArrowLeft', { from: null, to: START + 27 * HOUR }],
    ['Right on "From" moves the start on one bucket', 'From', 'ArrowRight', { from: START + HOUR, to: null }],
  ])('%s', (_name, slider, key, range) => {
    useBrainFocusStore.setState({ inventory: { stamps, clusters: [] } });
    mount();
    fireEvent.keyDown(screen.getByRole('slider', { name: slider }), { key });
    expect(useBrainFocusStore.getState().timeRange).toMatchObject(range);
  });

  it('sets a preset window from now, and shows flat bars and "—" without stamps', () => {
    const clock = new ManualClock();
    clock.time = START + 40 * HOUR;
    mount(clock);
    expect(within(screen.getByRole('group', { name: 'Show memories from' })).queryAllByRole('button')).toHaveLength(0);
    expect(screen.getByText('—')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('radio', { name: 'Last day' }));
    expect(useBrainFocusStore.getState().timeRange).toEqual({ from: clock.time - 24 * HOUR, to: null, preset: 'day' });
    expect(screen.getByRole('radio', { name: 'Last day' })).toHaveAttribute('aria-checked', 'true');
  });
});

describe('the topics dialog', () => {
  it('pages 24 at a time and clamps its page when the list shrinks', () => {
    const props = {
      activeClusters: [],
      onToggle: () => {},
      onClose: () => {},
      rightFull: 0,
      reducedMotion: true,
    };
    const { rerender } = render(<TopicsDialog {...props} clusters={clusters(30)} />);
    expect(screen.getByText('1–24 of 30')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Previous' })).toBeDisabled();
    fireEvent.click(screen.getByRole('button', { name: 'Next' }));
    expect(screen.getByText('25–30 of 30')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Next' })).toBeDisabled();
    rerender(<TopicsDialog {...props} clusters={clusters(10)} />);
    expect(screen.getAllByRole('button', { name: /^Topic \d/ })).toHaveLength(10);
    expect(screen.queryByRole('button', { name: 'Next' })).toBeNull();
  });

  it('closes on a press outside the dialog only', () => {
    const onClose = vi.fn();
    render(
      <TopicsDialog
        clusters={clusters(3)}
        activeClusters={[]}
        onToggle={() => {}}
        onClose={onClose}
        rightFull={0}
        reducedMotion
      />,
    );
    const dialog = screen.getByRole('dialog');
    fireEvent.pointerDown(dialog);
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.pointerDown(dialog.parentElement as HTMLElement);
    expect(onClose).toHaveBeenCalledOnce();
  });
});

describe('giving her something', () => {
  it('hands chosen files to the uploads, resets the picker and closes the menu', () => {
    const spy = vi.fn(async () => {});
    useBrainUploadStore.setState({ uploadFiles: spy });
    mount();
    fireEvent.click(screen.getByRole('button', { name: 'Upload files & folders' }));
    expect(screen.getByRole('menuitem', { name: 'A folder…' })).toBeInTheDocument();
    const input = screen.getByTestId('hud-folder-input') as HTMLInputElement;
    expect(input).toHaveAttribute('webkitdirectory');
    const files = [new File(['a'], 'a.txt'), new File(['b'], 'b.txt')];
    fireEvent.change(input, { target: { files } });
    expect(spy).toHaveBeenCalledWith(files, null);
    expect(input.value).toBe('');
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('offers no menu while an upload runs, and a retry after failures', () => {
    const retryFailed = vi.fn(async () => {});
    useBrainUploadStore.setState({ batch: { phase: 'busy', total: 3, done: 1, failed: 0 } });
    mount();
    const button = screen.getByRole('button', { name: 'Reading 2 of 3' });
    fireEvent.click(button);
    expect(screen.queryByRole('menu')).toBeNull();
    act(() => useBrainUploadStore.setState({ batch: { phase: 'done', total: 3, done: 2, failed: 1 }, retryFailed }));
    expect(screen.getByText("2 of 3 arrived — 1 didn't.")).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    expect(retryFailed).toHaveBeenCalledOnce();
  });
});
