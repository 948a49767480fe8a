// The chat on the signed-in page until the conversation drawer comes: pick a
// companion, read the conversation and the reply being written, send, stop.
import { useState, type FormEvent } from 'react';
import { Button, Field } from '../../../components/ui';
import { useChatStore, type ChatMessage } from '../../../stores/chat-store';
import { useCompanionChoices } from '../api/conversations';
import { useChatEngine } from '../hooks/chat-engine-provider';
import { WorkStage } from './work-stage';

const NO_MESSAGES: readonly ChatMessage[] = [];

function MessageItem({ message }: { readonly message: ChatMessage }) {
  return (
    <li className={`chat-message chat-${message.role}`} data-message-id={message.id} data-role={message.role}>
      {message.configSourceLabel && <span className="muted chat-label">{message.configSourceLabel}</span>}
      <span className="chat-content">{message.content}</span>
      {message.queuedCaption && <span className="muted chat-caption">{message.queuedCaption}</span>}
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
    <div className="chat">
      <label className="field">
        Companion
        <select value={slug} onChange={(event) => choose(event.target.value)}>
          {companions.length === 0 && <option value="olvy">Olvy</option>}
          {companions.map((c) => (
            <option key={c.slug} value={c.slug}>
              {c.name}
            </option>
          ))}
        </select>
      </label>
      <ol className="chat-messages" aria-label="Messages">
        {messages.map((message) => (
          <MessageItem key={message.id} message={message} />
        ))}
      </ol>
      <WorkStage />
      {thinking && streaming === undefined && <p className="muted">Thinking…</p>}
      {streaming !== undefined && (
        <p className="chat-streaming" aria-label="Reply in progress" aria-live="polite">
          {streaming}
        </p>
      )}
      <form className="chat-form" aria-label="Send a message" onSubmit={submit}>
        <Field label="Message" name="message" value={draft} onChange={(event) => setDraft(event.target.value)} />
        <Button type="submit">Send</Button>
        <Button variant="secondary" onClick={() => void engine.cancel(slug)}>
          Stop
        </Button>
      </form>
    </div>
  );
}
