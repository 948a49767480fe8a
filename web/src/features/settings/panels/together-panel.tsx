// How Olvy works with the person: how much she says, her tone, how often she
// checks in, and how long an approval waits. The configuration dialog also
// shows the tier switches here; the settings keep them in the permissions list.
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useState, type ReactNode } from 'react';
import {
  Divider,
  ErrorLine,
  KitButton,
  LoadingLine,
  SegmentedControl,
  hintText,
} from '../../../components/settings-kit';
import { ApiError } from '../../../lib/cloud/api-error';
import {
  storedToolApprovalConfigQuery,
  toolApprovalKeys,
  updateApprovalTimeout,
  updateToolApprovalTier,
  type TierKey,
} from '../../../lib/cloud/tool-approval-config';
import { fonts, palette } from '../../../lib/kit';
import { preferencesQuery, saveStyle, settingsKeys, styleOf, type StyleKey, type UserPreferences } from '../api/manner';

interface Option {
  readonly value: string;
  readonly label: string;
  readonly hint?: string;
}

const STYLE_ROWS: readonly {
  key: StyleKey;
  title: string;
  label: string;
  options: readonly Option[];
}[] = [
  {
    key: 'verbosity',
    title: 'While she works',
    label: 'How much Olvy says while she works',
    options: [
      { value: 'concise', label: 'Quiet', hint: "One line when she's done." },
      { value: 'balanced', label: 'Balanced', hint: 'The outcome, and what needs you.' },
      { value: 'detailed', label: 'Narrated', hint: 'She talks you through the work.' },
    ],
  },
  {
    key: 'tone',
    title: 'Tone',
    label: "Olvy's tone",
    options: [
      { value: 'casual', label: 'Casual', hint: 'Relaxed, first names, no ceremony.' },
      { value: 'balanced', label: 'Balanced', hint: 'Warm and to the point.' },
      { value: 'formal', label: 'Formal', hint: 'Measured, precise, no slang.' },
    ],
  },
  {
    key: 'proactivity',
    title: 'Check-ins',
    label: 'How often Olvy checks in',
    options: [
      { value: 'reactive', label: 'When asked', hint: 'She waits for you to bring things up.' },
      { value: 'balanced', label: 'Balanced', hint: 'She raises what matters, not everything.' },
      { value: 'proactive', label: 'Often', hint: 'She checks in and flags things early.' },
    ],
  },
];

// Seconds, as the choices' values.
const TIMEOUTS: readonly Option[] = [
  { value: '60', label: '1 minute' },
  { value: '120', label: '2 minutes' },
  { value: '300', label: '5 minutes' },
  { value: '900', label: '15 minutes' },
];

const TIERS: readonly { key: TierKey; label: string; hint: string }[] = [
  {
    key: 'tier1_auto',
    label: 'Everyday actions',
    hint: 'Search, read files, create and edit documents, quietly bring in help, keep notes, fetch pages.',
  },
  {
    key: 'tier2_auto',
    label: 'Build & Configure',
    hint: 'Create skills and automations. Change dashboards, canvases, widgets and data collections.',
  },
  {
    key: 'tier3_auto',
    label: 'Delete & outside services',
    hint: 'Delete things. Send emails, post messages, write to connected apps.',
  },
];

export const SAVE_FAILED = "Couldn't save that. Try again.";

const failureText = (error: unknown) => (error instanceof ApiError && error.detail ? error.detail : SAVE_FAILED);

type Change =
  | { readonly kind: 'style'; readonly key: StyleKey; readonly value: string }
  | { readonly kind: 'tier'; readonly key: TierKey; readonly value: boolean }
  | { readonly kind: 'timeout'; readonly value: number };

