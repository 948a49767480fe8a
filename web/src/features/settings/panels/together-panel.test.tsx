// The Together panel against msw: the style sent whole, the approvals only
// where asked for, and what a refused save says.
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { beforeEach, describe, expect, it } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { SAVE_FAILED, TogetherPanel } from './together-panel';

let preferences: Record<string, unknown>;
const sent: unknown[] = [];

beforeEach(() => {
  preferences = { voice_mode: 'vad' };
  sent.length = 0;
  cloud.use(
    http.get(at('/user/tool-approval-config'), () =>
      HttpResponse.json({ tier1_auto: true, tier2_auto: false, timeout_seconds: 300 }),
    ),
    http.get(at('/user/preferences'), () => HttpResponse.json(preferences)),
    http.patch(at('/user/preferences'), async ({ request }) => {
      const body = (await request.json()) as Record<string, unknown>;
      sent.push(body);
      preferences = { ...preferences, ...body };
      return HttpResponse.json(preferences);
    }),
  );
});

function show(hideApprovals: boolean) {
  render(
    <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>
      <TogetherPanel hideApprovals={hideApprovals} />
    </QueryClientProvider>,
  );
}

describe('the Together panel', () => {
  it('reads a missing style as balanced and sends the whole style with the one change', async () => {
    show(true);
    const tone = await screen.findByRole('radiogroup', { name: "Olvy's tone" });
    for (const name of ['How much Olvy says while she works', "Olvy's tone", 'How often Olvy checks in']) {
      expect(screen.getByRole('radiogroup', { name }).querySelector('[aria-checked="true"]')).toHaveTextContent(
        'Balanced',
      );
    }
    await userEvent.click(screen.getByRole('radio', { name: 'Formal' }));
    await waitFor(() => expect(tone.querySelector('[aria-checked="true"]')).toHaveTextContent('Formal'));
    expect(sent).toEqual([{ communication_style: { verbosity: 'balanced', tone: 'formal', proactivity: 'balanced' } }]);
    expect(screen.getByText('Measured, precise, no slang.')).toBeInTheDocument();
    expect(
      screen.getByRole('radiogroup', { name: 'An approval waits' }).querySelector('[aria-checked="true"]'),
    ).toHaveTextContent('5 minutes');
  });

  it.each([
    ['in the dialog shows', false, true],
    ['in the preferences pane hides', true, false],
  ])('%s the tier switches and the note', async (_place, hidden, shown) => {
    show(hidden);
    await screen.findByRole('radiogroup', { name: "Olvy's tone" });
    const tiers = [
      'Everyday actions: Auto-approved',
      'Build & Configure: Asks first',
      'Delete & outside services: —',
    ].map((name) => screen.queryByRole('button', { name }));
    const note = screen.queryByText('Turning something off for good stays in Settings › Preferences.');
    for (const found of [...tiers, note]) expect(found !== null).toBe(shown);
  });

  it.each([
    [
      'the detail of a refusal',
      HttpResponse.json({ detail: 'Style is locked by your admin.' }, { status: 403 }),
      'Style is locked by your admin.',
    ],
    ['the fallback for a refusal without one', HttpResponse.json({}, { status: 500 }), SAVE_FAILED],
  ])('a failed save shows %s', async (_case, answer, line) => {
    cloud.use(http.patch(at('/user/preferences'), () => answer.clone()));
    show(false);
    await userEvent.click(await screen.findByRole('radio', { name: 'Often' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(line);
    expect(
      screen.getByRole('radiogroup', { name: 'How often Olvy checks in' }).querySelector('[aria-checked="true"]'),
    ).toHaveTextContent('Balanced');
  });
});
