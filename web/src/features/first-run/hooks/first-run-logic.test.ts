import { afterEach, describe, expect, it, vi } from 'vitest';
import { ManualClock, memoryStorage } from '../../../test/fakes';
import { ARM_AT_LATEST_MS, FINISH_AT_LATEST_MS, GREETING_DONE_EVENT, runArrival, type ArrivalDeps } from './arrival';
import { goalCopy, interestsBody } from './interests';
import { MACHINE_FOLLOWUP, BROWSER_FOLLOWUP, machineOutcome, type MachineStepState } from './machine-readiness';
import { createTeamActivation } from './team-activation';

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('the goals submitted', () => {
  it('sends the areas, the first trimmed goal, the distinct domains in order and every goal', () => {
    const interests = ['business-ops', 'sales-marketing', 'finance-legal'];
    const goals = [
      { interest_id: 'business-ops', goal: 'Get my inbox and calendar under control' },
      { interest_id: 'sales-marketing', goal: 'Fill my pipeline with qualified leads' },
      { interest_id: 'finance-legal', goal: 'Be ready for tax season all year' },
    ];
    expect(interestsBody(interests, goals)).toEqual({
      interests,
      goal: 'Get my inbox and calendar under control',
      goal_domains: ['business', 'money'],
      goals,
    });
  });

  it('asks an unknown area for its outcome without suggestions', () => {
    expect(goalCopy('space-travel')).toEqual({
      question: 'What outcome matters most here?',
      placeholder: 'The one result you want…',
      suggestions: [],
    });
  });
});

describe('the machine step', () => {
  const ready: MachineStepState = {
    os: 'linux',
    chosen: new Set(['safari']),
    safariDone: true,
    extensionConnected: false,
    accessOn: true,
    accessibility: null,
    screenRecording: null,
    microphone: true,
  };
  it.each([
    ['everything ready', ready, { ready: true, gaps: false, browserOnly: false }],
    ['the microphone off', { ...ready, microphone: false }, { ready: false, gaps: true, browserOnly: false }],
    ['no browser chosen', { ...ready, chosen: new Set<string>() }, { ready: false, gaps: false, browserOnly: false }],
    [
      'macOS with Chrome unpaired and every permission on',
      { ...ready, os: 'macos', chosen: new Set(['chrome']), accessibility: true, screenRecording: true },
      { ready: false, gaps: false, browserOnly: false },
    ],
    [
      'macOS with Chrome paired',
      {
        ...ready,
        os: 'macos',
        chosen: new Set(['chrome']),
        extensionConnected: true,
        accessibility: true,
        screenRecording: true,
      },
      { ready: true, gaps: false, browserOnly: false },
    ],
    [
      'Windows with Chrome unpaired',
      { ...ready, os: 'windows', chosen: new Set(['chrome']) },
      { ready: false, gaps: true, browserOnly: true },
    ],
  ] as const)('%s', (_case, state, expected) => {
    expect(machineOutcome(state as MachineStepState)).toEqual(expected);
  });
});

describe('team activation', () => {
  it('retries at 2, 4, 8, 16 and 30 s, and stops retrying when stopped', async () => {
    const clock = new ManualClock();
    let calls = 0;
    const failed: boolean[] = [];
    const team = createTeamActivation(
      clock,
      () => {
        calls += 1;
        return Promise.reject(new Error('down'));
      },
      (value) => failed.push(value),
    );
    team.start();
    const waits: number[] = [];
    for (let i = 0; i < 5; i += 1) {
      await flush();
      waits.push(clock.pending()[0]!);
      clock.advance(clock.pending()[0]!);
    }
    expect(waits).toEqual([2000, 4000, 8000, 16000, 30000]);
    expect(calls).toBe(6);
    expect(failed.every(Boolean)).toBe(true);
    team.stop();
    await flush();
    expect(clock.pending()).toEqual([]);
  });

  it('runs no more once it has succeeded', async () => {
    const clock = new ManualClock();
    const activate = vi.fn().mockRejectedValueOnce(new Error('down')).mockResolvedValue(undefined);
    const failed: boolean[] = [];
    const team = createTeamActivation(clock, activate, (value) => failed.push(value));
    team.start();
    await flush();
    team.retry();
    await flush();
    team.start();
    await flush();
    expect(activate).toHaveBeenCalledTimes(2);
    expect(failed).toEqual([true, false]);
    expect(clock.pending()).toEqual([]);
  });
});

describe('the arrival', () => {
  afterEach(() => vi.restoreAllMocks());

  function arrival(trigger: () => Promise<unknown>, local = memoryStorage()) {
    const clock = new ManualClock();
    const session = memoryStorage();
    const log: string[] = [];
    const sent: string[] = [];
    const deps: ArrivalDeps = {
      clock,
      local,
      session,
      userId: 'u1',
      finish: () => log.push('finish'),
      followUp: (summary) => log.push(summary),
      arm: () => log.push('arm'),
      trigger,
      wakeLead: () => log.push('wake'),
      sendData: () => (text) => void sent.push(text),
    };
    return { clock, local, session, log, sent, deps };
  }

  it('finishes and arms at once when the first-message trigger fails, with both keys removed', async () => {
    const a = arrival(() => Promise.reject(new Error('down')));
    runArrival({ gaps: true, browserOnly: false }, a.deps);
    expect(a.local.get('olvy_first_message_sent_u1')).toBe('1');
    await flush();
    expect(a.log).toEqual(['arm', 'finish', MACHINE_FOLLOWUP]);
    expect(a.local.get('olvy_first_message_sent_u1')).toBeNull();
    expect(a.session.get('olvy_pending_greeting')).toBeNull();
    expect(a.clock.pending()).toEqual([]);
  });

  it('finishes at 10 s and arms at 20 s when the greeting never starts', async () => {
    const a = arrival(() => Promise.resolve({}));
    runArrival({ gaps: true, browserOnly: true }, a.deps);
    await flush();
    expect(a.log).toEqual(['wake']);
    a.clock.advance(FINISH_AT_LATEST_MS);
    expect(a.log).toEqual(['wake', 'finish', BROWSER_FOLLOWUP]);
    a.clock.advance(ARM_AT_LATEST_MS - FINISH_AT_LATEST_MS);
    expect(a.log.at(-1)).toBe('arm');
  });

  it('says the greeting aloud when it is done', async () => {
    const a = arrival(() => Promise.resolve({}));
    const drop = runArrival({ gaps: false, browserOnly: false }, a.deps);
    await flush();
    window.dispatchEvent(new CustomEvent(GREETING_DONE_EVENT, { detail: { text: 'Hi' } }));
    expect(a.sent).toEqual([JSON.stringify({ action: 'speak', text: 'Hi' })]);
    expect(a.log).toEqual(['wake', 'finish', 'arm']);
    drop();
  });

  it('arms and finishes at once when the greeting was already sent', () => {
    const a = arrival(() => Promise.resolve({}), memoryStorage({ olvy_first_message_sent_u1: '1' }));
    const trigger = vi.spyOn(a.deps, 'trigger');
    runArrival({ gaps: false, browserOnly: false }, a.deps);
    expect(a.log).toEqual(['finish', 'arm']);
    expect(trigger).not.toHaveBeenCalled();
  });
});
