// The first-run setup over the world: the AI notice, the areas the world is
// built around, a goal for each, and machine access; then into the world.
import { Check, Plus } from 'lucide-react';
import { useCallback, useEffect, useRef, useState, type ComponentType, type ReactNode } from 'react';
import { FlowWaveBackdrop } from '../../../components/world/flow-wave-backdrop';
import { GlyphButton } from '../../../components/ui';
import { useCurrentUser } from '../../../lib/cloud/current-user';
import { systemClock, type Clock } from '../../../lib/clock';
import { fonts, palette } from '../../../lib/kit';
import { useHostOs, usePlatformWords } from '../../../lib/page/host-platform';
import { pageSessionStorage, pageStorage, type KeyValueStorage } from '../../../lib/page/page-storage';
import { useGettingStartedStore } from '../../../stores/getting-started-store';
import { useNotificationStore } from '../../../stores/notification-store';
import { useSwarmStore } from '../../../stores/swarm-store';
import { useVoiceStore } from '../../../stores/voice-store';
import { useWorldLeftDrawerStore } from '../../../stores/world-left-drawer-store';
import { accessibilityProbe, isDesktopShell, screenProbe, type PermissionProbe } from '../api/permissions';
import {
  submitFailureText,
  submitInterests,
  triggerFirstMessage,
  useActivateTeam,
  useMarkOnboarded,
} from '../api/onboarding';
import { runArrival } from '../hooks/arrival';
import { useFirstRunStore } from '../hooks/first-run-store';
import {
  AI_DISCLAIMER_BODY,
  AI_DISCLAIMER_CTA,
  AI_DISCLAIMER_LEAD,
  goalCopy,
  interestById,
  INTERESTS,
  type AreaGoal,
} from '../hooks/interests';
import { machineOutcome, type MachineOutcome } from '../hooks/machine-readiness';
import { createTeamActivation, type TeamActivation } from '../hooks/team-activation';

export type Stage = 'disclaimer' | 'interests' | 'goal' | 'machine' | 'provisioning' | 'arrival';

const STAGE_WIDTH: Readonly<Record<Stage, number>> = {
  disclaimer: 560,
  interests: 830,
  goal: 980,
  machine: 680,
  provisioning: 420,
  arrival: 420,
};

export const machinePendingKey = (userId: string) => `olvy_first_run_machine_pending_${userId}`;
const two = (n: number) => String(n).padStart(2, '0');

/** What the browser part of the machine step reports, each time it changes. */
export interface BrowserStepState {
  readonly chosen: ReadonlySet<string>;
  readonly safariDone: boolean;
  readonly extensionConnected: boolean;
  readonly accessOn: boolean;
}

type Reading = (on: boolean | null) => void;

/** The machine step's parts, made by the machine feature and composed by the route. */
export interface MachineStepParts {
  readonly BrowserStep: ComponentType<{ readonly onStateChange: (state: BrowserStepState) => void }>;
  readonly MicrophoneRow: ComponentType<{ readonly onReading: Reading; readonly clock?: Clock }>;
  readonly PermissionRow: ComponentType<{
    readonly title: string;
    readonly text: string;
    readonly probe: PermissionProbe;
    readonly active: boolean;
    readonly onReading: Reading;
    readonly clock?: Clock;
  }>;
}

export interface FirstRunConductorProps {
  readonly parts: MachineStepParts;
  readonly clock?: Clock;
  readonly local?: KeyValueStorage;
  readonly session?: KeyValueStorage;
}

