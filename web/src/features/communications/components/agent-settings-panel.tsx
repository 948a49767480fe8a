// One channel's agent: its name and transfer number (phone), its system prompt,
// what the cloud injects into its context and the properties it markets.
import { useEffect, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { palette } from '../../../lib/kit';
import { saveAgent } from '../api/bench';
import type { AgentChannelConfig } from '../../../lib/cloud/agent-config';
import type { AgentChannel } from '../hooks/bench-rules';
import { useCommsDeps } from '../hooks/comms-deps';
import { FIELD, fieldStyle, LABEL, labelStyle, PANEL, panelStyle, SMALL_BUTTON, smallButtonStyle } from './bench-look';
import { PropertyPicker } from './property-picker';

const SAVED_MS = 2_000;

const INJECTED: Readonly<Record<AgentChannel, readonly string[]>> = {
  phone: ['Caller/contact identification', 'Property details', 'Calendar availability (next 7 days)'],
  sms: [
    'Caller/contact identification',
    'Property details',
    'Conversation thread history',
    'Calendar availability (next 7 days)',
  ],
};

const ignore = () => undefined;

function Labelled({ label, children }: { readonly label: string; readonly children: ReactNode }) {
  return (
    <label className="flex flex-col gap-1.5">
      <span className={LABEL} style={labelStyle}>
        {label}
      </span>
      {children}
    </label>
  );
}

export interface AgentSettingsPanelProps {
  readonly channel: AgentChannel;
  /** Undefined while the configuration loads. */
  readonly config: AgentChannelConfig | undefined;
  /** The sentence of a failed read, shown in place of the settings. */
  readonly failure: string | null;
  readonly onAgentName?: (name: string) => void;
}

export function AgentSettingsPanel({ channel, config, failure, onAgentName }: AgentSettingsPanelProps) {
  const title = `${channel === 'phone' ? 'Phone' : 'SMS'} Settings`;
  const agent = config?.[channel];
  let body: ReactNode = null;
  if (failure) {
    body = (
      <p role="alert" className="text-sm" style={{ color: palette.red }}>
        {failure}
      </p>
    );
  } else if (config && !agent) {
    body = (
      <p className="text-sm" style={{ color: palette.muted }}>
        No {channel}-enabled companion found.
        <br />
        Create one with config.{channel}_enabled = true
      </p>
    );
  } else if (config) {
    body = <AgentFields channel={channel} config={config} onAgentName={onAgentName} />;
  }
  return (
    <section aria-label={title} className={PANEL} style={panelStyle}>
      <h2 className="text-sm font-semibold" style={{ color: palette.heading }}>
        {title}
      </h2>
      {body}
    </section>
  );
}

function AgentFields({
  channel,
  config,
  onAgentName,
}: {
  readonly channel: AgentChannel;
  readonly config: AgentChannelConfig;
  readonly onAgentName?: (name: string) => void;
}) {
  const { clock } = useCommsDeps();
  const agent = config[channel];
  const [name, setName] = useState(agent?.name ?? '');
  const [transfer, setTransfer] = useState(agent?.config?.emergency_transfer_number ?? '');
  const [persona, setPersona] = useState(agent?.persona ?? '');
  const [promptPhase, setPromptPhase] = useState<'idle' | 'saving' | 'saved'>('idle');
  const [selected, setSelected] = useState<readonly string[]>(config.marketed_property_ids);
  const savedTimer = useRef<ReturnType<typeof clock.setTimeout> | null>(null);
  useEffect(
    () => () => {
      if (savedTimer.current !== null) clock.clearTimeout(savedTimer.current);
    },
    [clock],
  );

  const saveName = () => {
    const trimmed = name.trim();
    if (trimmed === '') return;
    saveAgent(channel, { name: trimmed }).catch(ignore);
    onAgentName?.(trimmed);
  };
  const saveTransfer = (evenEmpty: boolean) => {
    const trimmed = transfer.trim();
    if (trimmed === '' && !evenEmpty) return;
    saveAgent(channel, { config: { emergency_transfer_number: trimmed } }).catch(ignore);
  };
  const onEnter = (save: () => void) => (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') save();
  };
  const savePrompt = () => {
    setPromptPhase('saving');
    saveAgent(channel, { persona }).then(
      () => {
        setPromptPhase('saved');
        if (savedTimer.current !== null) clock.clearTimeout(savedTimer.current);
        savedTimer.current = clock.setTimeout(() => setPromptPhase('idle'), SAVED_MS);
      },
      () => setPromptPhase('idle'),
    );
  };
  const changeSelection = (next: readonly string[]) => {
    const before = selected;
    setSelected(next);
    // A refused save puts the selection back: the panel shows what the agent is told.
    saveAgent(channel, { config: { marketed_property_ids: [...next] } }).catch(() => setSelected(before));
  };

  return (
    <div className="flex flex-col gap-4">
      {channel === 'phone' ? (
        <>
          <Labelled label="Agent Name">
            <input
              value={name}
              onChange={(event) => setName(event.target.value)}
              onKeyDown={onEnter(saveName)}
              onBlur={saveName}
              placeholder="Agent name (used in greeting + voice preview)"
              className={FIELD}
              style={fieldStyle}
            />
          </Labelled>
          <Labelled label="Transfer Number">
            <input
              value={transfer}
              onChange={(event) => setTransfer(event.target.value)}
              onKeyDown={onEnter(() => saveTransfer(true))}
              onBlur={() => saveTransfer(false)}
              placeholder="+16015551234 — calls transfer here"
              className={FIELD}
              style={fieldStyle}
            />
          </Labelled>
        </>
      ) : null}
      <div className="flex flex-col gap-1.5">
        <div className="flex items-center justify-between">
          <span className={LABEL} style={labelStyle} id={`${channel}-prompt-label`}>
            System Prompt
          </span>
          <button
            type="button"
            onClick={savePrompt}
            disabled={promptPhase === 'saving'}
            className={SMALL_BUTTON}
            style={smallButtonStyle}
          >
            {promptPhase === 'saving' ? '...' : promptPhase === 'saved' ? 'Saved' : 'Save'}
          </button>
        </div>
        <textarea
          aria-labelledby={`${channel}-prompt-label`}
          value={persona}
          onChange={(event) => setPersona(event.target.value)}
          placeholder="Agent personality, behavior rules, tool access..."
          spellCheck={false}
          rows={6}
          className={FIELD}
          style={fieldStyle}
        />
      </div>
      <div className="flex flex-col gap-1.5">
        <span className={LABEL} style={labelStyle}>
          Context Injection
        </span>
        <p className="text-xs" style={{ color: palette.secondary }}>
          Data automatically injected at every {channel === 'phone' ? 'call' : 'message'}. The agent receives this
          without needing tool calls.
        </p>
        <ul className="flex flex-col gap-1 text-sm">
          {INJECTED[channel].map((item) => (
            <li key={item} className="flex justify-between" style={{ color: palette.body }}>
              <span>{item}</span>
              <span className="text-xs" style={{ color: palette.green }}>
                Active
              </span>
            </li>
          ))}
        </ul>
      </div>
      <div className="flex flex-col gap-1.5">
        <span className={LABEL} style={labelStyle}>
          Actively Marketed Properties
        </span>
        <p className="text-xs" style={{ color: palette.secondary }}>
          Only selected properties are injected into the agent&apos;s context.{' '}
          {selected.length === 0 ? 'None selected — agent has no property data.' : `${selected.length} selected.`}
        </p>
        <PropertyPicker all={config.all_properties} selected={selected} onChange={changeSelection} />
      </div>
    </div>
  );
}
