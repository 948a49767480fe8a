import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { renderApp } from '../../../test/render-app';
import { PREVIEW_UPDATE_EVENT } from '../hooks/preview';
import type { UpdateInfo } from '../update-info';
import { UpdatePrompt } from './update-prompt';

function available(overrides: Partial<UpdateInfo> = {}): UpdateInfo {
  return {
    kind: 'available',
    version: '2.0.13',
    notes: '## Fixes\n- one\nA **b** word',
    date: '2026-12-01T10:00:00Z',
    install: vi.fn(() => Promise.resolve()),
    ...overrides,
  };
}

function Harness({ info, initiallyOpen = true }: { info: UpdateInfo; initiallyOpen?: boolean }) {
  const [open, setOpen] = useState(initiallyOpen);
  return <UpdatePrompt info={info} open={open} onOpenChange={setOpen} />;
}

describe('the update dialog', () => {
  it('shows the release with its date and renders headings, bullets and bold', () => {
    render(<Harness info={available()} />);
    const dialog = screen.getByRole('dialog', { name: 'Olvy OS v2.0.13' });
    expect(within(dialog).getByText('Update ready')).toBeInTheDocument();
    expect(within(dialog).getByText('December 1, 2026')).toBeInTheDocument();
    expect(within(dialog).getByRole('heading', { name: 'Fixes' })).toBeInTheDocument();
    expect(within(dialog).getByRole('listitem')).toHaveTextContent('one');
    expect(within(dialog).getByText('b').tagName).toBe('STRONG');
    expect(within(dialog).getByRole('button', { name: 'Update & Restart' })).toBeEnabled();
    expect(within(dialog).getByRole('button', { name: 'Later' })).toBeInTheDocument();
  });

  it('shows the fixed sentence for empty notes and no date that does not parse', () => {
    render(<Harness info={available({ notes: '  ', date: 'soon' })} />);
    expect(screen.getByText('This update includes improvements and fixes.')).toBeInTheDocument();
    expect(screen.queryByText(/2026/)).not.toBeInTheDocument();
  });

  it('closes with "Later" to the pill, which opens it again', async () => {
    const user = userEvent.setup();
    render(<Harness info={available()} />);
    await user.click(screen.getByRole('button', { name: 'Later' }));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    const pill = screen.getByRole('button', { name: 'Update' });
    expect(pill).toHaveAttribute('title', 'Olvy OS v2.0.13 available — click to update');
    await user.click(pill);
    expect(screen.getByRole('dialog', { name: 'Olvy OS v2.0.13' })).toBeInTheDocument();
  });

  it('hides Later and Close while installing and makes the button usable again after a failure', async () => {
    const user = userEvent.setup();
    let fail: (reason: unknown) => void = () => {};
    const install = vi.fn(() => new Promise<void>((_, reject) => (fail = reject)));
    render(<Harness info={available({ install })} />);

    await user.click(screen.getByRole('button', { name: 'Update & Restart' }));
    expect(install).toHaveBeenCalledTimes(1);
    expect(screen.getByRole('button', { name: 'Updating…' })).toBeDisabled();
    expect(screen.queryByRole('button', { name: 'Later' })).not.toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Close' })).not.toBeInTheDocument();
    await user.click(screen.getByTestId('update-backdrop'));
    expect(screen.getByRole('dialog')).toBeInTheDocument();

    await act(async () => fail('Nothing was installed.'));
    expect(screen.getByRole('button', { name: 'Update & Restart' })).toBeEnabled();
    expect(screen.getByRole('button', { name: 'Later' })).toBeInTheDocument();
    await user.click(screen.getByTestId('update-backdrop'));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
  });

  it('takes the focus, keeps Tab inside, closes on Escape and gives the focus back', async () => {
    const user = userEvent.setup();
    function Page() {
      const [open, setOpen] = useState(false);
      return (
        <>
          <input aria-label="Email" onKeyDown={(event) => event.key === 'u' && setOpen(true)} />
          {open && <UpdatePrompt info={available()} open onOpenChange={setOpen} />}
        </>
      );
    }
    render(<Page />);
    await user.click(screen.getByRole('textbox', { name: 'Email' }));
    await user.keyboard('u');
    const update = screen.getByRole('button', { name: 'Update & Restart' });
    expect(update).toHaveFocus();
    await user.tab();
    expect(screen.getByRole('button', { name: 'Close' })).toHaveFocus();
    await user.tab({ shift: true });
    expect(update).toHaveFocus();
    await user.tab({ shift: true });
    expect(screen.getByRole('button', { name: 'Later' })).toHaveFocus();
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(screen.getByRole('textbox', { name: 'Email' })).toHaveFocus();
  });

  it('ignores Escape while installing', async () => {
    const user = userEvent.setup();
    render(<Harness info={available({ install: () => new Promise<void>(() => {}) })} />);
    await user.click(screen.getByRole('button', { name: 'Update & Restart' }));
    await user.keyboard('{Escape}');
    expect(screen.getByRole('dialog')).toBeInTheDocument();
  });

  it('offers only "Got it" for what is new, and no pill once closed', async () => {
    const user = userEvent.setup();
    render(<Harness info={available({ kind: 'whatsnew' })} />);
    expect(screen.getByText("What's new", { selector: '.update-header *' })).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Update & Restart' })).not.toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Got it' }));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Update' })).not.toBeInTheDocument();
  });

  it('opens the sample on the preview event over any page', async () => {
    renderApp('/login');
    act(() => void window.dispatchEvent(new Event(PREVIEW_UPDATE_EVENT)));
    const dialog = await screen.findByRole('dialog', { name: 'Olvy OS v1.0.34' });
    for (const section of ['New', 'Improved', 'Fixed']) {
      expect(within(dialog).getByRole('heading', { name: section })).toBeInTheDocument();
    }
    expect(within(dialog).getByRole('button', { name: 'Got it' })).toBeInTheDocument();
  });
});
