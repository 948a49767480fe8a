// One SMS conversation: its messages with their pictures, the AI switch, a picture to attach and the reply.
import { ImagePlus } from 'lucide-react';
import { useEffect, useRef } from 'react';
import { palette } from '../../../lib/kit';
import { openSafeLink } from '../../../lib/safe-links';
import { clockTime } from '../hooks/call-rules';
import { shownBody, shownMedia, threadName, type SmsThread } from '../hooks/sms-rules';
import type { Sms } from '../hooks/use-sms';
import { MessageField, SendButton } from './message-field';

export function SmsThreadView({
  sms,
  thread,
  mobile,
}: {
  readonly sms: Sms;
  readonly thread: SmsThread;
  readonly mobile: boolean;
}) {
  const list = useRef<HTMLDivElement>(null);
  const chooser = useRef<HTMLInputElement>(null);
  const { seq, smooth } = sms.scroll;
  useEffect(() => {
    const box = list.current;
    if (seq === 0 || !box) return;
    box.scrollTo?.({ top: box.scrollHeight, behavior: smooth ? 'smooth' : 'auto' });
  }, [seq, smooth]);

  return (
    <section aria-label={threadName(thread)} className="flex h-full min-h-0 flex-col">
      <header className="flex items-center gap-3 p-4" style={{ borderBottom: `1px solid ${palette.border}` }}>
        <button type="button" onClick={sms.closeThread} className="text-sm" style={{ color: palette.secondary }}>
          ← Back
        </button>
        <div className="flex min-w-0 flex-col">
          <h2 className="truncate text-sm font-semibold" style={{ color: palette.heading }}>
            {threadName(thread)}
          </h2>
          {!mobile && thread.contact_name ? (
            <span className="text-xs" style={{ color: palette.muted }}>
              {thread.contact_phone}
            </span>
          ) : null}
        </div>
        <button
          type="button"
          role="switch"
          aria-checked={thread.ai_enabled}
          onClick={() => sms.toggleAi(thread)}
          className="ml-auto rounded-full px-2.5 py-0.5 text-xs font-semibold"
          style={{
            color: thread.ai_enabled ? palette.page : palette.muted,
            background: thread.ai_enabled ? palette.accent : 'transparent',
            border: `1px solid ${thread.ai_enabled ? palette.accent : palette.border2}`,
          }}
        >
          AI
        </button>
      </header>
      <div
        ref={list}
        role="log"
        aria-label="Messages"
        className="flex min-h-0 flex-1 flex-col gap-2 overflow-y-auto p-4"
      >
        {sms.messages.map((message) => {
          const mine = message.direction === 'outbound';
          const body = shownBody(message);
          return (
            <div
              key={message.id}
              className={`flex max-w-[75%] flex-col gap-1 rounded-lg px-3 py-2 ${mine ? 'self-end' : 'self-start'}`}
              style={{
                background: mine ? 'rgba(255,109,0,0.14)' : palette.surface,
                border: `1px solid ${palette.border}`,
              }}
            >
              {shownMedia(message).map((url) => (
                <button key={url} type="button" aria-label="Open picture" onClick={() => openSafeLink(url)}>
                  <img src={url} alt="" className="max-h-48 rounded" />
                </button>
              ))}
              {body ? (
                <span className="text-sm whitespace-pre-wrap" style={{ color: palette.body }}>
                  {body}
                </span>
              ) : null}
              <span className="text-[11px]" style={{ color: palette.muted }}>
                {clockTime(message.sent_at)}
                {message.status === 'sending' ? ' · Sending...' : ''}
              </span>
            </div>
          );
        })}
      </div>
      {sms.attachment ? (
        <div className="flex items-center gap-2 px-4 pt-2">
          <img src={sms.attachment.preview} alt="Attached picture" className="h-12 w-12 rounded object-cover" />
          <button
            type="button"
            aria-label="Remove picture"
            onClick={sms.removeAttachment}
            style={{ color: palette.muted }}
          >
            ×
          </button>
        </div>
      ) : null}
      <div className="flex items-end gap-2 p-4" style={{ borderTop: `1px solid ${palette.border}` }}>
        <input
          ref={chooser}
          type="file"
          accept="image/*"
          hidden
          aria-label="Picture"
          onChange={(event) => {
            const file = event.target.files?.[0];
            event.target.value = '';
            if (file) sms.attach(file);
          }}
        />
        <button
          type="button"
          aria-label="Attach picture"
          onClick={() => chooser.current?.click()}
          disabled={sms.uploading}
          className="rounded-md px-2 py-2 text-sm"
          style={{ color: palette.secondary, border: `1px solid ${palette.border2}` }}
        >
          {sms.uploading ? '...' : <ImagePlus size={14} />}
        </button>
        <MessageField value={sms.draft} onChange={sms.setDraft} onSend={sms.send} placeholder="Type a message..." />
        <SendButton onSend={sms.send} disabled={sms.draft.trim() === '' && !sms.attachment} />
      </div>
    </section>
  );
}
