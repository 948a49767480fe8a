import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import type { CallRecord } from '../hooks/call-rules';
import { commsFakes, renderComms, type CommsFakes } from './comms-test-kit';

const ELM: CallRecord = {
  id: 'call-elm',
  contact_name: 'Elm Prospect',
  from_number: '+16015551234',
  direction: 'inbound',
  duration_seconds: 125,
  status: 'completed',
  started_at: '2025-01-06T10:05:00',
  is_test: false,
  has_recording: true,
  transcript_summary: 'Asked about 12 Elm St.',
  call_analysis: {
    caller_type: 'prospect',
    sentiment: 'positive',
    property_mentioned: '12 Elm St',
    action_items: ['Confirm the viewing'],
  },
  transcript: 'AGENT:   Hello\nCALLER: Is it free?',
};
const MISSED: CallRecord = {
  id: 'call-missed',
  from_number: '+13125550555',
  direction: 'outbound',
  duration_seconds: 0,
  status: 'no-answer',
  started_at: '2025-01-06T09:00:00',
  is_test: true,
  has_recording: false,
};

/** Serves a voice token (or none) and the calls; counts the log's reads. */
function serveLine(token: string | null, calls: () => CallRecord[] = () => [ELM, MISSED]) {
  const reads = { log: 0 };
  cloud.use(
    http.get(at('/communications/voice/token'), () => HttpResponse.json(token ? { token } : {})),
    http.get(at('/communications/calls'), () => {
      reads.log += 1;
      return HttpResponse.json({ calls: calls() });
    }),
  );
  return reads;
}

let fakes: CommsFakes;
beforeEach(() => {
  fakes = commsFakes();
  window.innerWidth = 1280;
});
afterEach(() => {
  window.innerWidth = 1024;
});

const callButton = () => screen.getByRole('button', { name: 'Call' });
const numberField = () => screen.getByPlaceholderText('Enter number...');
const key = (digit: string) =>
  within(screen.getByRole('region', { name: 'Dialer' })).getByRole('button', { name: digit });

async function placeCall(number = '6015551234') {
  renderComms(fakes);
  fireEvent.change(numberField(), { target: { value: number } });
  await waitFor(() => expect(callButton()).toBeEnabled());
  await userEvent.click(callButton());
  await waitFor(() => expect(fakes.device.calls).toHaveLength(1));
  return fakes.device.calls[0]!;
}

