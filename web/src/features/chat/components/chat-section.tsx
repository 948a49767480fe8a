// The chat on the signed-in page until the conversation drawer comes: pick a
// companion, read its conversation in the feed, send, stop.
import { useState, type FormEvent, type HTMLAttributes, type ReactNode } from 'react';
import { Button, Field } from '../../../components/ui';
import { systemClock, type Clock } from '../../../lib/clock';
import { palette } from '../../../lib/kit';
import { useCompanionChoices } from '../api/conversations';
import { useChatEngine } from '../hooks/chat-engine-provider';
import { useLingeringSteps } from '../hooks/lingering-steps';
import { useStickToBottom } from '../hooks/stick-to-bottom';
import { ChatFeed } from './chat-feed';
import { LoginExpiredCard } from './login-expired-card';
import { WorkStage } from './work-stage';

interface AttachedFile {
  readonly id: string;
  readonly name: string;
  readonly size: number;
}

/** The files attached to the message being written, and their pieces on screen; the route hands them in. */
export interface ComposerAttachments {
  readonly ready: readonly AttachedFile[];
  readonly uploading: boolean;
  takeReady(): AttachedFile[];
  readonly dropZone: Pick<HTMLAttributes<HTMLDivElement>, 'onDragEnter' | 'onDragOver' | 'onDragLeave' | 'onDrop'>;
  readonly button: ReactNode;
  readonly overlay: ReactNode;
  readonly chips: ReactNode;
}

const noAttachments = (): ComposerAttachments | null => null;

/** `clock`: where the lingering steps' wait and the feed's times are timed. */
export function ChatSection({
  clock = systemClock,
  useAttachments = noAttachments,
}: { readonly clock?: Clock; readonly useAttachments?: (scope: 'drawer') => ComposerAttachments | null } = {}) {
  const engine = useChatEngine();
  const attachments = useAttachments('drawer');
  const companions = useCompanionChoices().data ?? [];
  const [slug, setSlug] = useState('olvy');
  const [draft, setDraft] = useState('');
  const { scrollRef, contentRef, scrollToBottom } = useStickToBottom();
  useLingeringSteps(slug, clock);

  const choose = (next: string) => {
    setSlug(next);
    void engine.switchCompanion(next);
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    const text = draft.trim();
    // A failed upload is never sent; one still uploading holds the message back.
    if (attachments?.uploading || (text === '' && !attachments?.ready.length)) return;
    const files = attachments?.takeReady() ?? [];
    setDraft('');
    scrollToBottom();
    if (files.length === 0) void engine.send(text, slug);
    else
      void engine.send(
        text || 'See attached files',
        slug,
        files.map((file) => file.id),
        { attachmentMeta: files },
      );
  };

  return (
    <div className="relative flex flex-col gap-3" {...attachments?.dropZone}>
      {attachments?.overlay}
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
      <ChatFeed slug={slug} scrollRef={scrollRef} contentRef={contentRef} clock={clock} className="max-h-[60vh]" />
      <WorkStage />
      {attachments?.chips}
      <LoginExpiredCard slug={slug} />
      <form className="flex items-end gap-2" aria-label="Send a message" onSubmit={submit}>
        {attachments?.button}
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