export function FirstRunConductor({
  parts,
  clock = systemClock,
  local = pageStorage,
  session = pageSessionStorage,
}: FirstRunConductorProps) {
  const user = useCurrentUser();
  const userId = typeof user?.id === 'string' ? user.id : null;
  const owns = useFirstRunStore((s) => s.owns);
  const done = useFirstRunStore((s) => s.done);
  const resumed = useFirstRunStore((s) => s.resumed);
  const [stage, setStage] = useState<Stage>(() => (useFirstRunStore.getState().resumed ? 'machine' : 'disclaimer'));
  const [resumedSeen, setResumedSeen] = useState(resumed);
  if (resumed !== resumedSeen) {
    setResumedSeen(resumed);
    if (resumed) setStage('machine');
  }
  const [chosen, setChosen] = useState<readonly string[]>([]);
  const [goals, setGoals] = useState<readonly AreaGoal[]>([]);
  const [submitError, setSubmitError] = useState<string | null>(null);
  const [activationFailed, setActivationFailed] = useState(false);
  const submitting = useRef(false);
  const arrived = useRef(false);
  const dropArrival = useRef<(() => void) | null>(null);
  const activateTeam = useActivateTeam();
  const markOnboarded = useMarkOnboarded();
  const activation = useRef<TeamActivation | null>(null);
  const activateRef = useRef(activateTeam);
  useEffect(() => {
    activateRef.current = activateTeam;
  });

  // Team activation retries live as long as the setup is mounted (the session).
  useEffect(() => {
    const team = createTeamActivation(clock, () => activateRef.current(), setActivationFailed);
    activation.current = team;
    return () => {
      team.stop();
      dropArrival.current?.();
    };
  }, [clock]);

  // Taking over, each time the user record changes.
  useEffect(() => {
    if (!user || userId === null) return;
    const store = useFirstRunStore.getState();
    if (user.onboarding_complete !== true) {
      if (!store.owns) store.take();
    } else if (!store.owns && !store.done && local.get(machinePendingKey(userId)) === '1') {
      store.take(true);
    }
  }, [user, userId, local]);

  const submitGoals = async (entries: readonly AreaGoal[]) => {
    if (submitting.current) return;
    submitting.current = true;
    setGoals(entries);
    setStage('provisioning');
    setSubmitError(null);
    try {
      await submitInterests(chosen, entries);
    } catch (error) {
      submitting.current = false;
      setSubmitError(submitFailureText(error));
      setStage('goal');
      return;
    }
    markOnboarded();
    activation.current?.start();
    if (userId !== null) local.set(machinePendingKey(userId), '1');
    setStage('machine');
  };

  const arrive = (outcome: Pick<MachineOutcome, 'gaps' | 'browserOnly'>) => {
    if (arrived.current) return;
    arrived.current = true;
    setStage('arrival');
    dropArrival.current = runArrival(outcome, {
      clock,
      local,
      session,
      userId,
      finish: () => {
        if (userId !== null) local.remove(machinePendingKey(userId));
        useFirstRunStore.getState().finish();
        const drawer = useWorldLeftDrawerStore.getState();
        drawer.openTab(drawer.tab);
        window.dispatchEvent(new CustomEvent('olvy:conversation-drawer', { detail: { open: true } }));
      },
      followUp: (summary) =>
        useNotificationStore.getState().push({
          id: 'machine-setup-followup',
          type: 'info',
          agentName: 'Olvy',
          summary,
          timestamp: new Date(clock.now()).toISOString(),
        } as never),
      arm: () => useGettingStartedStore.getState().armHelper(),
      trigger: triggerFirstMessage,
      wakeLead: () => {
        const { orchestrators } = useSwarmStore.getState();
        const lead = orchestrators.find((entry) => entry.orchestrator) ?? orchestrators[0];
        if (lead) useVoiceStore.getState().wake(lead.id);
      },
      sendData: () => useVoiceStore.getState().sendData,
    });
  };

  if (!owns || done) {
    return activationFailed && done ? (
      <div
        role="status"
        className="fixed flex items-center gap-3 rounded-xl px-4 py-3"
        style={{
          right: 24,
          bottom: 96,
          zIndex: 64,
          background: 'rgba(12,12,15,0.92)',
          border: `1px solid ${palette.border}`,
        }}
      >
        <span style={{ fontSize: 12.5, color: palette.body }}>Your world didn&apos;t finish setting up.</span>
        <button
          type="button"
          onClick={() => activation.current?.retry()}
          style={{ fontSize: 12.5, fontWeight: 600, color: palette.accent }}
        >
          Tap to retry
        </button>
      </div>
    ) : null;
  }

  return (
    <div
      role="dialog"
      aria-modal="true"
      aria-label="Setting up your world"
      className="fixed inset-0 overflow-y-auto"
      style={{ zIndex: 80, background: palette.page }}
    >
      <div aria-hidden className="pointer-events-none fixed inset-0">
        <FlowWaveBackdrop depth="far" />
      </div>
      <div className="relative flex min-h-full items-center justify-center px-6 py-12">
        <div key={stage} className="first-run-stage w-full" style={{ maxWidth: STAGE_WIDTH[stage] }}>
          {stage === 'disclaimer' && <Disclaimer onEnter={() => setStage('interests')} />}
          {stage === 'interests' && (
            <Interests
              chosen={chosen}
              onChange={setChosen}
              onBack={() => setStage('disclaimer')}
              onNext={() => setStage('goal')}
            />
          )}
          {stage === 'goal' && (
            <Goals
              chosen={chosen}
              initial={goals}
              error={submitError}
              onBack={() => setStage('interests')}
              onSubmit={(entries) => void submitGoals(entries)}
            />
          )}
          {(stage === 'provisioning' || stage === 'arrival') && <SettingUpPill />}
          {stage === 'machine' && (
            <MachineStage
              parts={parts}
              clock={clock}
              onBack={resumed ? null : () => setStage('goal')}
              onEnter={arrive}
            />
          )}
        </div>
      </div>
    </div>
  );
}

