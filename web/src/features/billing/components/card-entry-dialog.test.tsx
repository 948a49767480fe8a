import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  cachedLibrary,
  type ConfirmSetupResult,
  type PaymentInstance,
  type PaymentLibrary,
} from '../../../lib/payments';
import { CARD_FAILED, CardEntryDialog, cardAppearance, type CardEntryDialogProps } from './card-entry-dialog';

const SECRET = 'seti_123_secret_do_not_log';

interface FakeOptions {
  element?: 'ready' | 'loaderror';
  confirm?: () => Promise<ConfirmSetupResult>;
  /** Rejects the loads of the first `failLoads` calls. */
  failLoads?: number;
}

/** A payment library whose element reports as told and whose confirmation answers as told. */
function fakeLibrary({ element = 'ready', confirm, failLoads = 0 }: FakeOptions = {}) {
  const record = { loads: 0, elementsOptions: [] as unknown[], created: [] as unknown[], destroyed: 0 };
  const instance: PaymentInstance = {
    elements(options) {
      record.elementsOptions.push(options);
      return {
        create(type, options) {
          record.created.push([type, options]);
          const handlers = new Map<string, () => void>();
          return {
            on: (event, handler) => void handlers.set(event, handler),
            mount: (container) => {
              container.append('hosted fields');
              queueMicrotask(() => handlers.get(element)?.());
            },
            destroy: () => void (record.destroyed += 1),
          };
        },
      };
    },
    confirmSetup: confirm ?? (async () => ({ setupIntent: { payment_method: 'pm_x' } })),
  };
  const library: PaymentLibrary = cachedLibrary(async () => {
    record.loads += 1;
    if (record.loads <= failLoads) throw new Error('script blocked');
    return instance;
  });
  return { library, record };
}

function mount(props: Omit<Partial<CardEntryDialogProps>, 'library'> & { library: PaymentLibrary }) {
  const onCollected = vi.fn();
  const onClose = vi.fn();
  const { library, ...rest } = props;
  const view = render(
    <CardEntryDialog
      headline="Add a card"
      onCollected={onCollected}
      onClose={onClose}
      library={async () => library}
      setup={async () => ({ client_secret: SECRET, publishable_key: 'pk_test_1' })}
      {...rest}
    />,
  );
  return { ...view, onCollected, onClose };
}

const confirmButton = (name: RegExp | string = /Subscribe/) => screen.findByRole('button', { name });

afterEach(() => vi.restoreAllMocks());

