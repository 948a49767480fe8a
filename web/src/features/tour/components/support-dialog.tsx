// The support dialog: a ticket by category, sent to the support team and
// answered at the account's email, and the way back into the tour.
import { X } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import type { SupportCategory } from '../api/feedback';
import { systemClock, type Clock } from '../../../lib/clock';
import { fonts, palette, shadows, surfaces } from '../../../lib/kit';
import { useDialogFocus } from '../../../lib/page/dialog-focus';
import { requestNavigation } from '../../../lib/page/navigate';
import { useGettingStartedStore } from '../../../stores/getting-started-store';
import { submitSupportTicket } from '../api/feedback';

export const TICKET_RESET_MS = 4000;

interface CategoryCopy {
  readonly id: SupportCategory;
  readonly subjectLabel: string;
  readonly subjectPlaceholder: string;
  readonly detailsLabel: string;
  readonly detailsPlaceholder: string;
}

export const SUPPORT_CATEGORIES: readonly CategoryCopy[] = [
  {
    id: 'bug',
    subjectLabel: 'What went wrong?',
    subjectPlaceholder: 'e.g. Calendar widget not loading events',
    detailsLabel: 'Details',
    detailsPlaceholder: [
      'Steps to reproduce:',
      '1. ',
      '2. ',
      '3. ',
      '',
      'Expected behavior:',
      '',
      'What actually happened:',
    ].join('\n'),
  },
  {
    id: 'feature',
    subjectLabel: 'What would you like to see?',
    subjectPlaceholder: 'e.g. Dark mode for the mobile view',
    detailsLabel: 'Why this matters',
    detailsPlaceholder: 'Describe how this feature would help your workflow...',
  },
  {
    id: 'billing',
    subjectLabel: "What's the billing issue?",
    subjectPlaceholder: 'e.g. Charged twice for May subscription',
    detailsLabel: 'Details',
    detailsPlaceholder: 'Include any relevant dates, amounts, or invoice numbers...',
  },
  {
    id: 'other',
    subjectLabel: 'What can we help with?',
    subjectPlaceholder: 'e.g. Question about API limits',
    detailsLabel: 'Details',
    detailsPlaceholder: 'Tell us more about what you need help with...',
  },
];

export interface SupportDialogProps {
  readonly onClose: () => void;
  readonly clock?: Clock;
}

const fieldStyle = {
  fontSize: 13,
  color: palette.body,
  background: 'rgba(255,255,255,0.04)',
  border: `1px solid ${palette.border}`,
} as const;