function Eyebrow({ step, right }: { step: string; right?: ReactNode }) {
  return (
    <div className="mb-3 flex items-center justify-between">
      <span
        className="flex items-center gap-2"
        style={{ fontFamily: fonts.mono, fontSize: 10, fontWeight: 700, letterSpacing: '0.22em', color: palette.muted }}
      >
        <span aria-hidden style={{ width: 18, height: 1, background: palette.accent }} />
        {step}
      </span>
      {right}
    </div>
  );
}

function StageTitle({ title, text }: { title: string; text: string }) {
  return (
    <>
      <h1 style={{ fontSize: 26, fontWeight: 600, color: palette.heading, lineHeight: 1.25 }}>{title}</h1>
      <p className="mt-2 mb-6" style={{ fontSize: 14, lineHeight: 1.6, color: palette.secondary }}>
        {text}
      </p>
    </>
  );
}

function Buttons({ children }: { children: ReactNode }) {
  return <div className="mt-8 flex items-center justify-end gap-3 [&>*]:w-auto">{children}</div>;
}

function Disclaimer({ onEnter }: { onEnter: () => void }) {
  return (
    <div className="flex flex-col gap-4">
      <h1 style={{ fontSize: 26, fontWeight: 600, color: palette.accent }}>{AI_DISCLAIMER_LEAD}</h1>
      <div aria-hidden style={{ height: 1, background: 'rgba(255,255,255,0.12)' }} />
      <p style={{ fontSize: 14, lineHeight: 1.6, color: palette.body }}>{AI_DISCLAIMER_BODY}</p>
      <div className="w-40 self-end">
        <GlyphButton onClick={onEnter}>{AI_DISCLAIMER_CTA}</GlyphButton>
      </div>
    </div>
  );
}

function Interests({
  chosen,
  onChange,
  onBack,
  onNext,
}: {
  chosen: readonly string[];
  onChange: (next: readonly string[]) => void;
  onBack: () => void;
  onNext: () => void;
}) {
  const toggle = (id: string) => onChange(chosen.includes(id) ? chosen.filter((c) => c !== id) : [...chosen, id]);
  return (
    <div>
      <Eyebrow
        step="Setup · 01 / 03"
        right={
          <span
            style={{ fontFamily: fonts.mono, fontSize: 11, color: chosen.length > 0 ? palette.accent : palette.muted }}
          >
            {two(chosen.length)} selected
          </span>
        }
      />
      <StageTitle
        title="What should your world be built around?"
        text="Pick the areas you want Olvy working in. They shape everything that comes next — the platforms she connects, the strengths she leads with, and the first work she lines up for you. Choose as many as fit; nothing here is permanent."
      />
      <div className="grid gap-[10px]" style={{ gridTemplateColumns: 'repeat(auto-fill, minmax(400px, 1fr))' }}>
        {INTERESTS.map((interest) => {
          const on = chosen.includes(interest.id);
          return (
            <button
              key={interest.id}
              type="button"
              role="checkbox"
              aria-checked={on}
              aria-label={interest.label}
              onClick={() => toggle(interest.id)}
              className="flex items-center gap-3 rounded-xl px-4 py-3 text-left transition-transform hover:-translate-y-[2px] motion-reduce:hover:translate-y-0"
              style={{
                background: 'rgba(255,255,255,0.03)',
                border: `1px solid ${on ? 'rgba(255,109,0,0.6)' : palette.border}`,
                boxShadow: on ? '0 0 18px rgba(255,109,0,0.25)' : undefined,
              }}
            >
              <span className="flex min-w-0 flex-1 flex-col gap-1">
                <span
                  style={{
                    fontFamily: fonts.mono,
                    fontSize: 12,
                    fontWeight: 700,
                    textTransform: 'uppercase',
                    color: palette.accent,
                  }}
                >
                  {interest.label}
                </span>
                <span className="truncate" style={{ fontSize: 12, color: palette.secondary }}>
                  {interest.description}
                </span>
              </span>
              {on ? (
                <span
                  aria-hidden
                  className="flex h-6 w-6 items-center justify-center rounded-full"
                  style={{ border: `1px solid ${palette.live}`, color: palette.live }}
                >
                  <Check size={14} />
                </span>
              ) : (
                <Plus size={16} aria-hidden style={{ color: palette.muted }} />
              )}
            </button>
          );
        })}
      </div>
      <Buttons>
        <GlyphButton size="sm" direction="back" onClick={onBack}>
          Back
        </GlyphButton>
        <GlyphButton size="sm" disabled={chosen.length === 0} onClick={onNext}>
          Next
        </GlyphButton>
      </Buttons>
    </div>
  );
}