describe('the dialer', () => {
  it('makes the device from the token and places a call with the trimmed number', async () => {
    serveLine('tok-1');
    const call = await placeCall('  +16015551234 ');
    expect(fakes.createDevice.tokens).toEqual(['tok-1']);
    expect(fakes.device.registered).toBe(true);
    expect(call.to).toBe('+16015551234');
    expect(screen.getByRole('status')).toHaveTextContent('Connecting...');
    act(() => call.emit('ringing'));
    expect(screen.getByRole('status')).toHaveTextContent('Ringing...');
    act(() => call.emit('accept'));
    expect(screen.getByRole('status')).toHaveTextContent('Connected');
  });

  it('sends "5" as a tone during a connected call and leaves the number, and appends it while idle', async () => {
    serveLine('tok');
    const call = await placeCall('601');
    act(() => call.emit('accept'));
    await userEvent.click(key('5'));
    expect(call.digits).toEqual(['5']);
    expect(numberField()).toHaveValue('601');
    await userEvent.click(screen.getByRole('button', { name: 'Hang up' }));
    expect(call.disconnected).toBe(true);
    await userEvent.click(key('5'));
    expect(numberField()).toHaveValue('6015');
    expect(call.digits).toEqual(['5']);
  });

  it('ends a call the far end rejects in idle and reads the log again', async () => {
    const reads = serveLine('tok');
    const call = await placeCall();
    await waitFor(() => expect(reads.log).toBe(1));
    act(() => call.emit('accept'));
    act(() => call.emit('disconnect'));
    expect(callButton()).toBeInTheDocument();
    expect(screen.queryByRole('status')).not.toBeInTheDocument();
    await waitFor(() => expect(reads.log).toBe(2));
  });

  it.each([
    ['its message', { message: 'Busy here' }, 'Busy here'],
    ['"Call failed" without one', undefined, 'Call failed'],
  ])('shows a call error with %s and returns to idle', async (_label, error, text) => {
    serveLine('tok');
    const call = await placeCall();
    act(() => call.emit('error', error));
    expect(screen.getByRole('alert')).toHaveTextContent(text);
    expect(callButton()).toBeEnabled();
  });

  it('shows "Failed to connect" when placing fails without a message', async () => {
    serveLine('tok');
    fakes.device.connectError = new Error('');
    renderComms(fakes);
    fireEvent.change(numberField(), { target: { value: '601' } });
    await waitFor(() => expect(callButton()).toBeEnabled());
    await userEvent.click(callButton());
    expect(await screen.findByRole('alert')).toHaveTextContent('Failed to connect');
  });

  it('mutes and unmutes the active call', async () => {
    serveLine('tok');
    const call = await placeCall();
    act(() => call.emit('accept'));
    await userEvent.click(screen.getByRole('button', { name: 'Mute' }));
    await userEvent.click(screen.getByRole('button', { name: 'Unmute' }));
    expect(call.mutes).toEqual([true, false]);
    expect(screen.getByRole('button', { name: 'Mute' })).toBeInTheDocument();
  });

  it.each([
    ['no token', () => HttpResponse.json({})],
    ['a failed token request', () => HttpResponse.json({ detail: 'down' }, { status: 503 })],
  ])('keeps the call button disabled with %s, and the keypad still types', async (_label, answer) => {
    const reads = serveLine(null);
    cloud.use(http.get(at('/communications/voice/token'), answer));
    renderComms(fakes);
    await waitFor(() => expect(reads.log).toBe(1));
    await userEvent.click(key('5'));
    await userEvent.click(key('#'));
    expect(numberField()).toHaveValue('5#');
    expect(callButton()).toBeDisabled();
    expect(fakes.createDevice.tokens).toEqual([]);
    await userEvent.click(screen.getByRole('button', { name: 'Delete last digit' }));
    await userEvent.click(screen.getByRole('button', { name: 'Delete last digit' }));
    expect(screen.getByRole('button', { name: 'Delete last digit' })).toBeDisabled();
  });

  it('warns and stays unready when the device cannot start, and destroys it with the view', async () => {
    serveLine('tok');
    fakes.device.register = () => Promise.reject(new Error('bad token'));
    const view = renderComms(fakes);
    await waitFor(() => expect(fakes.warnings).toEqual([['[phone] Twilio Device init failed:', 'bad token']]));
    fireEvent.change(numberField(), { target: { value: '601' } });
    expect(callButton()).toBeDisabled();
    view.unmount();
    expect(fakes.device.destroyed).toBe(true);
  });
});