export function SupportDialog({ onClose, clock = systemClock }: SupportDialogProps) {
  const dialog = useRef<HTMLDivElement>(null);
  const focus = useDialogFocus(dialog, onClose);
  const [category, setCategory] = useState<SupportCategory>('bug');
  const [subject, setSubject] = useState('');
  const [details, setDetails] = useState('');
  const [busy, setBusy] = useState(false);
  const [sent, setSent] = useState(false);
  const copy = SUPPORT_CATEGORIES.find((entry) => entry.id === category) ?? SUPPORT_CATEGORIES[0]!;

  useEffect(() => {
    if (!sent) return;
    const timer = clock.setTimeout(() => {
      setSent(false);
      setSubject('');
      setDetails('');
    }, TICKET_RESET_MS);
    return () => clock.clearTimeout(timer);
  }, [sent, clock]);

  const ready = subject.trim() !== '' && details.trim() !== '' && !busy;
  const submit = async () => {
    if (!ready) return;
    setBusy(true);
    try {
      await submitSupportTicket({ category, subject: subject.trim(), body: details.trim() });
      setSent(true);
    } catch (error) {
      console.error('[support] Ticket submission failed:', error);
    } finally {
      setBusy(false);
    }
  };
  const takeTour = () => {
    onClose();
    requestNavigation({ nav: 'world' });
    useGettingStartedStore.getState().openOverlay('tour');
  };

  return (
    <div className="fixed inset-0" style={{ zIndex: 85 }}>
      <div data-backdrop aria-hidden className="absolute inset-0" style={surfaces.overlay} onClick={onClose} />
      <div
        ref={dialog}
        role="dialog"
        aria-modal="true"
        aria-labelledby="support-heading"
        tabIndex={-1}
        onKeyDown={focus.onKeyDown}
        className="overlay-rise absolute left-1/2 flex -translate-x-1/2 flex-col gap-4 overflow-y-auto rounded-xl p-5 outline-none"
        style={{
          top: '10vh',
          width: 'min(480px, calc(100vw - 32px))',
          minHeight: '55vh',
          maxHeight: '80vh',
          ...surfaces.modal,
          border: `1px solid ${palette.border}`,
          boxShadow: shadows.modal,
          fontFamily: fonts.sans,
        }}
      >
        <div className="flex items-center justify-between">
          <h2 id="support-heading" style={{ fontSize: 17, fontWeight: 600, color: palette.heading }}>
            Support
          </h2>
          <button type="button" aria-label="Close" onClick={onClose} style={{ color: palette.muted }}>
            <X size={16} aria-hidden />
          </button>
        </div>
        <p style={{ fontSize: 12.5, color: palette.secondary }}>
          You can also tell any companion about an issue and they&apos;ll report it directly.
        </p>
        <button
          type="button"
          onClick={takeTour}
          className="self-start rounded-md px-3 py-1.5"
          style={{ fontSize: 12.5, color: palette.accent, border: `1px solid ${palette.accent}55` }}
        >
          Take the tour
        </button>
        {sent ? (
          <div role="status" className="flex flex-1 flex-col items-center justify-center gap-1 text-center">
            <p style={{ fontSize: 15, fontWeight: 600, color: palette.live }}>Ticket submitted</p>
            <p style={{ fontSize: 12.5, color: palette.secondary }}>
              We&apos;ll get back to you at your account email.
            </p>
          </div>
        ) : (
          <>
            <div role="tablist" aria-label="Category" className="flex gap-1">
              {SUPPORT_CATEGORIES.map((entry) => (
                <button
                  key={entry.id}
                  type="button"
                  role="tab"
                  aria-selected={entry.id === category}
                  onClick={() => setCategory(entry.id)}
                  className="rounded-md px-3 py-1.5"
                  style={{
                    fontFamily: fonts.mono,
                    fontSize: 11,
                    letterSpacing: '0.1em',
                    color: entry.id === category ? palette.heading : palette.muted,
                    background: entry.id === category ? 'rgba(255,255,255,0.08)' : 'transparent',
                  }}
                >
                  {entry.id.toUpperCase()}
                </button>
              ))}
            </div>
            <label className="flex flex-col gap-1.5" style={{ fontSize: 12.5, color: palette.secondary }}>
              {copy.subjectLabel}
              <input
                value={subject}
                placeholder={copy.subjectPlaceholder}
                onChange={(event) => setSubject(event.target.value)}
                className="rounded-lg px-3 py-2 outline-none"
                style={fieldStyle}
              />
            </label>
            <label className="flex flex-1 flex-col gap-1.5" style={{ fontSize: 12.5, color: palette.secondary }}>
              {copy.detailsLabel}
              <textarea
                value={details}
                placeholder={copy.detailsPlaceholder}
                onChange={(event) => setDetails(event.target.value)}
                rows={8}
                className="flex-1 resize-none rounded-lg px-3 py-2 outline-none"
                style={fieldStyle}
              />
            </label>
            <button
              type="button"
              disabled={!ready}
              onClick={() => void submit()}
              className="self-end rounded-md px-4 py-2 disabled:opacity-40"
              style={{ fontSize: 13, fontWeight: 600, color: '#fff', background: palette.gradient }}
            >
              {busy ? 'Submitting...' : 'Submit Ticket'}
            </button>
          </>
        )}
      </div>
    </div>
  );
}
