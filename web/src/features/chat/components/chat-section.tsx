// The chat on the signed-in page until the conversation drawer comes: pick a
// companion, read the conversation with its status lines, the live steps and
// the reply being written, send, stop.
import { useState, type FormEvent } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { Button, Field } from '../../../components/ui';
import { systemClock, type Clock } from '../../../lib/clock';
import { palette, surfaces } from '../../../lib/kit';
import { useChatStore, type ChatMessage, type StatusAck } from '../../../stores/chat-store';
import { useCompanionChoices } from '../api/conversations';
import { useChatEngine } from '../hooks/chat-engine-provider';
import { useLingeringSteps } from '../hooks/lingering-steps';
import { WorkStage } from './work-stage';

const NO_MESSAGES: readonly ChatMessage[] = [];

function StatusLine({ message }: { readonly message: ChatMessage }) {
  return (
    <li
      className="chat-status-line flex gap-2 px-3 text-xs"
      style={{ color: message.statusPhase === 'failed' ? palette.red : palette.muted }}
      data-message-id={message.id}
      data-role={message.role}
      data-status-phase={message.statusPhase}
    >
      {message.configSource && <span>{message.configSource} →</span>}
      <span className="chat-content whitespace-pre-wrap">{message.content}</span>
    </li>
  );
}

function MessageItem({ message }: { readonly message: ChatMessage }) {
  if (message.channel === 'status') return <StatusLine message={message} />;
  return (
    <li
      className="flex flex-col gap-0.5 rounded-[var(--r-sm)] px-3 py-2"
      style={{ background: message.role === 'user' ? surfaces.card.background : palette.surface }}
      data-message-id={message.id}
      data-role={message.role}
    >
      {message.configSourceLabel && (
        <span className="text-xs" style={{ color: palette.muted }}>
          {message.configSourceLabel}
        </span>
      )}
      <span className="chat-content whitespace-pre-wrap" style={{ color: palette.body }}>
        {message.content}
      </span>
      {message.queuedCaption && (
        <span className="text-xs" style={{ color: palette.muted }}>
          {message.queuedCaption}
        </span>
      )}
    </li>
  );
}

function LiveSteps({ steps }: { readonly steps: readonly StatusAck[] }) {
  if (steps.length === 0) return null;
  return (
    <ul className="flex flex-col gap-1 text-xs" aria-label="Live steps">
      {steps.map((step) => (
        <li key={step.id} className="flex items-center gap-2" data-step-id={step.id} data-phase={step.phase}>
          <span aria-hidden="true" style={{ color: step.color ?? palette.muted }}>
            ●
          </span>
          <span className="chat-step-text" style={{ color: palette.body }}>
            {step.text}
          </span>
          <span className="chat-step-phase" style={{ color: palette.muted }}>
            {step.phase}
          </span>
        </li>
      ))}
    </ul>
  );
}

/** `clock`: where the lingering steps' wait is timed. */
export function ChatSection({ clock = systemClock }: { readonly clock?: Clock } = {}) {
  const engine = useChatEngine();
  const companions = useCompanionChoices().data ?? [];
  const [slug, setSlug] = useState('olvy');
  const [draft, setDraft] = useState('');
  const messages = useChatStore((state) => state.messages[slug] ?? NO_MESSAGES);
  const streaming = useChatStore((state) => state.streamingTexts[slug]);
  const thinking = useChatStore((state) => state.thinkingAgent === slug);
  const steps = useChatStore(useShallow((state) => state.statusAcks.filter((a) => a.agentSlug === slug)));
  useLingeringSteps(slug, clock);

  const choose = (next: string) => {
    setSlug(next);
    void engine.switchCompanion(next);
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    const text = draft.trim();
    if (text === '') return;
    setDraft('');
    void engine.send(text, slug);
  };

  return (
    <div className="flex flex-col gap-3">
      <label className="flex flex-col gap-1.5 text-[13px] font-medium" style={{ color: palette.secondary }}>
        Companion
        <select className="px-2.5 py-2 text-sm" value={slug} onChange={(event) => choose(event.target.value)}>
          {companions.length === 0 && <option value="olvy">Olvy</option>}
          {companions.map((c) => (
            <option key={c.slug} value={c.slug}>
              {c.name}
            </option>
          ))}
        </select>
      </label>
      <ol className="flex flex-col gap-2" aria-label="Messages">
        {messages.map((message) => (
          <MessageItem key={message.id} message={message} />
        ))}
      </ol>
      <LiveSteps steps={steps} />
      <WorkStage />
      {thinking && streaming === undefined && <p style={{ color: palette.muted }}>Thinking…</p>}
      {streaming !== undefined && (
        <p
          className="whitespace-pre-wrap"
          style={{ color: palette.body }}
          aria-label="Reply in progress"
          aria-live="polite"
        >
          {streaming}
        </p>
      )}
      <form className="flex items-end gap-2" aria-label="Send a message" onSubmit={submit}>
        <Field
          label="Message"
          name="message"
          className="flex-1"
          value={draft}
          onChange={(event) => setDraft(event.target.value)}
        />
        <Button type="submit">Send</Button>
        <Button variant="secondary" onClick={() => void engine.cancel(slug)}>
          Stop
        </Button>
      </form>
    </div>
  );
}
