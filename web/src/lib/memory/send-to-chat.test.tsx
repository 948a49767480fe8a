import { act, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { describe, expect, it } from 'vitest';
import { ManualClock } from '../../test/fakes';
import { DRAWER_OPEN_EVENT } from '../../stores/conversation-drawer-store';
import { sendToChat } from './send-to-chat';

/** A composer-like field whose state follows typing, shown once the drawer-open event arrives. */
function Drawer({ label, sent }: { label: string; sent: string[] }) {
  const [open, setOpen] = useState(false);
  const [draft, setDraft] = useState('');
  if (!open) {
    window.addEventListener(DRAWER_OPEN_EVENT, () => setOpen(true), { once: true });
    return null;
  }
  return (
    <form aria-label="Send a message" onSubmit={() => sent.push(draft)}>
      <textarea aria-label={label} value={draft} onChange={(e) => setDraft(e.target.value)} />
      <output>{draft}</output>
    </form>
  );
}

describe('handing a question to the chat', () => {
  it.each(['Message Olvy', 'Chat with Olvy'])(
    'fills the field labelled "%s" once the drawer opens, sending nothing',
    (label) => {
      const clock = new ManualClock();
      const sent: string[] = [];
      render(<Drawer label={label} sent={sent} />);
      act(() => sendToChat('Tell me about "Q3 plan"', { clock }));
      act(() => clock.advance(50));
      const field = screen.getByRole('textbox', { name: label }) as HTMLTextAreaElement;
      expect(field.value).toBe('Tell me about "Q3 plan"');
      expect(screen.getByRole('status')).toHaveTextContent('Tell me about "Q3 plan"');
      expect(document.activeElement).toBe(field);
      expect(field.selectionStart).toBe(field.value.length);
      expect(sent).toEqual([]);
      expect(clock.pending()).toEqual([]);
    },
  );

  it('keeps looking every 50 ms and gives up after 20 tries', () => {
    const clock = new ManualClock();
    const opened: unknown[] = [];
    const onOpen = (event: Event) => opened.push((event as CustomEvent).detail);
    window.addEventListener(DRAWER_OPEN_EVENT, onOpen);
    sendToChat('hello', { clock });
    window.removeEventListener(DRAWER_OPEN_EVENT, onOpen);
    expect(opened).toEqual([{ source: 'search' }]);
    for (let i = 0; i < 19; i += 1) {
      expect(clock.pending()).toEqual([50]);
      clock.advance(50);
    }
    expect(clock.pending()).toEqual([50]);
    clock.advance(50);
    expect(clock.pending()).toEqual([]);
  });

  it('finds a field that appears late', () => {
    const clock = new ManualClock();
    sendToChat('late', { clock });
    clock.advance(500);
    const area = document.createElement('textarea');
    area.setAttribute('aria-label', 'Chat with Ada');
    document.body.append(area);
    clock.advance(50);
    expect(area.value).toBe('late');
    expect(clock.pending()).toEqual([]);
    area.remove();
  });
});
