import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setWindowLink } from '../../../lib/page/cross-window';
import { useChatStore } from '../../../stores/chat-store';
import { useNotificationStore, type AppNotification } from '../../../stores/notification-store';
import { at, cloud } from '../../../test/cloud';
import { ManualClock } from '../../../test/fakes';
import { stackLayout } from '../hooks/stack-layout';
import { ApprovalStack, STACK_HEIGHT_VAR } from './approval-stack';
import { ToolApprovalCard } from './tool-approval-card';

const notes = () => useNotificationStore.getState().notifications;
const stackHeight = () => document.documentElement.style.getPropertyValue(STACK_HEIGHT_VAR);

const approval = (n: number): AppNotification => ({
  id: `approval-a${n}`,
  type: 'approval',
  agentName: 'Juno',
  summary: `Requesting permission to task ${n}`,
  timestamp: `2030-05-01T10:0${n}:00.000Z`,
  approvalId: `a${n}`,
  toolName: `GMAIL_SEND_EMAIL_${n}`,
  companionSlug: 'juno',
});

/** The approval as the stream leaves it: a notification and the chat's step. */
function request(n: number) {
  useNotificationStore.getState().push(approval(n));
  useChatStore.getState().addStatusAck({
    id: `approval-a${n}`,
    agentSlug: 'juno',
    text: 'Send an email in Gmail',
    phase: 'received',
    timestamp: 0,
    approval: {
      approvalId: `a${n}`,
      askText: 'Send an email in Gmail',
      doneText: 'Sent an email in Gmail',
      danger: false,
    },
  });
}

function answers(status = 200) {
  const sent: Array<[string, unknown]> = [];
  cloud.use(
    http.post(at('/tool-approvals/:id'), async ({ request: r, params }) => {
      sent.push([String(params.id), await r.json()]);
      return status === 200 ? HttpResponse.json({ ok: true }) : HttpResponse.json({ detail: 'down' }, { status });
    }),
  );
  return sent;
}

const resize = (width: number, height: number) => {
  Object.assign(window, { innerWidth: width, innerHeight: height });
  window.dispatchEvent(new Event('resize'));
};

let clock: ManualClock;
beforeEach(() => {
  clock = new ManualClock();
  resize(1280, 800);
});
afterEach(() => setWindowLink(null));

describe('stackLayout', () => {
  it.each([
    // waiting, window, visible, more, top, width
    [0, [1280, 800], 0, 0, 110, 560],
    [3, [1280, 800], 3, 0, 110, 560],
    [4, [1280, 800], 3, 1, 110, 560],
    // 500 - 160 - (3 * 96 + 2 * 8) = 36: the stack moves up to stay in the window.
    [5, [400, 500], 3, 2, 36, 368],
    [1, [300, 200], 1, 0, 0, 268],
  ])('%i waiting in %j', (waiting, [width, height], visible, more, top, stackWidth) => {
    expect(stackLayout(waiting, width!, height!)).toEqual({ visible, more, top, width: stackWidth });
  });
});