function Goals({
  chosen,
  initial,
  error,
  onBack,
  onSubmit,
}: {
  chosen: readonly string[];
  initial: readonly AreaGoal[];
  error: string | null;
  onBack: () => void;
  onSubmit: (goals: AreaGoal[]) => void;
}) {
  const [texts, setTexts] = useState<Readonly<Record<string, string>>>(() =>
    Object.fromEntries(initial.map((entry) => [entry.interest_id, entry.goal])),
  );
  const filled = chosen.filter((id) => (texts[id] ?? '').trim() !== '').length;
  const complete = filled === chosen.length && chosen.length > 0;
  const submit = () => {
    if (!complete) return;
    onSubmit(chosen.map((id) => ({ interest_id: id, goal: (texts[id] ?? '').trim() })));
  };
  return (
    <div>
      <Eyebrow
        step="Setup · 02 / 03"
        right={
          <span style={{ fontFamily: fonts.mono, fontSize: 11, color: palette.muted }}>
            {two(filled)} / {two(chosen.length)} goals
          </span>
        }
      />
      <StageTitle
        title="Give each area a goal."
        text="For every area you picked, name the one outcome that matters most right now. Olvy records each goal in her Console, builds task recommendations around it, and lines up the platforms and access you'll need. Tap a suggestion to use it, or write your own."
      />
      <div className="flex flex-col gap-9">
        {chosen.map((id, index) => {
          const interest = interestById(id);
          const copy = goalCopy(id);
          const Icon = interest?.icon;
          const text = texts[id] ?? '';
          return (
            <section key={id} className="flex flex-col gap-2">
              <span
                className="flex items-center gap-2"
                style={{ fontFamily: fonts.mono, fontSize: 13, fontWeight: 700, color: palette.accent }}
              >
                {Icon && <Icon size={14} aria-hidden />}
                {interest?.label ?? id}
              </span>
              <span style={{ fontSize: 14, color: palette.body }}>{copy.question}</span>
              <input
                aria-label={copy.question}
                placeholder={copy.placeholder}
                value={text}
                onChange={(event) => setTexts({ ...texts, [id]: event.target.value })}
                onKeyDown={(event) => {
                  if (event.key === 'Enter' && index === chosen.length - 1) submit();
                }}
                className="rounded-lg px-3 py-2.5 outline-none"
                style={{
                  fontSize: 14,
                  color: palette.body,
                  background: 'rgba(255,255,255,0.04)',
                  border: `1px solid ${palette.border}`,
                  backdropFilter: 'blur(12px)',
                }}
              />
              {copy.suggestions.length > 0 && (
                <div className="flex flex-wrap gap-2">
                  {copy.suggestions.map((suggestion) => {
                    const picked = text.trim() === suggestion;
                    return (
                      <button
                        key={suggestion}
                        type="button"
                        aria-pressed={picked}
                        onClick={() => setTexts({ ...texts, [id]: suggestion })}
                        className="rounded-full px-3 py-1"
                        style={{
                          fontSize: 12,
                          color: picked ? palette.heading : palette.secondary,
                          border: `1px solid ${picked ? 'rgba(255,109,0,0.6)' : palette.border}`,
                          background: picked ? 'rgba(255,109,0,0.14)' : 'transparent',
                        }}
                      >
                        {suggestion}
                      </button>
                    );
                  })}
                </div>
              )}
            </section>
          );
        })}
      </div>
      {error !== null && (
        <p role="alert" className="mt-6" style={{ fontSize: 13, color: palette.red }}>
          {error} Try again.
        </p>
      )}
      <Buttons>
        <GlyphButton size="sm" direction="back" onClick={onBack}>
          Back
        </GlyphButton>
        <GlyphButton size="sm" disabled={!complete} onClick={submit}>
          Next
        </GlyphButton>
      </Buttons>
    </div>
  );
}

