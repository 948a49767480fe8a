// The chat on the signed-in page until the conversation drawer comes: pick a
// companion, read the conversation and the reply being written, send, stop.
import { useState, type FormEvent } from 'react';
import { Button, Field } from '../../../components/ui';
import { palette, surfaces } from '../../../lib/kit';
import { useChatStore, type ChatMessage } from '../../../stores/chat-store';
import { useCompanionChoices } from '../api/conversations';
import { useChatEngine } from '../hooks/chat-engine-provider';
import { WorkStage } from './work-stage';

const NO_MESSAGES: readonly ChatMessage[] = [];

function MessageItem({ message }: { readonly message: ChatMessage }) {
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

export function ChatSection() {
  const engine = useChatEngine();
  const companions = useCompanionChoices().data ?? [];
  const [slug, setSlug] = useState('olvy');
  const [draft, setDraft] = useState('');
  const messages = useChatStore((state) => state.messages[slug] ?? NO_MESSAGES);
  const streaming = useChatStore((state) => state.streamingTexts[slug]);
  const thinking = useChatStore((state) => state.thinkingAgent === slug);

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