export function TogetherPanel({ hideApprovals = false }: { hideApprovals?: boolean }) {
  const client = useQueryClient();
  const config = useQuery({ ...storedToolApprovalConfigQuery(), staleTime: 30_000 });
  const preferences = useQuery(preferencesQuery());
  const [error, setError] = useState<string | null>(null);

  const save = useMutation({
    mutationFn: async (change: Change) => {
      if (change.kind === 'style') {
        const current = client.getQueryData<UserPreferences>(settingsKeys.preferences) ?? {};
        return saveStyle({ ...styleOf(current), [change.key]: change.value });
      }
      return change.kind === 'tier'
        ? updateToolApprovalTier(change.key, change.value)
        : updateApprovalTimeout(change.value);
    },
    onSuccess: async (answer, change) => {
      setError(null);
      if (change.kind !== 'style') {
        await client.invalidateQueries({ queryKey: toolApprovalKeys.config });
      } else if (answer !== null && typeof answer === 'object') {
        client.setQueryData(settingsKeys.preferences, answer);
      }
    },
    onError: (failure) => setError(failureText(failure)),
  });

  if (config.isPending || preferences.isPending) return <LoadingLine />;
  if (config.isError || preferences.isError) {
    return (
      <div className="settings-frame flex flex-col gap-3">
        <ErrorLine text="Couldn't load your permissions." />
        <div>
          <KitButton
            small
            onClick={() => {
              void config.refetch();
              void preferences.refetch();
            }}
          >
            Retry
          </KitButton>
        </div>
      </div>
    );
  }

  const style = styleOf(preferences.data);
  const tiers = config.data;

  return (
    <div className="flex flex-col gap-4">
      {STYLE_ROWS.map(({ key, title, label, options }) => (
        <Block key={key} title={title}>
          <SegmentedControl
            look="mono"
            label={label}
            options={options}
            value={style[key]}
            onChange={(value) => save.mutate({ kind: 'style', key, value })}
          />
          <Hint text={options.find((option) => option.value === style[key])?.hint} />
        </Block>
      ))}
      {error !== null && <ErrorLine text={error} />}
      <Divider />
      {!hideApprovals && (
        <Block title="When she may act without asking">
          {TIERS.map(({ key, label, hint }) => (
            <TierSwitch
              key={key}
              label={label}
              hint={hint}
              on={tiers[key]}
              onToggle={() => save.mutate({ kind: 'tier', key, value: tiers[key] !== true })}
            />
          ))}
        </Block>
      )}
      <Block title="An approval waits">
        <SegmentedControl
          look="mono"
          label="An approval waits"
          options={TIMEOUTS}
          value={tiers.timeout_seconds === undefined ? null : String(tiers.timeout_seconds)}
          onChange={(value) => save.mutate({ kind: 'timeout', value: Number(value) })}
        />
        <Hint text="After that she moves on without doing it, and tells you." />
      </Block>
      {!hideApprovals && <Hint text="Turning something off for good stays in Settings › Preferences." />}
    </div>
  );
}

function Block({ title, children }: { title: string; children: ReactNode }) {
  return (
    <div className="flex flex-col gap-2">
      <span style={{ fontFamily: fonts.sans, fontSize: 12.5, fontWeight: 600, color: palette.heading }}>{title}</span>
      {children}
    </div>
  );
}

function Hint({ text }: { text: string | undefined }) {
  return text === undefined ? null : <p style={hintText}>{text}</p>;
}

function TierSwitch({
  label,
  hint,
  on,
  onToggle,
}: {
  label: string;
  hint: string;
  on: boolean | undefined;
  onToggle: () => void;
}) {
  const word = on === undefined ? '—' : on ? 'Auto-approved' : 'Asks first';
  return (
    <button
      type="button"
      aria-pressed={on === true}
      aria-label={`${label}: ${word}`}
      onClick={onToggle}
      className="flex w-full items-center justify-between gap-3 rounded-md px-2.5 py-2 text-left"
      style={{ background: 'rgba(255,255,255,0.03)', border: `1px solid ${palette.border}` }}
    >
      <span className="min-w-0">
        <span className="block" style={{ fontSize: 11, fontWeight: 600, color: palette.heading }}>
          {label}
        </span>
        <span className="block" style={{ fontSize: 10, color: palette.muted }}>
          {hint}
        </span>
      </span>
      <span className="flex shrink-0 items-center gap-1.5">
        <span
          aria-hidden
          className="inline-block rounded-full"
          style={{
            width: 7,
            height: 7,
            background: on ? palette.warm : 'rgba(255,255,255,0.22)',
            boxShadow: on ? `0 0 8px ${palette.accentGlow}` : undefined,
          }}
        />
        <span
          aria-hidden
          style={{
            fontFamily: fonts.mono,
            fontSize: 10,
            fontWeight: 700,
            textTransform: 'uppercase',
            color: on ? palette.warm : palette.muted,
          }}
        >
          {word}
        </span>
      </span>
    </button>
  );
}