describe('card entry', () => {
  it('opens the hosted fields with the set-up secret, the appearance and the tab layout', async () => {
    const { library, record } = fakeLibrary();
    mount({ library });
    expect(screen.getByRole('dialog', { name: 'Secure card entry' })).toBeInTheDocument();
    expect(screen.getByText('Opening secure fields…')).toBeInTheDocument();
    expect(await confirmButton('Subscribe')).toBeInTheDocument();
    expect(screen.queryByText('Opening secure fields…')).toBeNull();
    expect(record.elementsOptions).toEqual([{ clientSecret: SECRET, appearance: cardAppearance }]);
    expect(record.created).toEqual([['payment', { layout: 'tabs' }]]);
    expect(screen.getByText('Card details go to Stripe only — never our servers')).toBeInTheDocument();
  });

  it('shows only the failure sentence when the fields fail to load', async () => {
    const { library } = fakeLibrary({ element: 'loaderror' });
    const { onClose } = mount({ library });
    expect(await screen.findByText(CARD_FAILED)).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: /Subscribe/ })).toBeNull();
    expect(screen.queryByText('Card details go to Stripe only — never our servers')).toBeNull();
    await userEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(onClose).toHaveBeenCalledOnce();
  });

  it('fails the same way when the set-up cannot be had', async () => {
    const { library } = fakeLibrary();
    mount({ library, setup: () => Promise.reject(new Error('offline')) });
    expect(await screen.findByText(CARD_FAILED)).toBeInTheDocument();
  });

  it.each([
    [{ error: {} }, "That card didn't go through — nothing was charged."],
    [{ error: { message: 'Your card number is incomplete.' } }, 'Your card number is incomplete.'],
    [{ setupIntent: { payment_method: null } }, "That card didn't go through — nothing was charged. Try again."],
  ])('a confirmation answered %o says "%s" and stays usable', async (answer, sentence) => {
    const { library } = fakeLibrary({ confirm: async () => answer });
    const { onCollected } = mount({ library });
    await userEvent.click(await confirmButton());
    expect(await screen.findByRole('alert')).toHaveTextContent(sentence);
    expect(onCollected).not.toHaveBeenCalled();
    expect(screen.getByRole('button', { name: 'Subscribe' })).not.toHaveAttribute('aria-disabled');
  });

  it.each([['pm_x'], [{ id: 'pm_x' }]])('hands the collected card (%o) to the caller', async (method) => {
    const { library } = fakeLibrary({ confirm: async () => ({ setupIntent: { payment_method: method } }) });
    const { onCollected } = mount({ library });
    await userEvent.click(await confirmButton());
    expect(onCollected).toHaveBeenCalledWith('pm_x');
  });

  it.each([
    [{ priceLine: '$5.00' }, 'Subscribe · $5.00'],
    [{ priceLine: '$5.00', ctaLabel: 'Save card' }, 'Save card'],
    [{}, 'Subscribe'],
    [{ busy: true, workingLabel: 'Saving…' }, 'Saving…'],
    [{ busy: true }, 'Subscribing…'],
  ])('labels the button for %o as "%s"', async (props, label) => {
    const { library } = fakeLibrary();
    mount({ library, ...props });
    expect(await confirmButton(label)).toBeInTheDocument();
  });

  it('shows the price line and note under the headline', async () => {
    const { library } = fakeLibrary();
    mount({ library, headline: '500 credits', priceLine: '$5.00', priceNote: 'Charged once.' });
    await confirmButton();
    expect(screen.getAllByText('500 credits')).toHaveLength(2);
    expect(screen.getByText('Charged once.')).toBeInTheDocument();
  });

  it('ignores Close, Escape and the backdrop while working, and answers them otherwise', async () => {
    const { library } = fakeLibrary();
    const { onClose, rerender } = mount({ library, busy: true });
    await confirmButton('Subscribing…');
    await userEvent.click(screen.getByRole('button', { name: 'Close' }));
    await userEvent.keyboard('{Escape}');
    const backdrop = document.querySelector('[data-card-entry-backdrop]')!;
    await userEvent.pointer({ keys: '[MouseLeft]', target: backdrop });
    expect(onClose).not.toHaveBeenCalled();
    rerender(
      <CardEntryDialog
        headline="Add a card"
        onCollected={() => {}}
        onClose={onClose}
        library={async () => library}
        setup={async () => ({ client_secret: SECRET, publishable_key: 'pk_test_1' })}
      />,
    );
    await userEvent.pointer({ keys: '[MouseLeft]', target: backdrop });
    expect(onClose).toHaveBeenCalledOnce();
  });

  it('loads the library once for two dialogs of one key, and again after a failed load', async () => {
    const once = fakeLibrary();
    const first = mount({ library: once.library });
    await confirmButton();
    first.unmount();
    mount({ library: once.library });
    await confirmButton();
    expect(once.record.loads).toBe(1);

    const flaky = fakeLibrary({ failLoads: 1 });
    const failed = mount({ library: flaky.library });
    expect(await screen.findByText(CARD_FAILED)).toBeInTheDocument();
    failed.unmount();
    mount({ library: flaky.library });
    expect(await confirmButton()).toBeInTheDocument();
    expect(flaky.record.loads).toBe(2);
  });

  it('destroys the fields on close and drops a result that comes afterwards', async () => {
    let answer: (result: ConfirmSetupResult) => void = () => {};
    const { library, record } = fakeLibrary({ confirm: () => new Promise((resolve) => (answer = resolve)) });
    const { onCollected, unmount } = mount({ library });
    await userEvent.click(await confirmButton());
    unmount();
    expect(record.destroyed).toBe(1);
    await act(async () => answer({ setupIntent: { payment_method: 'pm_late' } }));
    expect(onCollected).not.toHaveBeenCalled();
  });

  it('writes the set-up secret to no console line, whatever happens', async () => {
    const lines: unknown[][] = [];
    for (const level of ['log', 'info', 'warn', 'error', 'debug'] as const) {
      vi.spyOn(console, level).mockImplementation((...args: unknown[]) => void lines.push(args));
    }
    const { library } = fakeLibrary({ confirm: () => Promise.reject(new Error('network')) });
    mount({ library });
    await userEvent.click(await confirmButton());
    await screen.findByRole('alert');
    const failing = fakeLibrary({ element: 'loaderror' });
    mount({ library: failing.library });
    await screen.findByText(CARD_FAILED);
    expect(JSON.stringify(lines)).not.toContain(SECRET);
  });
});
