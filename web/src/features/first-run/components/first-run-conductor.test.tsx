import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { afterEach, describe, expect, it } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { ManualClock, memoryStorage } from '../../../test/fakes';
import { useAuthStore } from '../../../stores/auth-store';
import { useFirstRunStore } from '../hooks/first-run-store';
import { FirstRunConductor, machinePendingKey, type MachineStepParts } from './first-run-conductor';

const parts: MachineStepParts = {
  BrowserStep: () => <div>browsers</div>,
  MicrophoneRow: () => <div>microphone</div>,
  PermissionRow: () => <div>permission</div>,
};

function start(onboarded: boolean, local = memoryStorage()) {
  const user = { id: 'u1', email: 'u1@x.test', onboarding_complete: onboarded };
  useAuthStore.setState({ user: user as never, isAuthenticated: true, jwt: 'j' });
  cloud.use(http.get(at('/user/profile'), () => HttpResponse.json({ user })));
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <QueryClientProvider client={client}>
      <FirstRunConductor parts={parts} clock={new ManualClock()} local={local} session={memoryStorage()} />
    </QueryClientProvider>,
  );
  return local;
}

async function toGoals(areas: string[]) {
  await userEvent.click(await screen.findByRole('button', { name: 'Enter' }));
  for (const area of areas) await userEvent.click(screen.getByRole('checkbox', { name: area }));
  await userEvent.click(screen.getByRole('button', { name: 'Next' }));
}

describe('the first-run setup', () => {
  afterEach(() => useFirstRunStore.setState({ owns: false, done: false, resumed: false }));

  it('resumes at the machine step without "Back" after a reload past the goals, and shows nothing without the key', async () => {
    start(true, memoryStorage({ [machinePendingKey('u1')]: '1' }));
    expect(await screen.findByText('Give Olvy her hands, eyes and ears.')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Back' })).toBeNull();
    // Outside the desktop app there is nothing to switch on.
    expect(screen.getByText(/this window is a browser tab/)).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Enter your world' })).toBeEnabled();
  });

  it('shows nothing to an onboarded user without the pending key', async () => {
    start(true);
    await waitFor(() => expect(useAuthStore.getState().user).not.toBeNull());
    expect(screen.queryByRole('dialog', { name: 'Setting up your world' })).toBeNull();
  });

  it('keeps "Next" off until every area has a goal, fills a chip exactly, and returns with the error on a refusal', async () => {
    const bodies: unknown[] = [];
    let refuse = true;
    cloud.use(
      http.post(at('/onboarding/interests'), async ({ request }) => {
        bodies.push(await request.json());
        return refuse ? HttpResponse.json({}, { status: 500 }) : HttpResponse.json({ ok: true });
      }),
      http.post(at('/onboarding/activate-team'), () => HttpResponse.json({ helpers: [] })),
      http.get(at('/helpers'), () => HttpResponse.json([])),
    );
    const local = start(false);
    expect(await screen.findByRole('dialog', { name: 'Setting up your world' })).toBeInTheDocument();
    await toGoals(['Business & Operations', 'Finance & Legal']);
    const next = screen.getByRole('button', { name: 'Next' });
    const chip = screen.getByRole('button', { name: 'Get my inbox and calendar under control' });
    await userEvent.click(chip);
    expect(screen.getByRole('textbox', { name: 'What should run smoother in your business day to day?' })).toHaveValue(
      'Get my inbox and calendar under control',
    );
    expect(chip).toHaveAttribute('aria-pressed', 'true');
    expect(next).toBeDisabled();
    fireEvent.change(screen.getByRole('textbox', { name: 'What money or paperwork job needs to stop being a job?' }), {
      target: { value: '  Be ready for tax season  ' },
    });
    await userEvent.click(screen.getByRole('button', { name: 'Next' }));
    expect(await screen.findByText("Couldn't save that just now. Try again.")).toBeInTheDocument();

    refuse = false;
    await userEvent.click(screen.getByRole('button', { name: 'Next' }));
    expect(await screen.findByText('Give Olvy her hands, eyes and ears.')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Back' })).toBeInTheDocument();
    expect(bodies.at(-1)).toEqual({
      interests: ['business-ops', 'finance-legal'],
      goal: 'Get my inbox and calendar under control',
      goal_domains: ['business', 'money'],
      goals: [
        { interest_id: 'business-ops', goal: 'Get my inbox and calendar under control' },
        { interest_id: 'finance-legal', goal: 'Be ready for tax season' },
      ],
    });
    expect(local.get(machinePendingKey('u1'))).toBe('1');
    expect(useAuthStore.getState().user?.onboarding_complete).toBe(true);
  }, 15_000);
});
