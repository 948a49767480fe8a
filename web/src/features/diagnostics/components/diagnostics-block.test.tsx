// The diagnostics block as a user meets it: the two buttons, "Copied" for a
// moment, one action at a time, a failure shown under the row.
import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { ManualClock } from '../../../test/fakes';
import { DiagnosticsBlock } from './diagnostics-block';

function controlled() {
  const pending: Record<'reveal' | 'copy', Array<{ resolve: () => void; reject: (e: unknown) => void }>> = {
    reveal: [],
    copy: [],
  };
  const make = (kind: 'reveal' | 'copy') =>
    vi.fn(() => new Promise<void>((resolve, reject) => pending[kind].push({ resolve, reject })));
  return { pending, actions: { reveal: make('reveal'), copy: make('copy') } };
}

const revealButton = () => screen.getByRole('button', { name: 'Reveal the log file' });
const copyButton = () => screen.getByRole('button', { name: 'Copy diagnostics to the clipboard' });

describe('DiagnosticsBlock', () => {
  it('shows the row, its hint and the two buttons', () => {
    render(<DiagnosticsBlock actions={controlled().actions} />);
    expect(screen.getByText('Local activity log')).toBeInTheDocument();
    expect(
      screen.getByText(
        'What the app did on this machine — updates, machine access, the browser bridge. Never your conversations.',
      ),
    ).toBeInTheDocument();
    expect(revealButton()).toHaveTextContent('Reveal log');
    expect(copyButton()).toHaveTextContent('Copy diagnostics');
  });

  it('shows "Copied" for 2,000 ms after a copy, with reveal held back while copying', async () => {
    const user = userEvent.setup();
    const clock = new ManualClock();
    const { pending, actions } = controlled();
    render(<DiagnosticsBlock actions={actions} timers={clock} />);
    await user.click(copyButton());
    expect(copyButton()).toHaveAttribute('aria-busy', 'true');
    expect(revealButton()).toBeDisabled();
    await user.click(copyButton());
    expect(actions.copy).toHaveBeenCalledTimes(1);
    await act(async () => pending.copy[0]?.resolve());
    expect(copyButton()).toHaveTextContent('Copied');
    expect(revealButton()).toBeEnabled();
    act(() => clock.advance(1999));
    expect(copyButton()).toHaveTextContent('Copied');
    act(() => clock.advance(1));
    expect(copyButton()).toHaveTextContent('Copy diagnostics');
  });

  it("shows a failure's message as an alert under the row until the next action", async () => {
    const user = userEvent.setup();
    const { pending, actions } = controlled();
    render(<DiagnosticsBlock actions={actions} />);
    await user.click(revealButton());
    expect(revealButton()).toHaveAttribute('aria-busy', 'true');
    expect(copyButton()).toBeDisabled();
    await act(async () => pending.reveal[0]?.reject('The log folder could not be shown.'));
    expect(screen.getByRole('alert')).toHaveTextContent('The log folder could not be shown.');
    expect(copyButton()).toBeEnabled();
    await user.click(revealButton());
    expect(screen.queryByRole('alert')).toBeNull();
    await act(async () => pending.reveal[1]?.resolve());
    expect(screen.queryByRole('alert')).toBeNull();
    expect(revealButton()).toHaveAttribute('aria-busy', 'false');
  });
});
