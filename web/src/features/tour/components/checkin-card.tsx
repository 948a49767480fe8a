// The once-answered check-in: five stars, an optional note, and a credit
// reward for the answer. Asked once per signed-in user record; "Not now"
// snoozes it for the browser session. Its failures are silent: a survey is
// never worth an error message.
import { Star, X } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useCurrentUser } from '../../../lib/cloud/current-user';
import { systemClock, type Clock } from '../../../lib/clock';
import { fonts, palette, shadows, surfaces } from '../../../lib/kit';
import { pageSessionStorage, type KeyValueStorage } from '../../../lib/page/page-storage';
import { useAnalyticsConsentStore } from '../../../stores/analytics-consent-store';
import { fetchCheckinStatus, submitCheckin } from '../api/feedback';

export const CHECKIN_SNOOZE_KEY = 'olvy_checkin_snoozed';
export const CHECKIN_THANKS_MS = 3200;
const MESSAGE_MAX = 2000;

export interface CheckInCardProps {
  readonly clock?: Clock;
  readonly session?: KeyValueStorage;
}

type Phase = { readonly kind: 'closed' } | { readonly kind: 'asking' } | { readonly kind: 'thanked'; granted: number };

export function CheckInCard({ clock = systemClock, session = pageSessionStorage }: CheckInCardProps) {
  const user = useCurrentUser();
  const noticeShown = useAnalyticsConsentStore((s) => s.noticeOpen && s.phase === 'ready' && s.consent !== null);
  const [phase, setPhase] = useState<Phase>({ kind: 'closed' });
  const [reward, setReward] = useState(0);
  const [rating, setRating] = useState(0);
  const [hover, setHover] = useState(0);
  const [message, setMessage] = useState('');
  const [sending, setSending] = useState(false);

  useEffect(() => {
    if (!user || session.get(CHECKIN_SNOOZE_KEY) === '1') return;
    let live = true;
    fetchCheckinStatus().then(
      (status) => {
        if (!live || status.answered) return;
        setReward(status.rewardCredits);
        setPhase((now) => (now.kind === 'closed' ? { kind: 'asking' } : now));
      },
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [user, session]);

  useEffect(() => {
    if (phase.kind !== 'thanked') return;
    const timer = clock.setTimeout(() => setPhase({ kind: 'closed' }), CHECKIN_THANKS_MS);
    return () => clock.clearTimeout(timer);
  }, [phase, clock]);

  if (phase.kind === 'closed' || noticeShown) return null;

  const snooze = () => {
    session.set(CHECKIN_SNOOZE_KEY, '1');
    setPhase({ kind: 'closed' });
  };
  const send = async () => {
    if (rating === 0 || sending) return;
    setSending(true);
    try {
      const granted = await submitCheckin(rating, message.trim());
      setPhase({ kind: 'thanked', granted });
    } catch {
      // The form stays as it was, to send again.
    } finally {
      setSending(false);
    }
  };
  const lit = hover || rating;

  return (
    <section
      aria-label="How is Olvy working for you?"
      className="overlay-rise fixed flex flex-col gap-3 rounded-xl p-4"
      style={{
        left: 20,
        bottom: 20,
        width: 300,
        zIndex: 60,
        ...surfaces.card,
        border: `1px solid ${palette.border}`,
        boxShadow: shadows.modal,
        fontFamily: fonts.sans,
      }}
    >
      {phase.kind === 'thanked' ? (
        <p role="status" style={{ fontSize: 13, color: palette.body }}>
          Thank you.{phase.granted > 0 ? ` ${phase.granted} credits are on your account.` : ''}
        </p>
      ) : (
        <>
          <div className="flex items-start justify-between gap-2">
            <h2 style={{ fontSize: 14, fontWeight: 600, color: palette.heading }}>How is Olvy working for you?</h2>
            <button type="button" aria-label="Not now" onClick={snooze} style={{ color: palette.muted }}>
              <X size={14} aria-hidden />
            </button>
          </div>
          <p style={{ fontSize: 12.5, color: palette.secondary }}>
            Thirty seconds, and {reward} credits on us as a thank-you.
          </p>
          <div className="flex gap-1" onMouseLeave={() => setHover(0)}>
            {[1, 2, 3, 4, 5].map((n) => (
              <button
                key={n}
                type="button"
                aria-label={n === 1 ? '1 star' : `${n} stars`}
                aria-pressed={rating === n}
                onClick={() => setRating(n)}
                onMouseEnter={() => setHover(n)}
                onFocus={() => setHover(n)}
                onBlur={() => setHover(0)}
              >
                <Star
                  size={22}
                  aria-hidden
                  fill={n <= lit ? palette.accent : 'transparent'}
                  color={n <= lit ? palette.accent : 'rgba(255,255,255,0.35)'}
                />
              </button>
            ))}
          </div>
          {rating > 0 && (
            <>
              <textarea
                aria-label="Anything you'd change? (optional)"
                placeholder="Anything you'd change? (optional)"
                rows={2}
                maxLength={MESSAGE_MAX}
                value={message}
                onChange={(event) => setMessage(event.target.value)}
                className="resize-none rounded-lg px-3 py-2 outline-none"
                style={{
                  fontSize: 12.5,
                  color: palette.body,
                  background: 'rgba(255,255,255,0.04)',
                  border: `1px solid ${palette.border}`,
                }}
              />
              <button
                type="button"
                disabled={sending}
                onClick={() => void send()}
                className="self-end rounded-md px-3 py-1.5 disabled:opacity-60"
                style={{ fontSize: 12.5, fontWeight: 600, color: '#fff', background: palette.gradient }}
              >
                {sending ? 'Sending…' : 'Send'}
              </button>
            </>
          )}
        </>
      )}
    </section>
  );
}