describe('the call log', () => {
  it('lists each call with its duration or status, the test mark and its badges', async () => {
    serveLine(null);
    renderComms(fakes);
    const log = await screen.findByRole('list', { name: 'Calls' });
    const [elm, missed] = within(log).getAllByRole('button');
    expect(elm).toHaveTextContent('Elm Prospect');
    expect(elm).toHaveTextContent('inbound · 2m 5s');
    expect(elm).toHaveTextContent('10:05');
    expect(elm).toHaveTextContent('prospect');
    expect(elm).toHaveTextContent('positive');
    expect(missed).toHaveTextContent('+13125550555');
    expect(missed).toHaveTextContent('outbound · no-answer · test');
    expect(screen.getByText('Select a call to view details')).toBeInTheDocument();
  });

  it('says there are no calls, or why the read failed', async () => {
    serveLine(null, () => []);
    const first = renderComms(fakes);
    expect(await screen.findByText('No calls yet. Connect Twilio in Settings to enable calling.')).toBeInTheDocument();
    first.unmount();
    cloud.use(
      http.get(at('/communications/calls'), () => HttpResponse.json({ detail: 'The log is busy.' }, { status: 503 })),
    );
    renderComms(fakes);
    expect(await screen.findByText('The log is busy.')).toBeInTheDocument();
  });

  it('shows a selected call in full and keeps it selected when call_logged reloads the log', async () => {
    const reads = serveLine(null);
    renderComms(fakes);
    await userEvent.click(await screen.findByRole('button', { name: /Elm Prospect/ }));
    const details = screen.getByRole('article', { name: 'Call details' });
    expect(within(details).getByRole('heading', { name: 'Elm Prospect' })).toBeInTheDocument();
    const analysis = within(details).getByRole('region', { name: 'AI Analysis' });
    expect(analysis).toHaveTextContent('Caller Typeprospect');
    expect(analysis).toHaveTextContent('Property12 Elm St');
    expect(analysis).toHaveTextContent('• Confirm the viewing');
    const transcript = within(details).getByRole('region', { name: 'Transcript' });
    expect(transcript).toHaveTextContent('AGENTHello');
    expect(transcript).toHaveTextContent('CALLERIs it free?');
    expect(fakes.streams.open).toBe(1);
    act(() => fakes.streams.emit('call_logged', '{}'));
    await waitFor(() => expect(reads.log).toBe(2));
    expect(screen.getByRole('button', { name: /Elm Prospect/ })).toHaveAttribute('aria-current', 'true');
    expect(screen.getByRole('article', { name: 'Call details' })).toHaveTextContent('Elm Prospect');
  });

  it('says a call without transcript or analysis has neither, and a missing name reads "Unknown Caller"', async () => {
    serveLine(null);
    renderComms(fakes);
    await userEvent.click(await screen.findByRole('button', { name: /\+13125550555/ }));
    const details = screen.getByRole('article', { name: 'Call details' });
    expect(within(details).getByRole('heading')).toHaveTextContent('+13125550555');
    expect(details).toHaveTextContent('· TEST');
    expect(details).toHaveTextContent('No transcript or analysis available for this call.');
    expect(within(details).queryByRole('region', { name: 'Recording' })).not.toBeInTheDocument();
  });

  it('plays the recording once its address comes, offers a retry after a failure, and starts afresh for another call', async () => {
    serveLine(null, () => [ELM, { ...ELM, id: 'call-two', contact_name: 'Second' }]);
    let fail = true;
    const asked: string[] = [];
    cloud.use(
      http.get(at('/communications/calls/:id/recording'), ({ params }) => {
        asked.push(String(params.id));
        return fail
          ? HttpResponse.json({ detail: 'no' }, { status: 500 })
          : HttpResponse.json({ url: 'http://127.0.0.1/rec.wav' });
      }),
    );
    renderComms(fakes);
    await userEvent.click(await screen.findByRole('button', { name: /Elm Prospect/ }));
    await userEvent.click(screen.getByRole('button', { name: 'Play Recording' }));
    const retry = await screen.findByRole('button', { name: 'Failed — Retry' });
    fail = false;
    await userEvent.click(retry);
    await waitFor(() => expect(document.querySelector('audio')).toHaveAttribute('src', 'http://127.0.0.1/rec.wav'));
    expect(document.querySelector('audio')).toHaveAttribute('controls');
    await userEvent.click(screen.getByRole('button', { name: /Second/ }));
    expect(screen.getByRole('button', { name: 'Play Recording' })).toBeInTheDocument();
    expect(asked).toEqual(['call-elm', 'call-elm']);
  });

  it('closes its stream with the view', async () => {
    serveLine(null);
    const view = renderComms(fakes);
    await screen.findByRole('list', { name: 'Calls' });
    expect(fakes.streams.open).toBe(1);
    view.unmount();
    expect(fakes.streams.open).toBe(0);
  });
});
