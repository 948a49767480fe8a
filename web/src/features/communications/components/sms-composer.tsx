// A new message: the recipient, found by number or among threads and contacts, and the first text.
import { useRef } from 'react';
import { palette, shadows, surfaces } from '../../../lib/kit';
import { useOutsidePress } from '../../../lib/page/outside-press';
import { isPhoneLike } from '../hooks/sms-rules';
import type { Sms } from '../hooks/use-sms';
import { FIELD, fieldStyle } from './bench-look';
import { MessageField, SendButton } from './message-field';

export function SmsComposer({ sms, mobile }: { readonly sms: Sms; readonly mobile: boolean }) {
  const box = useRef<HTMLDivElement>(null);
  useOutsidePress([box], sms.closeSuggestions, sms.suggestions.length > 0);
  const typed = sms.search.trim();
  const to = sms.recipient;
  const withPhone = sms.suggestions.filter((s) => s.phone);

  return (
    <section aria-label="New Message" className="flex h-full flex-col">
      <header className="flex flex-col gap-2 p-4" style={{ borderBottom: `1px solid ${palette.border}` }}>
        <div className="flex items-center gap-3">
          {mobile ? (
            <button type="button" onClick={sms.closeThread} className="text-sm" style={{ color: palette.secondary }}>
              ← Back
            </button>
          ) : null}
          <h2 className="text-sm font-semibold" style={{ color: palette.heading }}>
            New Message
          </h2>
        </div>
        <div ref={box} className="relative flex items-center gap-2 text-sm">
          <span style={{ color: palette.muted }}>To:</span>
          {to ? (
            <span
              className="flex items-center gap-1 rounded px-2 py-0.5"
              style={{ background: palette.surface, color: palette.body }}
            >
              {to.name || to.number}
              <button
                type="button"
                aria-label="Remove recipient"
                onClick={sms.clearRecipient}
                style={{ color: palette.muted }}
              >
                ×
              </button>
            </span>
          ) : (
            <input
              autoFocus
              value={sms.search}
              onChange={(event) => sms.changeSearch(event.target.value)}
              onKeyDown={(event) => {
                if (event.key === 'Enter' && typed !== '') sms.chooseRecipient(typed);
              }}
              placeholder="Enter phone number or search contacts..."
              aria-label="Recipient"
              className={FIELD}
              style={fieldStyle}
            />
          )}
          {!to && typed !== '' && (isPhoneLike(typed) || withPhone.length > 0) ? (
            <ul
              aria-label="Recipients"
              className="absolute top-full right-0 left-8 z-10 mt-1 rounded-md py-1"
              style={{ ...surfaces.dropdown, boxShadow: shadows.dropdown, border: `1px solid ${palette.border2}` }}
            >
              {isPhoneLike(typed) ? (
                <li>
                  <button
                    type="button"
                    onClick={() => sms.chooseRecipient(typed)}
                    className="flex w-full justify-between px-3 py-1.5 text-left"
                  >
                    <span style={{ color: palette.heading }}>Send to {typed}</span>
                    <span className="text-xs" style={{ color: palette.muted }}>
                      new message
                    </span>
                  </button>
                </li>
              ) : null}
              {withPhone.map((s) => (
                <li key={`${s.contact_type}-${s.id}`}>
                  <button
                    type="button"
                    onClick={() => sms.chooseRecipient(s.phone, s.name)}
                    className="flex w-full flex-col px-3 py-1.5 text-left"
                  >
                    <span style={{ color: palette.heading }}>{s.name}</span>
                    <span className="text-xs" style={{ color: palette.muted }}>
                      {s.phone}
                      {s.contact_type ? ` · ${s.contact_type}` : ''}
                    </span>
                  </button>
                </li>
              ))}
            </ul>
          ) : null}
        </div>
      </header>
      <div className="flex flex-1 items-center justify-center p-4">
        {!to && typed === '' ? (
          <p className="text-sm" style={{ color: palette.muted }}>
            Type a phone number or search by name
          </p>
        ) : null}
      </div>
      <div className="flex items-end gap-2 p-4" style={{ borderTop: `1px solid ${palette.border}` }}>
        <MessageField
          value={sms.draft}
          onChange={sms.setDraft}
          onSend={sms.send}
          disabled={!to}
          placeholder={to ? `Message ${to.name || to.number}...` : 'Select a recipient first...'}
        />
        <SendButton onSend={sms.send} disabled={!to || sms.draft.trim() === ''} />
      </div>
    </section>
  );
}
