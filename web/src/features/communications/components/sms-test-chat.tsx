// A conversation with the SMS agent through the test endpoint; the tester plays the contact.
import { Send } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { palette } from '../../../lib/kit';
import { clearSmsTest, sendSmsTest } from '../api/bench';
import { clockTime } from '../hooks/call-rules';
import { useCommsDeps } from '../hooks/comms-deps';
import { FIELD, fieldStyle, PANEL, panelStyle, SMALL_BUTTON, smallButtonStyle } from './bench-look';

interface TestMessage {
  readonly id: string;
  /** "inbound" from the tester, who plays the contact; "outbound" from the agent. */
  readonly direction: 'inbound' | 'outbound';
  readonly text: string;
  readonly at: string;
}

export function SmsTestChat() {
  const { clock } = useCommsDeps();
  const [messages, setMessages] = useState<readonly TestMessage[]>([]);
  const [draft, setDraft] = useState('');
  const [waiting, setWaiting] = useState(false);
  const list = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const box = list.current;
    if (box) box.scrollTop = box.scrollHeight;
  }, [messages, waiting]);

  const send = async () => {
    const text = draft.trim();
    if (text === '' || waiting) return;
    const now = clock.now();
    setMessages((before) => [
      ...before,
      { id: `u-${now}`, direction: 'inbound', text, at: new Date(now).toISOString() },
    ]);
    setDraft('');
    setWaiting(true);
    try {
      const reply = await sendSmsTest(text);
      if (reply !== null) {
        const at = clock.now();
        setMessages((before) => [
          ...before,
          { id: `ai-${at}`, direction: 'outbound', text: reply, at: new Date(at).toISOString() },
        ]);
      }
    } catch {
      // A failed test message gets no reply.
    } finally {
      setWaiting(false);
    }
  };

  const clear = () => {
    setMessages([]);
    clearSmsTest().catch(() => undefined);
  };

  return (
    <section aria-label="SMS Test" className={`${PANEL} min-h-0`} style={panelStyle}>
      <div className="flex items-center justify-between">
        <h2 className="text-sm font-semibold" style={{ color: palette.heading }}>
          SMS Test
        </h2>
        {messages.length > 0 ? (
          <button type="button" onClick={clear} className={SMALL_BUTTON} style={smallButtonStyle}>
            Clear
          </button>
        ) : null}
      </div>
      <div ref={list} aria-label="Test messages" role="log" className="flex h-80 flex-col gap-2 overflow-y-auto">
        {messages.length === 0 ? (
          <p className="m-auto text-sm" style={{ color: palette.muted }}>
            Type a message to test the SMS agent
          </p>
        ) : (
          messages.map((message) => {
            const mine = message.direction === 'inbound';
            return (
              <div
                key={message.id}
                className={`flex max-w-[80%] flex-col gap-0.5 rounded-lg px-3 py-2 ${mine ? 'self-end' : 'self-start'}`}
                style={{
                  background: mine ? 'rgba(255,109,0,0.14)' : palette.surface,
                  border: `1px solid ${palette.border}`,
                }}
              >
                <span className="text-[11px]" style={{ color: palette.muted }}>
                  {mine ? 'You' : 'Agent'} {clockTime(message.at)}
                </span>
                <span className="text-sm whitespace-pre-wrap" style={{ color: palette.body }}>
                  {message.text}
                </span>
              </div>
            );
          })
        )}
        {waiting ? (
          <p className="text-xs" style={{ color: palette.muted }}>
            Thinking...
          </p>
        ) : null}
      </div>
      <div className="flex gap-2">
        <textarea
          value={draft}
          onChange={(event) => setDraft(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Enter' && !event.shiftKey) {
              event.preventDefault();
              void send();
            }
          }}
          disabled={waiting}
          rows={1}
          placeholder="Type a test message..."
          aria-label="Test message"
          className={`${FIELD} resize-none`}
          style={fieldStyle}
        />
        <button
          type="button"
          aria-label="Send test message"
          onClick={() => void send()}
          disabled={waiting || draft.trim() === ''}
          className="rounded-md px-3 disabled:opacity-50"
          style={{ background: palette.gradient, color: palette.page }}
        >
          <Send size={14} />
        </button>
      </div>
    </section>
  );
}
