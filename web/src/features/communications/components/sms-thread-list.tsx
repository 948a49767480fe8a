// The SMS threads with their filter and the way to start a new message.
import { Plus } from 'lucide-react';
import { palette } from '../../../lib/kit';
import { clockTime } from '../hooks/call-rules';
import { filterThreads, threadName } from '../hooks/sms-rules';
import type { Sms } from '../hooks/use-sms';
import { FIELD, fieldStyle } from './bench-look';

export const NO_THREADS = 'No SMS threads yet. Messages will appear when Twilio is connected.';

export function SmsThreadList({ sms }: { readonly sms: Sms }) {
  const shown = filterThreads(sms.threads, sms.filter);
  let body;
  if (sms.loading)
    body = (
      <p className="p-3 text-sm" style={{ color: palette.muted }}>
        Loading...
      </p>
    );
  else if (shown.length === 0)
    body = (
      <p className="p-3 text-sm" style={{ color: sms.failure ? palette.red : palette.muted }}>
        {sms.failure ?? (sms.threads.length === 0 ? NO_THREADS : '')}
      </p>
    );
  else
    body = (
      <ul aria-label="Threads" className="flex flex-col">
        {shown.map((thread) => (
          <li key={thread.id}>
            <button
              type="button"
              aria-current={sms.open?.id === thread.id ? 'true' : undefined}
              onClick={() => sms.openThread(thread)}
              className="flex w-full flex-col gap-0.5 px-3 py-2 text-left"
              style={{
                background: sms.open?.id === thread.id ? palette.surface : 'transparent',
                borderBottom: `1px solid ${palette.border}`,
              }}
            >
              <span className="flex items-center gap-2">
                <span className="truncate text-sm font-medium" style={{ color: palette.heading }}>
                  {threadName(thread)}
                </span>
                {thread.ai_enabled ? (
                  <span
                    className="rounded px-1 text-[10px] font-semibold"
                    style={{ color: palette.accent, border: `1px solid ${palette.accent}` }}
                  >
                    AI
                  </span>
                ) : null}
                <span className="ml-auto text-xs" style={{ color: palette.muted }}>
                  {thread.last_message_at ? clockTime(thread.last_message_at) : ''}
                </span>
              </span>
              <span className="text-xs" style={{ color: palette.secondary }}>
                {thread.contact_phone}
              </span>
            </button>
          </li>
        ))}
      </ul>
    );
  return (
    <div className="flex h-full flex-col">
      <div className="flex flex-col gap-2 p-3">
        <button
          type="button"
          onClick={sms.newMessage}
          className="flex items-center justify-center gap-1 rounded-md px-3 py-2 text-sm font-semibold"
          style={{ background: palette.gradient, color: palette.page }}
        >
          <Plus size={14} /> New Message
        </button>
        <input
          value={sms.filter}
          onChange={(event) => sms.setFilter(event.target.value)}
          placeholder="Search threads..."
          aria-label="Search threads"
          className={FIELD}
          style={fieldStyle}
        />
      </div>
      <div className="flex-1 overflow-y-auto">{body}</div>
    </div>
  );
}
