import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { ConsentCardChrome, type ConsentCardState } from './consent-card-chrome';

function card(state: ConsentCardState, extra: Partial<Parameters<typeof ConsentCardChrome>[0]> = {}) {
  const onAllow = vi.fn();
  const onDecline = vi.fn();
  render(
    <ConsentCardChrome
      agentName="Pax"
      summary="Pax wants to control Foo."
      state={state}
      allowLabel="Allow"
      declineLabel="Not now"
      onAllow={onAllow}
      onDecline={onDecline}
      resolvedLabel="Allowed"
      error="It went wrong"
      footnote="Turn it off later."
      {...extra}
    />,
  );
  const dialog = screen.getByRole('alertdialog', { name: 'Pax — Pax wants to control Foo.' });
  return { onAllow, onDecline, dialog };
}

describe('ConsentCardChrome', () => {
  it.each([
    // state, buttons enabled, keys answer, texts shown
    ['pending', true, true, ['Turn it off later.']],
    ['submitting', false, false, ['Turn it off later.']],
    ['error', true, true, ['It went wrong', 'Turn it off later.']],
    ['resolved', null, false, ['Allowed', 'It went wrong']],
  ] as const)('%s', (state, enabled, keys, texts) => {
    const { onAllow, onDecline, dialog } = card(state);
    const allow = screen.queryByRole('button', { name: 'Allow' });
    if (enabled === null) expect(allow).toBeNull();
    else expect(allow?.hasAttribute('disabled')).toBe(!enabled);
    for (const text of texts) expect(screen.getByText(text)).toBeInTheDocument();
    fireEvent.keyDown(dialog, { key: 'Enter' });
    fireEvent.keyDown(dialog, { key: 'Escape' });
    expect([onAllow.mock.calls.length, onDecline.mock.calls.length]).toEqual(keys ? [1, 1] : [0, 0]);
  });

  it('leaves Enter on a button to the button', () => {
    const { onAllow, onDecline } = card('pending');
    fireEvent.keyDown(screen.getByRole('button', { name: 'Not now' }), { key: 'Enter' });
    expect([onAllow.mock.calls.length, onDecline.mock.calls.length]).toEqual([0, 0]);
  });

  it('hides its buttons on request and shows the detail and extra content', () => {
    card('pending', { hideButtons: true, detail: 'GMAIL SEND', children: <p>Pairing code 123456</p> });
    expect(screen.queryAllByRole('button')).toEqual([]);
    expect(screen.getByText('GMAIL SEND')).toBeInTheDocument();
    expect(screen.getByText('Pairing code 123456')).toBeInTheDocument();
  });
});