function SettingUpPill() {
  return (
    <div className="flex justify-center">
      <span
        role="status"
        className="flex items-center gap-3 rounded-full px-5 py-2.5"
        style={{ border: `1px solid ${palette.border}`, background: 'rgba(12,12,15,0.7)', color: palette.body }}
      >
        <span aria-hidden className="h-2 w-2 animate-pulse rounded-full" style={{ background: palette.accent }} />
        Setting up your world
      </span>
    </div>
  );
}

const NO_BROWSERS: BrowserStepState = {
  chosen: new Set(),
  safariDone: false,
  extensionConnected: false,
  accessOn: false,
};

function MachineStage({
  parts: { BrowserStep, MicrophoneRow, PermissionRow },
  clock,
  onBack,
  onEnter,
}: {
  parts: MachineStepParts;
  clock: Clock;
  onBack: (() => void) | null;
  onEnter: (outcome: Pick<MachineOutcome, 'gaps' | 'browserOnly'>) => void;
}) {
  const words = usePlatformWords();
  const os = useHostOs();
  const desktop = isDesktopShell();
  const [browsers, setBrowsers] = useState<BrowserStepState>(NO_BROWSERS);
  const [accessibility, setAccessibility] = useState<boolean | null>(null);
  const [screen, setScreen] = useState<boolean | null>(null);
  const [microphone, setMicrophone] = useState<boolean | null>(null);
  const onBrowsers = useCallback((state: BrowserStepState) => setBrowsers(state), []);
  const outcome = machineOutcome({ os, ...browsers, accessibility, screenRecording: screen, microphone });
  const back = onBack && (
    <GlyphButton size="sm" direction="back" onClick={onBack}>
      Back
    </GlyphButton>
  );
  return (
    <div>
      <Eyebrow step="Setup · 03 / 03" />
      <StageTitle
        title="Give Olvy her hands, eyes and ears."
        text={`Most of what you'll ask Olvy to do happens on ${words.thisMachine} — in your browser, your apps and your files. A few one-tap permissions here mean she can actually do that work from day one. Everything stays on ${words.thisMachine}, and any of it can be turned off later.`}
      />
      {!desktop ? (
        <>
          <p style={{ fontSize: 14, lineHeight: 1.6, color: palette.body }}>
            Machine access is granted from the Olvy OS desktop app — this window is a browser tab, so there is nothing
            to switch on here. Your world is ready.
          </p>
          <Buttons>
            {back}
            <GlyphButton size="sm" onClick={() => onEnter({ gaps: false, browserOnly: false })}>
              Enter your world
            </GlyphButton>
          </Buttons>
        </>
      ) : (
        <div className="flex flex-col gap-6">
          <BrowserStep onStateChange={onBrowsers} />
          {browsers.chosen.size > 0 && (
            <div role="group" aria-label="Permissions" className="flex flex-col gap-4">
              {os === 'macos' && (
                <>
                  <PermissionRow
                    title="Reading the screen"
                    text={`Lets Olvy read what's on ${words.thisMachine} so she can drive apps and the browser.`}
                    probe={accessibilityProbe}
                    active={browsers.accessOn}
                    onReading={setAccessibility}
                    clock={clock}
                  />
                  <PermissionRow
                    title="Seeing the screen"
                    text="Lets Olvy look at the screen when a page has no text to read."
                    probe={screenProbe}
                    active={browsers.accessOn}
                    onReading={setScreen}
                    clock={clock}
                  />
                </>
              )}
              <MicrophoneRow onReading={setMicrophone} clock={clock} />
            </div>
          )}
          <Buttons>
            {!outcome.ready && outcome.gaps && (
              <button
                type="button"
                onClick={() => onEnter(outcome)}
                className="mr-auto underline-offset-4 hover:underline"
                style={{ fontSize: 12.5, color: palette.secondary }}
              >
                Continue anyway — Olvy will remind you to finish this
              </button>
            )}
            {back}
            <GlyphButton
              size="sm"
              disabled={!outcome.ready}
              onClick={() => onEnter({ gaps: false, browserOnly: false })}
            >
              Enter your world
            </GlyphButton>
          </Buttons>
        </div>
      )}
    </div>
  );
}