describe('the approval stack', () => {
  it('shows three of four cards, oldest first, "+1 more", 110 px down, and publishes its height', async () => {
    const measure = vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (
      this: HTMLElement,
    ) {
      return { height: this.dataset.testid === 'approval-stack' ? 330 : 0 } as DOMRect;
    });
    render(<ApprovalStack clock={clock} />);
    expect(stackHeight()).toBe('0px');
    act(() => [1, 2, 3, 4].forEach(request));
    const cards = screen.getAllByRole('alertdialog');
    expect(cards.map((card) => card.getAttribute('aria-label'))).toEqual([
      'Juno — Requesting permission to task 1',
      'Juno — Requesting permission to task 2',
      'Juno — Requesting permission to task 3',
    ]);
    expect(within(cards[0]!).getByText('GMAIL SEND EMAIL 1')).toBeInTheDocument();
    expect(screen.getByText('+1 more')).toBeInTheDocument();
    expect(screen.getByTestId('approval-stack')).toHaveStyle({ top: '110px', width: '560px' });
    expect(stackHeight()).toBe('340px');
    measure.mockRestore();
  });

  it('answers on a card: "Approved", both stores resolved, gone 2 s later and the next comes into view', async () => {
    const sent = answers();
    render(<ApprovalStack clock={clock} />);
    act(() => [1, 2, 3, 4].forEach(request));
    const first = screen.getAllByRole('alertdialog')[0]!;
    fireEvent.click(within(first).getByRole('button', { name: 'Approve' }));
    expect(within(first).getByRole('button', { name: 'Approve' })).toBeDisabled();
    expect(within(first).getByRole('button', { name: 'Deny' })).toBeDisabled();
    await within(first).findByText('Approved');
    expect(sent).toEqual([['a1', { approved: true }]]);
    expect(notes().find((n) => n.id === 'approval-a1')).toMatchObject({ resolved: true, resolvedResult: 'approved' });
    expect(useChatStore.getState().statusAcks.map((a) => a.id)).toEqual(['approval-a2', 'approval-a3', 'approval-a4']);
    expect(useChatStore.getState().messages.juno?.map((m) => m.content)).toEqual(['Sent an email in Gmail']);
    act(() => clock.advance(1999));
    expect(screen.getAllByRole('alertdialog')).toHaveLength(3);
    act(() => clock.advance(1));
    expect(screen.getAllByRole('alertdialog').map((card) => card.getAttribute('aria-label'))).toEqual([
      'Juno — Requesting permission to task 2',
      'Juno — Requesting permission to task 3',
      'Juno — Requesting permission to task 4',
    ]);
    expect(screen.queryByText(/more$/)).toBeNull();
  });

  it('keeps a card pending with the error when the answer fails, resolving nothing', async () => {
    const sent = answers(500);
    render(<ApprovalStack clock={clock} />);
    act(() => request(1));
    fireEvent.click(screen.getByRole('button', { name: 'Deny' }));
    await screen.findByText("Couldn't send that — try again");
    expect(sent).toEqual([['a1', { approved: false }]]);
    expect(screen.getByRole('button', { name: 'Approve' })).toBeEnabled();
    expect(screen.getByRole('button', { name: 'Deny' })).toBeEnabled();
    expect(notes()[0]?.resolved).toBeUndefined();
    expect(useChatStore.getState().statusAcks.map((a) => a.id)).toEqual(['approval-a1']);
    act(() => clock.advance(10_000));
    expect(screen.getByRole('alertdialog')).toBeInTheDocument();
  });

  it.each([
    ['approved', 'Approved'],
    ['denied', 'Denied'],
    [undefined, 'Approved'],
  ])('closes a card resolved elsewhere (%s) 2 s after showing "%s"', (result, label) => {
    render(<ApprovalStack clock={clock} />);
    act(() => [1, 2].forEach(request));
    act(() => useNotificationStore.getState().resolveApproval('a2', result));
    const second = screen.getAllByRole('alertdialog')[1]!;
    expect(within(second).getByText(label)).toBeInTheDocument();
    act(() => clock.advance(2000));
    expect(screen.getAllByRole('alertdialog')).toHaveLength(1);
    expect(stackHeight()).not.toBe('0px');
  });

  it('never shows an approval resolved before it was shown', () => {
    act(() => request(1));
    act(() => useNotificationStore.getState().resolveApproval('a1', 'approved'));
    render(<ApprovalStack clock={clock} />);
    expect(screen.queryByRole('alertdialog')).toBeNull();
    expect(stackHeight()).toBe('0px');
  });

  it('answers from the keyboard only with the focus inside the card', async () => {
    const sent = answers();
    render(
      <>
        <input aria-label="Message" />
        <ApprovalStack clock={clock} />
      </>,
    );
    act(() => [1, 2].forEach(request));
    const field = screen.getByRole('textbox', { name: 'Message' });
    fireEvent.keyDown(field, { key: 'Enter' });
    const [first, second] = screen.getAllByRole('alertdialog');
    fireEvent.keyDown(within(first!).getByRole('button', { name: 'Deny' }), { key: 'Enter' });
    await act(async () => {});
    expect(sent).toEqual([]);
    fireEvent.keyDown(first!, { key: 'Enter' });
    await within(first!).findByText('Approved');
    fireEvent.keyDown(second!, { key: 'Escape' });
    await within(second!).findByText('Denied');
    expect(sent).toEqual([
      ['a1', { approved: true }],
      ['a2', { approved: false }],
    ]);
  });
});

describe('a card in a detached window', () => {
  it('resolves the notification in the main window', async () => {
    answers();
    const sent: Array<[string, unknown]> = [];
    setWindowLink({ label: () => 'detached-chat-x', emitToMain: (event, payload) => void sent.push([event, payload]) });
    render(<ToolApprovalCard notification={approval(1)} clock={clock} onSettled={() => {}} />);
    fireEvent.click(screen.getByRole('button', { name: 'Approve' }));
    await screen.findByText('Approved');
    expect(sent).toEqual([['xwin:notify', { action: 'resolveApproval', args: ['a1', 'approved'] }]]);
  });
});
